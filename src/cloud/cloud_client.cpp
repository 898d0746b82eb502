/*
 * Sends requests to the cloud over a reused libcurl handle and gives back status, headers and
 * body, or a NoReply. send_cloud_request checks the address and then loops over perform_exchange,
 * one HTTP exchange per round, following redirects itself under a single deadline. During an
 * exchange libcurl calls on_header and on_body, which fill the ExchangeState that perform_exchange
 * reads afterwards. Each exchange resets and reconfigures the client's handle, so two requests
 * must not run on the same client at once.
 */
#include "cloud/cloud_client.h"

#include <curl/curl.h>
#include <openssl/crypto.h>

#include <chrono>
#include <cstring>
#include <mutex>

#include "cloud/api_address.h"
#include "cloud/http_status_line.h"
#include "cloud/proxy_environment.h"
#include "common/url.h"

namespace korvane::cloud {

namespace {

// Global setup runs once per process and its outcome is kept: after a failure, or with a libcurl
// that has no TLS support, every later call returns false too.
bool curl_ready() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] {
    ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (ready) {
      const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
      ready = info != nullptr && (info->features & CURL_VERSION_SSL) != 0;
    }
  });
  return ready;
}

bool is_visible_or_tab(unsigned char c) { return c == '\t' || (c >= 0x20 && c <= 0x7e); }

// A header value as the HTTP grammar allows it: no control character but tab.
bool is_header_value(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass here, so UTF-8 text is accepted, while cookie_header_value refuses
    // them.
    if (!is_visible_or_tab(byte) && byte < 0x80) return false;
  }
  return true;
}

// The header list may hold the Cookie line, so its copies are wiped.
struct HeaderListCleanup {
  void operator()(curl_slist* list) const noexcept {
    for (curl_slist* node = list; node != nullptr; node = node->next) {
      if (node->data != nullptr) OPENSSL_cleanse(node->data, std::strlen(node->data));
    }
    curl_slist_free_all(list);
  }
};
using HeaderList = std::unique_ptr<curl_slist, HeaderListCleanup>;

bool append_header(HeaderList& list, const std::string& line) {
  // On success this returns the list's head, which is the same pointer once the list is not empty.
  // Ownership is therefore released before the reset, which would otherwise free the list just
  // grown. On null the old list is untouched and still owned.
  curl_slist* grown = curl_slist_append(list.get(), line.c_str());
  if (grown == nullptr) return false;
  (void)list.release();
  list.reset(grown);
  return true;
}

// What the two callbacks collect during one transfer. It lives on perform_exchange's stack, and
// libcurl holds only a pointer to it.
struct ExchangeState {
  long status = 0;  // of the latest status line
  bool head_complete = false;
  std::vector<HttpHeader> headers;
  std::string body;
  bool body_too_large = false;
  bool head_only = false;
};

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                           text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

// Libcurl passes one whole header line per call and aborts the transfer when the returned count
// differs from the length given. Lines that are not understood are therefore skipped by returning
// the full length.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* state = static_cast<ExchangeState*>(user);
  const std::size_t length = size * count;
  const std::string_view line(data, length);
  if (is_status_line(line)) {
    // A new head: after an interim 1xx reply, or the first one.
    state->headers.clear();
    state->head_complete = false;
    state->status = status_code_of(line);
    return length;
  }
  const std::string_view content = trim_blanks(line);
  if (content.empty()) {
    // The blank line after an interim reply, such as 100, does not complete the head; the final
    // status line is still to come.
    if (state->status >= 200) {
      state->head_complete = true;
      if (state->head_only) return 0;  // aborts the transfer before the body
    }
    return length;
  }
  const std::size_t colon = line.find(':');
  // A line with no colon or no name before it is left out and does not fail the exchange.
  if (colon == std::string_view::npos || colon == 0) return length;
  state->headers.push_back(
      HttpHeader{std::string(line.substr(0, colon)), std::string(trim_blanks(line.substr(colon + 1)))});
  return length;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* state = static_cast<ExchangeState*>(user);
  const std::size_t length = size * count;
  // Tested before the append, so the buffer never grows past the limit; a body of exactly
  // kMaxReplyBodyBytes is still accepted.
  if (state->body.size() + length > kMaxReplyBodyBytes) {
    state->body_too_large = true;
    return 0;  // aborts the transfer
  }
  state->body.append(data, length);
  return length;
}

