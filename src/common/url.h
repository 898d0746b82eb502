#pragma once
// URL parsing and serialisation by the WHATWG URL Standard: enough of it for
// checking the cloud base address and building request addresses.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::common {

enum class UrlHostKind {
  Domain,  // an ASCII domain after IDNA processing, lower case
  Ipv4,    // text holds the dotted-decimal form
  Ipv6,    // text holds the compressed form in square brackets
  Opaque,  // host of a non-special scheme, percent-encoded as written
  Empty,   // "file:///x", "foo://" and the like
};

struct UrlHost {
  UrlHostKind kind = UrlHostKind::Domain;
  std::string text;  // the host as serialised
};

struct Url {
  std::string scheme;    // lower case, without ":"
  std::string username;  // percent-encoded
  std::string password;  // percent-encoded
  std::optional<UrlHost> host;
  std::optional<std::uint16_t> port;  // absent when it is the scheme's default
  // Segments of a hierarchical path; unused when `opaque_path` is set.
  std::vector<std::string> path;
  // The whole path of a URL such as "mailto:x", which has no segments.
  std::optional<std::string> opaque_path;
  std::optional<std::string> query;     // without "?"
  std::optional<std::string> fragment;  // without "#"
};

// http, https, ws, wss, ftp and file.
[[nodiscard]] bool is_special_scheme(std::string_view scheme);
[[nodiscard]] std::optional<std::uint16_t> default_port(std::string_view scheme);

// The basic URL parser. Any scheme parses ("mailto:x", "javascript:x",
// "ftp://host/"), so callers tell an unwanted scheme apart from text that is
// no URL. A special scheme needs a host: a bare "ftp:" or "https:" fails.
[[nodiscard]] std::optional<Url> parse_url(std::string_view input);
[[nodiscard]] std::optional<Url> parse_url(std::string_view input, const Url& base);

// The href: the whole URL as text.
[[nodiscard]] std::string serialize(const Url& url, bool exclude_fragment = false);
// The pathname: "/a/b", or the opaque path.
[[nodiscard]] std::string serialize_path(const Url& url);
// The hostname as serialised, or "" when the URL has no host.
[[nodiscard]] std::string host_text(const Url& url);

// The pathname setter: replaces the path, percent-encoding what the path
// state encodes and resolving dot segments. No effect on an opaque path.
void set_path(Url& url, std::string_view path);
// Replaces the query with `query` as the query state encodes it. Unlike the
// search setter a leading "?" is kept and an empty text leaves a bare "?".
void set_query(Url& url, std::string_view query);

}  // namespace korvane::common
