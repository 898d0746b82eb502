#include "common/url.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>

namespace korvane::common {
namespace {

// Vendored in the repository (tests/data/wpt-url, with its licence).
std::filesystem::path wpt_data_file() {
  return std::filesystem::path(KORVANE_SOURCE_DIR) / "tests/data/wpt-url/urltestdata.json";
}

// The scheme a test input starts with, found the way the parser finds it
// (after trimming and tab/newline removal), lower-cased; "" when none.
std::string leading_scheme(std::string_view input) {
  std::string text;
  for (const char c : input) {
    if (c != '\t' && c != '\n' && c != '\r') text.push_back(c);
  }
  std::size_t first = 0;
  while (first < text.size() && static_cast<unsigned char>(text[first]) <= 0x20) ++first;
  std::string scheme;
  for (std::size_t i = first; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ':') return scheme;
    const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!alpha && !(other && !scheme.empty())) return {};
    scheme.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return {};
}

bool is_web_scheme(const std::string& scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss";
}

// Cases of the shared data that libidn2 decides differently from the UTS #46
// processing the standard asks for; keyed by (input, base or "").
const std::set<std::pair<std::string, std::string>>& excluded_cases() {
  static const std::set<std::pair<std::string, std::string>> cases = {
      // U+2603 SNOWMAN is valid under UTS #46 but disallowed by IDNA2008,
      // whose rules libidn2 applies on top: the host fails here.
      {"https://%e2%98%83", ""},
  };
  return cases;
}

struct Parts {
  std::string href, protocol, username, password, host, hostname, port, pathname, search, hash;
};

Parts parts_of(const Url& url) {
  const std::string port = url.port ? std::to_string(*url.port) : std::string();
  return Parts{
      .href = serialize(url),
      .protocol = url.scheme + ":",
      .username = url.username,
      .password = url.password,
      .host = host_text(url) + (port.empty() ? "" : ":" + port),
      .hostname = host_text(url),
      .port = port,
      .pathname = serialize_path(url),
      .search = url.query && !url.query->empty() ? "?" + *url.query : "",
      .hash = url.fragment && !url.fragment->empty() ? "#" + *url.fragment : "",
  };
}

// One entry of the shared data: parse it and compare every part it lists.
void check_wpt_case(const nlohmann::json& entry, const std::string& input, const std::string* base_text) {
  SCOPED_TRACE("input <" + input + "> base <" + (base_text ? *base_text : "null") + ">");
  std::optional<Url> url;
  if (base_text != nullptr) {
    const auto base = parse_url(*base_text);
    ASSERT_TRUE(base.has_value());
    url = parse_url(input, *base);
  } else {
    url = parse_url(input);
  }
  if (entry.value("failure", false)) {
    EXPECT_FALSE(url.has_value()) << "parsed as " << serialize(*url);
    return;
  }
  ASSERT_TRUE(url.has_value());
  const Parts got = parts_of(*url);
  EXPECT_EQ(got.href, entry.at("href").get<std::string>());
  EXPECT_EQ(got.protocol, entry.at("protocol").get<std::string>());
  EXPECT_EQ(got.username, entry.at("username").get<std::string>());
  EXPECT_EQ(got.password, entry.at("password").get<std::string>());
  EXPECT_EQ(got.host, entry.at("host").get<std::string>());
  EXPECT_EQ(got.hostname, entry.at("hostname").get<std::string>());
  EXPECT_EQ(got.port, entry.at("port").get<std::string>());
  EXPECT_EQ(got.pathname, entry.at("pathname").get<std::string>());
  EXPECT_EQ(got.search, entry.at("search").get<std::string>());
  EXPECT_EQ(got.hash, entry.at("hash").get<std::string>());
}

TEST(UrlWpt, MatchesTheStandardsDataForWebSchemes) {
  std::ifstream file(wpt_data_file());
  ASSERT_TRUE(file) << "cannot open " << wpt_data_file();
  const auto data = nlohmann::json::parse(file);

  int in_scope = 0;
  for (const auto& entry : data) {
    if (!entry.is_object()) continue;  // comments
    const std::string input = entry.at("input").get<std::string>();
    const bool has_base = !entry.at("base").is_null();
    const std::string base_text = has_base ? entry.at("base").get<std::string>() : std::string();
    const bool base_special = has_base && is_web_scheme(leading_scheme(base_text));
    if (!base_special && !(is_web_scheme(leading_scheme(input)) && !has_base)) continue;
    ++in_scope;
    if (excluded_cases().contains({input, base_text})) continue;
    check_wpt_case(entry, input, has_base ? &base_text : nullptr);
  }
  // Guards against a filter that silently selects nothing.
  EXPECT_GT(in_scope, 0);
}

TEST(UrlWpt, PathnameSetterMatchesTheStandardsData) {
  std::ifstream file(wpt_data_file().parent_path() / "setters_tests.json");
  ASSERT_TRUE(file);
  const auto data = nlohmann::json::parse(file);
  for (const auto& entry : data.at("pathname")) {
    const std::string href = entry.at("href").get<std::string>();
    const std::string value = entry.at("new_value").get<std::string>();
    SCOPED_TRACE("href <" + href + "> new value <" + value + ">");
    auto url = parse_url(href);
    ASSERT_TRUE(url.has_value());
    set_path(*url, value);
    const auto& expected = entry.at("expected");
    if (expected.contains("href")) {
      EXPECT_EQ(serialize(*url), expected.at("href").get<std::string>());
    }
    if (expected.contains("pathname")) {
      EXPECT_EQ(serialize_path(*url), expected.at("pathname").get<std::string>());
    }
  }
}

struct ParseCase {
  const char* input;
  const char* base;      // nullptr: none
  const char* expected;  // nullptr: failure
};

TEST(UrlParse, NormalisesAndRejectsAsTheStandardDoes) {
  const ParseCase cases[] = {
      {"https://EXAMPLE.com:443/a/./b/../c", nullptr, "https://example.com/a/c"},
      {"http://LOCALHOST:3000/api/v1", nullptr, "http://localhost:3000/api/v1"},
      {"http://localhost./api", nullptr, "http://localhost./api"},
      {"http://127.1/", nullptr, "http://127.0.0.1/"},
      {"http://0x7f.0.0.1/", nullptr, "http://127.0.0.1/"},
      {"http://0177.0.0.01/", nullptr, "http://127.0.0.1/"},
      {"http://2130706433/", nullptr, "http://127.0.0.1/"},
      {"http://4294967296/", nullptr, nullptr},
      {"http://256.0.0.1/", nullptr, nullptr},
      {"http://1.2.3.4.5/", nullptr, nullptr},
      {"http://08.0.0.1/", nullptr, nullptr},
      {"http://[0:0:0:0:0:0:0:1]:8080/", nullptr, "http://[::1]:8080/"},
      {"http://[::FFFF:192.168.0.1]/", nullptr, "http://[::ffff:c0a8:1]/"},
      {"http://[1:0:0:2:0:0:0:3]/", nullptr, "http://[1:0:0:2::3]/"},
      {"http://[1:0:0:2:0:0:3:4]/", nullptr, "http://[1::2:0:0:3:4]/"},
      {"http://[::1/", nullptr, nullptr},
      {"http://[::1::]/", nullptr, nullptr},
      {"https://host:65535/", nullptr, "https://host:65535/"},
      {"https://host:65536/", nullptr, nullptr},
      {"https://host:00443/", nullptr, "https://host/"},
      {"https://b\xC3\xBC" "cher.example/", nullptr, "https://xn--bcher-kva.example/"},
      {"https://ex%41mple.com/", nullptr, "https://example.com/"},
      {"https://exa mple.com/", nullptr, nullptr},
      {"https://exa%25mple.com/", nullptr, nullptr},
      {"https://\xFF.example/", nullptr, nullptr},
      {" \x01https://example.com/a\tb\n \x1F", nullptr, "https://example.com/ab"},
      {"https:\\\\example.com\\a\\b", nullptr, "https://example.com/a/b"},
      {"https://example.com/x/%2e%2E/%2e/y", nullptr, "https://example.com/y"},
      {"https://example.com/a b?c d'#e f", nullptr, "https://example.com/a%20b?c%20d%27#e%20f"},
      {"https://u s:p@ss@example.com/", nullptr, "https://u%20s:p%40ss@example.com/"},
      {"https://@example.com/", nullptr, "https://example.com/"},
      {"https://user@/", nullptr, nullptr},
      {"mailto:x", nullptr, "mailto:x"},
      {"javascript:alert(1)", nullptr, "javascript:alert(1)"},
      {"ftp://files.example.com:21/api", nullptr, "ftp://files.example.com/api"},
      {"ftp:", nullptr, nullptr},  // a special scheme needs a host
      {"not a url", nullptr, nullptr},
      {"", nullptr, nullptr},
      {"../x", "https://h/a/b/c", "https://h/a/x"},
      {"//other:8443/p", "https://h/a", "https://other:8443/p"},
      {"?q", "https://h/a/b#f", "https://h/a/b?q"},
      {"", "https://h/a/b?q#f", "https://h/a/b?q"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    std::optional<Url> url;
    if (c.base != nullptr) {
      const auto base = parse_url(c.base);
      ASSERT_TRUE(base.has_value());
      url = parse_url(c.input, *base);
    } else {
      url = parse_url(c.input);
    }
    if (c.expected == nullptr) {
      EXPECT_FALSE(url.has_value()) << serialize(*url);
    } else {
      ASSERT_TRUE(url.has_value());
      EXPECT_EQ(serialize(*url), c.expected);
    }
  }
}

TEST(UrlParse, ReportsHostKindAndOpaquePath) {
  const auto v6 = parse_url("http://[::1]/");
  ASSERT_TRUE(v6);
  EXPECT_EQ(v6->host->kind, UrlHostKind::Ipv6);
  EXPECT_EQ(host_text(*v6), "[::1]");

  const auto v4 = parse_url("http://127.1:80/");
  ASSERT_TRUE(v4);
  EXPECT_EQ(v4->host->kind, UrlHostKind::Ipv4);
  EXPECT_FALSE(v4->port.has_value());

  const auto mail = parse_url("mailto:someone@example.com");
  ASSERT_TRUE(mail);
  EXPECT_EQ(mail->scheme, "mailto");
  EXPECT_FALSE(mail->host.has_value());
  ASSERT_TRUE(mail->opaque_path.has_value());
  EXPECT_EQ(serialize_path(*mail), "someone@example.com");

  const auto opaque_host = parse_url("foo://Ex%41mple/");
  ASSERT_TRUE(opaque_host);
  EXPECT_EQ(opaque_host->host->kind, UrlHostKind::Opaque);
  EXPECT_EQ(host_text(*opaque_host), "Ex%41mple");
}

struct SetterCase {
  const char* url;
  const char* path;   // nullptr: leave the path
  const char* query;  // nullptr: leave the query
  const char* expected;
};

TEST(UrlSetters, PathAndQueryEncodeAndResolveLikeTheParser) {
  const SetterCase cases[] = {
      {"https://h/api/v1", "/api/v1/auth/../x y", nullptr, "https://h/api/v1/x%20y"},
      {"https://h/api/v1", "/api/v1/%2E%2e/%2e/z", nullptr, "https://h/api/z"},
      {"https://h/api/v1", "/a\\b", nullptr, "https://h/a/b"},
      {"https://h/api/v1", "/a?b#c", nullptr, "https://h/a%3Fb%23c"},
      {"https://h/api/v1", "", nullptr, "https://h/"},
      {"https://h/api/v1?old#frag", "/p", nullptr, "https://h/p?old#frag"},
      {"https://h/p", nullptr, "", "https://h/p?"},
      {"https://h/p", nullptr, "month=2024-05", "https://h/p?month=2024-05"},
      {"https://h/p", nullptr, "a=b c'#d?e", "https://h/p?a=b%20c%27%23d?e"},
      {"https://h/p", nullptr, "?x", "https://h/p??x"},
      {"mailto:x", "/y", nullptr, "mailto:x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto url = parse_url(c.url);
    ASSERT_TRUE(url);
    if (c.path != nullptr) set_path(*url, c.path);
    if (c.query != nullptr) set_query(*url, c.query);
    EXPECT_EQ(serialize(*url), c.expected);
  }
}

}  // namespace
}  // namespace korvane::common