struct Exchange {
  std::uint16_t status = 0;
  std::vector<HttpHeader> headers;
  std::optional<std::string> body;
  std::optional<std::string> redirect_url;
};

// Holds references and views into the caller's data, so it is built for a single perform_exchange
// call and not kept.
struct ExchangeInput {
  HttpMethod method;
  const std::string& url;
  std::string_view scheme;
  const std::optional<std::string>& cookie;
  std::optional<std::string_view> body;
  long timeout_ms;
  bool head_only;
};

// Returning bool lets the options be chained with &&, where the first refusal skips the rest.
// curl_easy_setopt is variadic and converts nothing, so T must already be the type libcurl
// expects; hence 1L and the casts to long.
template <typename T>
bool set(CURL* handle, CURLoption option, T value) {
  return curl_easy_setopt(handle, option, value) == CURLE_OK;
}

// Failures libcurl reports before a byte of the request went out. The
// request follows the handshake, so a refused certificate sent nothing.
bool never_left(CURLcode result) {
  // A timeout is not in the list, since it can strike before or after the request went out.
  return result == CURLE_COULDNT_CONNECT || result == CURLE_COULDNT_RESOLVE_HOST ||
         result == CURLE_COULDNT_RESOLVE_PROXY || result == CURLE_SSL_CONNECT_ERROR ||
         result == CURLE_PEER_FAILED_VERIFICATION;
}

