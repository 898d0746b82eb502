// The URL Standard's basic URL parser as a state machine over UTF-8 bytes,
// and the URL serializer. Non-ASCII only ever meets the percent-encoders and
// the host parser, so working on bytes gives the same result as code points.
#include "common/url.h"

#include <algorithm>

#include "common/url_detail.h"

namespace korvane::common {
namespace {

using url_detail::append_percent_encoded;
using url_detail::EncodeSet;

// Each state looks at the byte under the pointer. The loop advances the pointer after each step,
// so a state that hands its byte on unread to the next one first steps the pointer back by one.
enum class State {
  SchemeStart,
  Scheme,
  NoScheme,
  SpecialRelativeOrAuthority,
  PathOrAuthority,
  Relative,
  RelativeSlash,
  SpecialAuthoritySlashes,
  SpecialAuthorityIgnoreSlashes,
  Authority,
  Host,
  Port,
  File,
  FileSlash,
  FileHost,
  PathStart,
  Path,
  OpaquePath,
  Query,
  Fragment,
};

// Lies outside 0 to 255, so no input byte, not even NUL, can be mistaken for the end.
constexpr int kEof = -1;

bool is_ascii_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(int c) { return c >= '0' && c <= '9'; }
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::ranges::equal(a, b, [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

// The percent-encoded spelling counts as a dot too, so "%2E" cannot carry a dot segment past the
// path handling.
bool is_single_dot_segment(std::string_view s) { return s == "." || equals_ignoring_case(s, "%2e"); }

bool is_double_dot_segment(std::string_view s) {
  return s == ".." || equals_ignoring_case(s, ".%2e") || equals_ignoring_case(s, "%2e.") ||
         equals_ignoring_case(s, "%2e%2e");
}

// Takes "C|" as well as "C:"; the Path state rewrites the bar to a colon when it stores the
// segment.
bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view s) {
  return is_windows_drive_letter(s) && s[1] == ':';
}

// The letter pair must be a whole segment: "C:" and "C:/x" match, "C:x" does not.
bool starts_with_windows_drive_letter(std::string_view s) {
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
  if (s.size() == 2) return true;
  const char third = s[2];
  return third == '/' || third == '\\' || third == '?' || third == '#';
}

bool includes_credentials(const Url& url) { return !url.username.empty() || !url.password.empty(); }

// Removes the last segment, except that a file path consisting of just a drive letter keeps it:
// ".." on /C: stays at /C:. An empty path is left as it is.
void shorten_path(Url& url) {
  if (url.scheme == "file" && url.path.size() == 1 && is_normalized_windows_drive_letter(url.path[0])) {
    return;
  }
  if (!url.path.empty()) url.path.pop_back();
}

std::string_view trim_c0_control_or_space(std::string_view input) {
  // The cast matters where char is signed: bytes of 0x80 and above would be negative there and be
  // trimmed as if they were control characters.
  const auto is_c0_or_space = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!input.empty() && is_c0_or_space(input.front())) input.remove_prefix(1);
  while (!input.empty() && is_c0_or_space(input.back())) input.remove_suffix(1);
  return input;
}

// Tabs and line breaks are dropped wherever they stand, even inside a scheme or host. Spaces at
// the ends are kept, so a caller that wants them gone trims first.
std::string prepare_input(std::string_view input) {
  std::string text = url_detail::to_well_formed_utf8(input);
  std::erase_if(text, [](char c) { return c == '\t' || c == '\n' || c == '\r'; });
  return text;
}

// Runs the basic URL parser over `input` (already trimmed and without tabs or
// newlines) into `url`. With `state_override` set it is one of the setters,
// which may stop early and leave `url` partly unchanged; that still counts as
// success, as in the standard. Answers false on failure.
bool run_parser(const std::string& input, const Url* base, Url& url,
                std::optional<State> state_override) {
  State state = state_override.value_or(State::SchemeStart);
  std::string buffer;
  bool at_sign_seen = false;
  bool inside_brackets = false;
  bool password_token_seen = false;
  const auto length = static_cast<std::ptrdiff_t>(input.size());

  for (std::ptrdiff_t pointer = 0;; ++pointer) {
    // The pointer may reach length, where the states see kEof and can finish what they hold in the
    // buffer.
    const int c = pointer < length ? static_cast<unsigned char>(input[static_cast<std::size_t>(pointer)]) : kEof;
    const auto remaining = [&]() -> std::string_view {
      return pointer + 1 < length ? std::string_view(input).substr(static_cast<std::size_t>(pointer + 1))
                                  : std::string_view{};
    };
    const auto rest_from_pointer = [&]() -> std::string_view {
      return pointer < length ? std::string_view(input).substr(static_cast<std::size_t>(pointer))
                              : std::string_view{};
    };
    // Worked out anew at each step because url.scheme changes during the parse. Within a step that
    // sets the scheme, this value still belongs to the old one.
    const bool special = is_special_scheme(url.scheme);

    switch (state) {
      case State::SchemeStart:
        if (is_ascii_alpha(c)) {
          buffer.push_back(ascii_lower(static_cast<char>(c)));
          state = State::Scheme;
        } else if (!state_override) {
          state = State::NoScheme;
          --pointer;
        } else {
          return false;
        }
        break;

      case State::Scheme:
        if (is_ascii_alpha(c) || is_ascii_digit(c) || c == '+' || c == '-' || c == '.') {
          buffer.push_back(ascii_lower(static_cast<char>(c)));
        } else if (c == ':') {
          if (state_override) {
            // A setter cannot move a URL between special and other schemes; such a change is
            // ignored and still answers true.
            if (special != is_special_scheme(buffer)) return true;
            // A file URL has no place for credentials or a port, so a URL that carries either
            // keeps its scheme.
            if ((includes_credentials(url) || url.port) && buffer == "file") return true;
            if (url.scheme == "file" && url.host && url.host->kind == UrlHostKind::Empty) return true;
          }
          url.scheme = buffer;
          if (state_override) {
            // A port that was worth storing under the old scheme may be the default of the new
            // one: 443 disappears when wss or https is set.
            if (url.port && url.port == default_port(url.scheme)) url.port.reset();
            return true;
          }
          buffer.clear();
          if (url.scheme == "file") {
            state = State::File;
          } else if (is_special_scheme(url.scheme) && base != nullptr && base->scheme == url.scheme) {
            state = State::SpecialRelativeOrAuthority;
          } else if (is_special_scheme(url.scheme)) {
            state = State::SpecialAuthoritySlashes;
          } else if (remaining().starts_with('/')) {
            state = State::PathOrAuthority;
            // Skips the slash just seen, so PathOrAuthority reads the byte after it: a second
            // slash opens an authority, anything else begins the path.
            ++pointer;
          } else {
            // No slash after the colon, as in "mailto:x": the rest is one opaque string without
            // segments, and url.path stays empty.
            url.opaque_path = std::string();
            state = State::OpaquePath;
          }
        } else if (!state_override) {
          buffer.clear();
          state = State::NoScheme;
          // What looked like a scheme was not one, as in "img/a.png". The loop's increment brings
          // the pointer to 0 and the whole input is read again as a relative reference.
          pointer = -1;
        } else {
          return false;
        }
        break;

      case State::NoScheme:
        // A base with an opaque path has no segments to resolve against, so the one reference it
        // accepts is a fragment.
        if (base == nullptr || (base->opaque_path && c != '#')) return false;
        if (base->opaque_path && c == '#') {
          url.scheme = base->scheme;
          url.opaque_path = base->opaque_path;
          url.query = base->query;
          url.fragment = std::string();
          state = State::Fragment;
        } else if (base->scheme != "file") {
          state = State::Relative;
          --pointer;
        } else {
          state = State::File;
          --pointer;
        }
        break;

      case State::SpecialRelativeOrAuthority:
        if (c == '/' && remaining().starts_with('/')) {
          state = State::SpecialAuthorityIgnoreSlashes;
          ++pointer;
        } else {
          state = State::Relative;
          --pointer;
        }
        break;

      case State::PathOrAuthority:
        if (c == '/') {
          state = State::Authority;
        } else {
          state = State::Path;
          --pointer;
        }
        break;

      case State::Relative:
        url.scheme = base->scheme;
        // Asks about url.scheme again because `special` was computed before the base's scheme was
        // copied in on the line above.
        if (c == '/' || (is_special_scheme(url.scheme) && c == '\\')) {
          state = State::RelativeSlash;
        } else {
          // Starts from everything in the base but its fragment, then drops what the reference
          // replaces. An empty reference keeps path and query, "?x" keeps the path, and "c"
          // against /a/b keeps /a and gives /a/c.
          url.username = base->username;
          url.password = base->password;
          url.host = base->host;
          url.port = base->port;
          url.path = base->path;
          url.query = base->query;
          if (c == '?') {
            url.query = std::string();
            state = State::Query;
          } else if (c == '#') {
            url.fragment = std::string();
            state = State::Fragment;
          } else if (c != kEof) {
            url.query.reset();
            shorten_path(url);
            state = State::Path;
            --pointer;
          }
        }
        break;

      case State::RelativeSlash:
        // Two slashes replace the host and keep the base's scheme; after a single slash the host,
        // port and credentials are inherited and the path starts from the root.
        if (special && (c == '/' || c == '\\')) {
          state = State::SpecialAuthorityIgnoreSlashes;
        } else if (c == '/') {
          state = State::Authority;
        } else {
          url.username = base->username;
          url.password = base->password;
          url.host = base->host;
          url.port = base->port;
          state = State::Path;
          --pointer;
        }
        break;

      case State::SpecialAuthoritySlashes:
        if (c == '/' && remaining().starts_with('/')) {
          state = State::SpecialAuthorityIgnoreSlashes;
          ++pointer;
        } else {
          state = State::SpecialAuthorityIgnoreSlashes;
          --pointer;
        }
        break;

      case State::SpecialAuthorityIgnoreSlashes:
        if (c != '/' && c != '\\') {
          state = State::Authority;
          --pointer;
        }
        break;

      case State::Authority:
        if (c == '@') {
          // An earlier @ turned out to belong to the credentials, so it is put back in encoded
          // form: "a@b@h" gives the user name a%40b and the host h.
          if (at_sign_seen) buffer.insert(0, "%40");
          at_sign_seen = true;
          for (const char b : buffer) {
            // The first colon separates user name from password and is dropped; later ones are
            // part of the password. The flag outlives this loop, so text after a further @ still
            // goes to the password.
            if (b == ':' && !password_token_seen) {
              password_token_seen = true;
              continue;
            }
            append_percent_encoded(password_token_seen ? url.password : url.username,
                                   static_cast<unsigned char>(b), EncodeSet::Userinfo);
          }
          buffer.clear();
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
          if (at_sign_seen && buffer.empty()) return false;
          pointer -= static_cast<std::ptrdiff_t>(buffer.size()) + 1;
          buffer.clear();
          state = State::Host;
        } else {
          buffer.push_back(static_cast<char>(c));
        }
        break;

      case State::Host:
        if (state_override && url.scheme == "file") {
          --pointer;
          state = State::FileHost;
        } else if (c == ':' && !inside_brackets) {
          if (buffer.empty()) return false;
          auto host = url_detail::parse_host(buffer, !special);
          if (!host) return false;
          url.host = std::move(*host);
          buffer.clear();
          state = State::Port;
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
          --pointer;
          if (special && buffer.empty()) return false;
          if (state_override && buffer.empty() && (includes_credentials(url) || url.port)) return true;
          auto host = url_detail::parse_host(buffer, !special);
          if (!host) return false;
          url.host = std::move(*host);
          buffer.clear();
          state = State::PathStart;
          if (state_override) return true;
        } else {
          if (c == '[') inside_brackets = true;
          if (c == ']') inside_brackets = false;
          buffer.push_back(static_cast<char>(c));
        }
        break;

      case State::Port:
        if (is_ascii_digit(c)) {
          buffer.push_back(static_cast<char>(c));
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special && c == '\\') || state_override) {
          if (!buffer.empty()) {
            unsigned long port = 0;
            for (const char digit : buffer) {
              port = port * 10 + static_cast<unsigned long>(digit - '0');
              // Checked after each digit, so a long run of digits cannot overflow: 65535 passes,
              // and 65536 fails as its last digit is added. Leading zeros do no harm; 0080 is 80.
              if (port > 65535) return false;
            }
            if (default_port(url.scheme) == port) {
              url.port.reset();
            } else {
              url.port = static_cast<std::uint16_t>(port);
            }
            buffer.clear();
            if (state_override) return true;
          }
          if (state_override) return false;
          state = State::PathStart;
          --pointer;
        } else {
          return false;
        }
        break;

      case State::File:
        url.scheme = "file";
        url.host = UrlHost{UrlHostKind::Empty, {}};
        if (c == '/' || c == '\\') {
          state = State::FileSlash;
        } else if (base != nullptr && base->scheme == "file") {
          url.host = base->host;
          url.path = base->path;
          url.query = base->query;
          if (c == '?') {
            url.query = std::string();
            state = State::Query;
          } else if (c == '#') {
            url.fragment = std::string();
            state = State::Fragment;
          } else if (c != kEof) {
            url.query.reset();
            if (!starts_with_windows_drive_letter(rest_from_pointer())) {
              shorten_path(url);
            } else {
              url.path.clear();
            }
            state = State::Path;
            --pointer;
          }
        } else {
          state = State::Path;
          --pointer;
        }
        break;

      case State::FileSlash:
        if (c == '/' || c == '\\') {
          state = State::FileHost;
        } else {
          if (base != nullptr && base->scheme == "file") {
            url.host = base->host;
            if (!starts_with_windows_drive_letter(rest_from_pointer()) && !base->path.empty() &&
                is_normalized_windows_drive_letter(base->path[0])) {
              url.path.push_back(base->path[0]);
            }
          }
          state = State::Path;
          --pointer;
        }
        break;

      case State::FileHost:
        if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
          --pointer;
          if (!state_override && is_windows_drive_letter(buffer)) {
            state = State::Path;  // the buffer becomes the first path segment
          } else if (buffer.empty()) {
            url.host = UrlHost{UrlHostKind::Empty, {}};
            if (state_override) return true;
            state = State::PathStart;
          } else {
            auto host = url_detail::parse_host(buffer, !special);
            if (!host) return false;
            if (host->kind == UrlHostKind::Domain && host->text == "localhost") {
              host = UrlHost{UrlHostKind::Empty, {}};
            }
            url.host = std::move(*host);
            if (state_override) return true;
            buffer.clear();
            state = State::PathStart;
          }
        } else {
          buffer.push_back(static_cast<char>(c));
        }
        break;

      case State::PathStart:
        if (special) {
          state = State::Path;
          if (c != '/' && c != '\\') --pointer;
        } else if (!state_override && c == '?') {
          url.query = std::string();
          state = State::Query;
        } else if (!state_override && c == '#') {
          url.fragment = std::string();
          state = State::Fragment;
        } else if (c != kEof) {
          state = State::Path;
          if (c != '/') --pointer;
        } else if (state_override && !url.host) {
          url.path.emplace_back();
        }
        break;

      case State::Path:
        // With a setter, ? and # do not end the path; they fall to the encoding branch below and
        // become part of a segment.
        if (c == kEof || c == '/' || (special && c == '\\') || (!state_override && (c == '?' || c == '#'))) {
          const bool slash = c == '/' || (special && c == '\\');
          if (is_double_dot_segment(buffer)) {
            shorten_path(url);
            // Without a slash after the dots, an empty segment keeps the trailing slash: "/a/b/.."
            // becomes /a/, while "/a/b/../c" becomes /a/c.
            if (!slash) url.path.emplace_back();
          } else if (is_single_dot_segment(buffer) && !slash) {
            url.path.emplace_back();
          } else if (!is_single_dot_segment(buffer)) {
            // Applies to the first segment of a file path, so that the drive letter is stored with
            // a colon and shorten_path recognizes it.
            if (url.scheme == "file" && url.path.empty() && is_windows_drive_letter(buffer)) {
              buffer[1] = ':';
            }
            url.path.push_back(buffer);
          }
          buffer.clear();
          if (c == '?') {
            url.query = std::string();
            state = State::Query;
          } else if (c == '#') {
            url.fragment = std::string();
            state = State::Fragment;
          }
        } else {
          // Segments are encoded as they are read, so url.path holds text that serialize_path can
          // write unchanged.
          append_percent_encoded(buffer, static_cast<unsigned char>(c), EncodeSet::Path);
        }
        break;

      case State::OpaquePath:
        if (c == '?') {
          url.query = std::string();
          state = State::Query;
        } else if (c == '#') {
          url.fragment = std::string();
          state = State::Fragment;
        } else if (c == ' ') {
          // A space right before the query or fragment stays visible, so the
          // path cannot lose it when those are removed later.
          const std::string_view rest = remaining();
          // Writing through the optional relies on opaque_path having been set before this state
          // was entered, as the Scheme state does.
          url.opaque_path->append(rest.starts_with('?') || rest.starts_with('#') ? "%20" : " ");
        } else if (c != kEof) {
          append_percent_encoded(*url.opaque_path, static_cast<unsigned char>(c), EncodeSet::C0Control);
        }
        break;

      case State::Query:
        if ((!state_override && c == '#') || c == kEof) {
          // The raw query is collected first and encoded in one go here. url.query must already
          // hold a string; the transitions into this state and set_query see to that.
          append_percent_encoded(*url.query, buffer, special ? EncodeSet::SpecialQuery : EncodeSet::Query);
          buffer.clear();
          if (c == '#') {
            url.fragment = std::string();
            state = State::Fragment;
          }
        } else {
          buffer.push_back(static_cast<char>(c));
        }
        break;

      case State::Fragment:
        if (c != kEof) append_percent_encoded(*url.fragment, static_cast<unsigned char>(c), EncodeSet::Fragment);
        break;
    }
    // The standard stops once a step leaves the pointer on the end of input;
    // a step that stepped back at the end runs the next state at the end again.
    if (pointer >= length) return true;
  }
}

