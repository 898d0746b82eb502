// The WHATWG URL parser: a URL that parses serialises to text that parses
// back to the same text, alone, against a base, and after the path and
// query setters. Input: "url", or "base\nrelative".
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/url.h"
#include "fuzz_check.h"

namespace {

using namespace korvane::common;

// The serialisation reparses to itself, with the same parts.
void check_stable(const Url& url) {
  const std::string href = serialize(url);
  auto again = parse_url(href);
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(serialize(*again) == href);
  FUZZ_CHECK(again->scheme == url.scheme);
  FUZZ_CHECK(host_text(*again) == host_text(url));
  FUZZ_CHECK(again->port == url.port);
  FUZZ_CHECK(serialize_path(*again) == serialize_path(url));
  FUZZ_CHECK(again->query == url.query);
  FUZZ_CHECK(again->fragment == url.fragment);
  FUZZ_CHECK(serialize(url, true) == href.substr(0, href.size() - (url.fragment ? url.fragment->size() + 1 : 0)));
  FUZZ_CHECK(!url.port || url.port != default_port(url.scheme));
  FUZZ_CHECK(!is_special_scheme(url.scheme) || (url.host && !url.opaque_path));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  if (auto url = parse_url(input)) check_stable(*url);

  const std::size_t newline = input.find('\n');
  if (newline == std::string_view::npos) return 0;
  const std::string_view first = input.substr(0, newline);
  const std::string_view second = input.substr(newline + 1);
  auto base = parse_url(first);
  if (!base) return 0;

  if (auto joined = parse_url(second, *base)) check_stable(*joined);

  Url with_path = *base;
  set_path(with_path, second);
  if (base->opaque_path) FUZZ_CHECK(serialize(with_path) == serialize(*base));
  check_stable(with_path);

  Url with_query = *base;
  set_query(with_query, second);
  FUZZ_CHECK(with_query.query.has_value());
  check_stable(with_query);
  return 0;
}