std::expected<Exchange, NoReply> perform_exchange(CloudClient& client, const ExchangeInput& input) {
  CURL* handle = client.handle.get();
  // Also clears the previous exchange's options, whose pointers lead to a state and a header list
  // that no longer exist.
  curl_easy_reset(handle);  // keeps the connection cache

  // Read for each exchange because a redirect can change the scheme. The result is set even when
  // empty: libcurl takes an empty proxy string as no proxy and then ignores its own environment
  // lookup.
  const ProxySettings proxy = proxy_settings_from_environment(input.scheme);
  ExchangeState state;
  state.head_only = input.head_only;
  HeaderList headers;
  // Redirects are off here because send_cloud_request decides on each hop. CONNECT headers are
  // suppressed so that a proxy's own "200" and blank line do not reach on_header and pass for the
  // server's complete head.
  bool ok = set(handle, CURLOPT_URL, input.url.c_str()) &&
            (client.user_agent.empty() || set(handle, CURLOPT_USERAGENT, client.user_agent.c_str())) &&
            set(handle, CURLOPT_TIMEOUT_MS, input.timeout_ms) && set(handle, CURLOPT_NOSIGNAL, 1L) &&
            set(handle, CURLOPT_PROTOCOLS_STR, "http,https") &&
            set(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)) &&
            set(handle, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2)) &&
            set(handle, CURLOPT_SSL_VERIFYPEER, 1L) && set(handle, CURLOPT_SSL_VERIFYHOST, 2L) &&
            trust_test_anchor(handle, client.test_trust_anchor.get()) &&
            set(handle, CURLOPT_FOLLOWLOCATION, 0L) &&
            set(handle, CURLOPT_PROXY, proxy.proxy.c_str()) &&
            set(handle, CURLOPT_NOPROXY, proxy.no_proxy.c_str()) &&
            set(handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) &&
            set(handle, CURLOPT_HEADERFUNCTION, &on_header) && set(handle, CURLOPT_HEADERDATA, &state) &&
            set(handle, CURLOPT_WRITEFUNCTION, &on_body) && set(handle, CURLOPT_WRITEDATA, &state);
  if (input.cookie) ok = ok && append_header(headers, "Cookie: " + *input.cookie);
  switch (input.method) {
    case HttpMethod::Get:
      ok = ok && set(handle, CURLOPT_HTTPGET, 1L);
      break;
    case HttpMethod::Post:
    case HttpMethod::Patch: {
      const std::string_view body = input.body.value_or(std::string_view());
      if (input.method == HttpMethod::Post) {
        ok = ok && set(handle, CURLOPT_POST, 1L);
      } else {
        // This changes only the method word; the POSTFIELDS option below is what makes libcurl
        // send a body.
        ok = ok && set(handle, CURLOPT_CUSTOMREQUEST, "PATCH");
      }
      // Libcurl does not copy these bytes, so the request's body must stay alive until the
      // transfer ends. The explicit size is needed because a string_view has no terminating NUL.
      ok = ok && set(handle, CURLOPT_POSTFIELDS, body.data()) &&
           set(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
      // Only a body carries a content type; no "Expect: 100-continue" wait.
      ok = ok && append_header(headers, input.body ? "Content-Type: application/json" : "Content-Type:") &&
           append_header(headers, "Expect:");
      break;
    }
  }
  if (headers) ok = ok && set(handle, CURLOPT_HTTPHEADER, headers.get());
  if (!ok) return std::unexpected(NoReply::NotSent);

  const CURLcode result = curl_easy_perform(handle);
  // The head decides, not the result code: once it is complete there is a reply to report, even if
  // the body broke off or on_header stopped the transfer on purpose.
  if (!state.head_complete) return std::unexpected(never_left(result) ? NoReply::NotSent : NoReply::MaybeSent);

  long status = 0;
  // The range keeps the value within uint16_t. The fallback is at least 200, because on_header
  // completes a head only from there.
  if (curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status < 200 || status > 999) {
    status = state.status;
  }
  Exchange exchange;
  exchange.status = static_cast<std::uint16_t>(status);
  exchange.headers = std::move(state.headers);
  // A body is handed over only when it arrived whole. One that was cut off, too large or not
  // wanted leaves nullopt beside a valid status and headers.
  if (result == CURLE_OK && !state.body_too_large && !input.head_only) exchange.body = std::move(state.body);
  char* redirect = nullptr;
  // Libcurl works out the absolute target even with following switched off. The string belongs to
  // the handle, so it is copied.
  if (curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &redirect) == CURLE_OK && redirect != nullptr) {
    exchange.redirect_url = std::string(redirect);
  }
  return exchange;
}

struct Origin {
  std::string scheme;
  std::string host;
  std::uint16_t port = 0;
  friend bool operator==(const Origin&, const Origin&) = default;
};

Origin origin_of(const common::Url& url) {
  // The default port is filled in, so an address that omits its port equals one that spells the
  // default out.
  return Origin{url.scheme, common::host_text(url), url.port.value_or(common::default_port(url.scheme).value_or(0))};
}

bool is_loopback_host(std::string_view host) { return host == "localhost" || host == "127.0.0.1" || host == "[::1]"; }

// https anywhere; plain http only back to the loopback host already in use.
bool may_redirect(const common::Url& from, const common::Url& to) {
  if (to.scheme == "https") return true;
  if (to.scheme != "http") return false;
  const std::string host = common::host_text(to);
  return is_loopback_host(host) && host == common::host_text(from);
}

bool is_followed_redirect(std::uint16_t status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Credentials in the address never become an Authorization header.
std::string address_without_credentials(common::Url url) {
  url.username.clear();
  url.password.clear();
  return common::serialize(url, true);
}

}  // namespace

void CurlEasyCleanup::operator()(void* handle) const noexcept { curl_easy_cleanup(handle); }

void wipe_header_values(std::vector<HttpHeader>& headers) noexcept {
  for (HttpHeader& header : headers) {
    // Wipes the capacity, not just the size, to reach bytes left behind by a longer earlier value.
    if (header.value.capacity() > 0) OPENSSL_cleanse(header.value.data(), header.value.capacity());
  }
  headers.clear();
}

