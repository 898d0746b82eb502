// The session cookies of a sign-in or refresh reply: any header list reads
// as both tokens, clean enough for a Cookie header, or as the one fixed
// error. Input: one "name:value" header per line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "auth/session_cookies.h"
#include "fuzz_check.h"

namespace {

using namespace korvane::auth;

std::vector<korvane::cloud::HttpHeader> headers_of(std::string_view input) {
  std::vector<korvane::cloud::HttpHeader> headers;
  while (!input.empty()) {
    const std::size_t end = std::min(input.find('\n'), input.size());
    const std::string_view line = input.substr(0, end);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      headers.push_back({std::string(line), {}});
    } else {
      headers.push_back({std::string(line.substr(0, colon)), std::string(line.substr(colon + 1))});
    }
    input.remove_prefix(std::min(end + 1, input.size()));
  }
  return headers;
}

void check_token(const std::string& token) {
  for (const char c : token) {
    const auto byte = static_cast<unsigned char>(c);
    FUZZ_CHECK(byte == '\t' || (byte >= 0x20 && byte <= 0x7e));
    FUZZ_CHECK(c != ';');
  }
  FUZZ_CHECK(token.empty() || (token.front() != ' ' && token.front() != '\t'));
  FUZZ_CHECK(token.empty() || (token.back() != ' ' && token.back() != '\t'));
  FUZZ_CHECK(korvane::cloud::cookie_header_value(kAccessCookie, token).has_value());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<korvane::cloud::HttpHeader> headers = headers_of({reinterpret_cast<const char*>(data), size});

  auto tokens = read_session_cookies(headers);
  if (!tokens) {
    FUZZ_CHECK(tokens.error() == incomplete_session_error());
  } else {
    check_token(tokens->access_token);
    check_token(tokens->refresh_token);
  }

  // A later, well-formed pair always wins, whatever came before.
  headers.push_back({"SET-COOKIE", "vardeliqo_access=fresh-access; Path=/; HttpOnly"});
  headers.push_back({"set-cookie", " vardeliqo_refresh = fresh-refresh ;Secure"});
  auto fresh = read_session_cookies(headers);
  FUZZ_CHECK(fresh.has_value());
  FUZZ_CHECK(fresh->access_token == "fresh-access");
  FUZZ_CHECK(fresh->refresh_token == "fresh-refresh");

  korvane::cloud::wipe_header_values(headers);
  return 0;
}