// A failed parse may have filled part of `url`; that local is dropped and the caller gets nullopt.
std::optional<Url> parse(std::string_view input, const Url* base) {
  Url url;
  const std::string text = prepare_input(trim_c0_control_or_space(input));
  if (!run_parser(text, base, url, std::nullopt)) return std::nullopt;
  return url;
}

}  // namespace

// file is named apart because it is special but has no default port.
bool is_special_scheme(std::string_view scheme) { return default_port(scheme).has_value() || scheme == "file"; }

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

std::optional<Url> parse_url(std::string_view input) { return parse(input, nullptr); }

std::optional<Url> parse_url(std::string_view input, const Url& base) { return parse(input, &base); }

// Each segment brings its own leading slash: no segments give an empty text, and "a" followed by
// an empty segment gives /a/.
std::string serialize_path(const Url& url) {
  if (url.opaque_path) return *url.opaque_path;
  std::string out;
  for (const std::string& segment : url.path) {
    out.push_back('/');
    out += segment;
  }
  return out;
}

// An absent host and an empty one both answer an empty text; url.host tells them apart.
std::string host_text(const Url& url) { return url.host ? url.host->text : std::string(); }

std::string serialize(const Url& url, bool exclude_fragment) {
  std::string out = url.scheme + ":";
  if (url.host) {
    out += "//";
    if (includes_credentials(url)) {
      out += url.username;
      // An empty password is left out together with its colon, so "u:@h" is written as u@h.
      if (!url.password.empty()) out += ":" + url.password;
      out += "@";
    }
    out += url.host->text;
    if (url.port) {
      out += ':';
      out += std::to_string(*url.port);
    }
  }
  // Keeps "web+demo:/.//p" from reading back as a host.
  if (!url.host && !url.opaque_path && url.path.size() > 1 && url.path[0].empty()) out += "/.";
  out += serialize_path(url);
  // A query or fragment that is present but empty still writes its ? or #, unlike an absent one.
  if (url.query) out += "?" + *url.query;
  if (!exclude_fragment && url.fragment) out += "#" + *url.fragment;
  return out;
}

// A URL with an opaque path is left untouched. Otherwise the old segments go first, as the parser
// appends to url.path. The result can be ignored: starting at PathStart with an override, the
// parser stays in the path states, which do not fail.
void set_path(Url& url, std::string_view path) {
  if (url.opaque_path) return;
  url.path.clear();
  run_parser(prepare_input(path), nullptr, url, State::PathStart);
}

// Starting in Query with an override, the whole text is query: a # does not begin a fragment, and
// the URL's existing fragment is kept.
void set_query(Url& url, std::string_view query) {
  url.query = std::string();
  run_parser(prepare_input(query), nullptr, url, State::Query);
}

}  // namespace korvane::common