std::optional<std::string> cookie_header_value(std::string_view name, std::string_view token) {
  for (const char c : token) {
    // A CR or LF in the token would end the Cookie line and start another header.
    if (!is_visible_or_tab(static_cast<unsigned char>(c))) return std::nullopt;
  }
  std::string value;
  value.reserve(name.size() + 1 + token.size());
  value.append(name).append("=").append(token);
  return value;
}

namespace {

std::optional<CloudClient> make_client(std::string user_agent) {
  if (!curl_ready()) return std::nullopt;
  auto anchor = test_trust_anchor_from_environment();
  if (!anchor) return std::nullopt;
  CloudClient client{std::unique_ptr<void, CurlEasyCleanup>(curl_easy_init()), std::move(user_agent),
                     std::move(*anchor)};
  if (!client.handle) return std::nullopt;
  return client;
}

}  // namespace

std::optional<CloudClient> build_cloud_client(std::string_view device_id) {
  std::string user_agent(kUserAgentPrefix);
  user_agent.append(device_id);
  // The device id becomes part of a header line, so one with a line break yields no client.
  if (!is_header_value(user_agent)) return std::nullopt;
  return make_client(std::move(user_agent));
}

std::optional<CloudClient> build_anonymous_client() { return make_client(std::string()); }

std::expected<CloudReply, NoReply> send_cloud_request(CloudClient& client, const CloudRequest& request) {
  if (!client.handle) return std::unexpected(NoReply::NotSent);
  auto url = common::parse_url(request.url);
  // Covers the first address only; later ones go through may_redirect.
  if (!url || !uses_permitted_transport(*url)) return std::unexpected(NoReply::NotSent);
  const Origin first_origin = origin_of(*url);
  HttpMethod method = request.method;
  std::optional<std::string_view> body = request.json_body;
  const std::optional<std::string> no_cookie;

  using Clock = std::chrono::steady_clock;
  // One deadline for all hops: with a timeout of 30 seconds and 10 spent on the first exchange,
  // the second gets 20.
  const auto deadline = Clock::now() + request.timeout;
  for (int redirects = 0;; ++redirects) {
    const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // The cast drops fractions, so less than a millisecond counts as 0, which libcurl would take
    // as no timeout at all.
    if (remaining.count() <= 0) return std::unexpected(NoReply::MaybeSent);
    const std::string address = address_without_credentials(*url);
    const bool same_origin = origin_of(*url) == first_origin;
    auto exchange = perform_exchange(client, ExchangeInput{method, address, url->scheme,
                                                           same_origin ? request.cookie : no_cookie, body,
                                                           static_cast<long>(remaining.count()),
                                                           request.head_only});
    if (!exchange) return std::unexpected(exchange.error());

    std::optional<common::Url> target;
    if (request.follow_redirects && is_followed_redirect(exchange->status) && exchange->redirect_url) {
      target = common::parse_url(*exchange->redirect_url);
    }
    // Also reached when following is off or the target cannot be parsed; the redirect reply itself
    // is then returned.
    if (!target) {
      return CloudReply{exchange->status, std::move(exchange->headers), std::move(exchange->body)};
    }
    // The counter holds the hops already followed, so at most kMaxCloudRedirects + 1 exchanges
    // take place.
    if (redirects == kMaxCloudRedirects || !may_redirect(*url, *target)) return std::unexpected(NoReply::MaybeSent);
    // As browsers do: 303 turns anything into a GET, 301 and 302 turn a POST
    // into one; 307 and 308 repeat the request as it was.
    if (exchange->status == 303 || (method == HttpMethod::Post && exchange->status <= 302)) {
      method = HttpMethod::Get;
      body.reset();
    }
    // A body (a password, an order) or a session cookie stays with the origin
    // it was meant for: another origin, another port of the same host
    // included, gets no copy and gives no session.
    if ((request.json_body || request.cookie) && origin_of(*target) != first_origin) {
      // The condition looks at the original request, not the working body: a POST that a 303 has
      // just turned into a GET still may not leave its first origin. The result is MaybeSent
      // because that origin has already answered.
      return std::unexpected(NoReply::MaybeSent);
    }
    url = std::move(target);
  }
}

}  // namespace korvane::cloud
