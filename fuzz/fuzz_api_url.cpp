// Request addresses under the cloud base address: an endpoint path can
// never move the request to another origin or transport, and every refusal
// is one of the two fixed errors. Input: "base address\nendpoint path".
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "auth/cloud_call.h"
#include "cloud/api_address.h"
#include "cloud/workstation_cloud.h"
#include "common/text_trim.h"
#include "common/url.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvane;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = input.find('\n');
  const std::string_view base = input.substr(0, newline);
  const std::string_view path = newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);

  // Any address but the workstation's own cloud is refused as invalid; the
  // input's address is then counted as that cloud, to reach the paths under it.
  cloud::reset_workstation_clouds_for_testing();
  const auto foreign = auth::read_api_base(base);
  cloud::add_workstation_cloud_for_testing(base);
  auto api = auth::read_api_base(base);
  if (!foreign && api) {
    FUZZ_CHECK(foreign.error().code == "DESKTOP_API_INVALID");
    FUZZ_CHECK(foreign.error().message == "The desktop cloud address is invalid.");
  }
  auto base_url = common::parse_url(common::trim_white_space(base));
  if (!api) {
    const auth::DesktopAuthError& error = api.error();
    if (error.code == "DESKTOP_API_INVALID") {
      FUZZ_CHECK(error.message == "The desktop cloud address is invalid.");
      FUZZ_CHECK(!base_url.has_value());
    } else {
      FUZZ_CHECK(error.code == "DESKTOP_API_INSECURE");
      FUZZ_CHECK(error.message == "The cloud connection must use HTTPS.");
      FUZZ_CHECK(base_url.has_value() && !cloud::uses_permitted_transport(*base_url));
    }
    return 0;
  }

  FUZZ_CHECK(base_url.has_value());
  const std::string built = cloud::api_address(*api, path);
  auto url = common::parse_url(built);
  FUZZ_CHECK(url.has_value());
  FUZZ_CHECK(common::serialize(*url) == built);
  FUZZ_CHECK(cloud::uses_permitted_transport(*url));
  FUZZ_CHECK(url->scheme == base_url->scheme);
  FUZZ_CHECK(common::host_text(*url) == common::host_text(*base_url));
  FUZZ_CHECK(url->port == base_url->port);
  FUZZ_CHECK(url->username == base_url->username && url->password == base_url->password);
  FUZZ_CHECK(!url->fragment.has_value());
  FUZZ_CHECK(url->query.has_value() == (path.find('?') != std::string_view::npos));
  return 0;
}
