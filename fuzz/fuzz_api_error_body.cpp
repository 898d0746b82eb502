// The body of a refused cloud reply: any bytes give a usable error with a
// message to show, taking the body's code and message only when the body
// is one of the two accepted shapes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "auth/cloud_error.h"
#include "common/json_reader.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvane::auth;
  if (size < 2) return 0;
  const std::uint16_t status = static_cast<std::uint16_t>(data[0] << 8 | data[1]);
  const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);

  auto body = parse_api_error_body(text);
  if (body) {
    auto json = korvane::common::read_json(text);
    FUZZ_CHECK(json.has_value());
    FUZZ_CHECK(json->is_object() || (json->is_array() && json->size() == 2));
  }

  CloudApiError error = api_error_from_reply(status, text);
  FUZZ_CHECK(error.status == status);
  FUZZ_CHECK(error.code == (body ? body->code : std::nullopt));
  const std::string expected_message =
      body && body->message ? *body->message : std::string(kDefaultApiErrorMessage);
  FUZZ_CHECK(error.message == expected_message);

  // What the page is shown: always an object with a code, written as JSON.
  const DesktopAuthError shown = map_cloud_error(error);
  FUZZ_CHECK(shown.code == (error.code ? *error.code : std::string("DESKTOP_API_REQUEST_FAILED")));
  FUZZ_CHECK(!write_desktop_auth_error(shown).empty());
  return 0;
}
