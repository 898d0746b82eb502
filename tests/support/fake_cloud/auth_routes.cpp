// Sign-in, session check, token refresh and sign-out.
#include "support/fake_cloud/route_table.h"

namespace korvane::testing {

namespace {

constexpr const char* kAccessCookie = "vardeliqo_access";
// Sent with a narrower path than the access cookie, so a client returns it only to the auth
// routes, where refresh and logout read it.
constexpr const char* kRefreshCookie = "vardeliqo_refresh";

void set_session_cookies(httplib::Response& response, const TokenSession& session) {
  // The header collection allows repeated names, so both Set-Cookie lines are kept.
  response.headers.emplace("Set-Cookie", std::string(kAccessCookie) + "=" + session.access_token +
                                             "; Path=/; HttpOnly; SameSite=Strict");
  response.headers.emplace("Set-Cookie", std::string(kRefreshCookie) + "=" + session.refresh_token +
                                             "; Path=/api/v1/auth; HttpOnly; SameSite=Strict");
}

void login(CloudState& state, const httplib::Request& request, httplib::Response& response) {
  // With exceptions turned off, malformed JSON yields a discarded value, which fails the is_object
  // test and ends in the 400 answer.
  const auto body = nlohmann::json::parse(request.body, nullptr, false);
  if (!body.is_object() || !body.contains("email") || !body["email"].is_string() || !body.contains("password") ||
      !body["password"].is_string()) {
    send_error(response, 400, "VALIDATION_ERROR", "Email and password are required.");
    return;
  }
  std::unique_lock lock(state.mutex);
  const CloudUser* user = state.find_user(body["email"].get<std::string>());
  // An unknown email and a wrong password get the same answer, so the client cannot tell which was
  // wrong.
  if (user == nullptr || user->password != body["password"].get<std::string>()) {
    lock.unlock();
    send_error(response, 401, "AUTH_INVALID_CREDENTIALS", "The email or password is incorrect.");
    return;
  }
  // Each sign-in adds a session and leaves the user's earlier ones valid, so one user can be
  // signed in several times.
  TokenSession& session =
      state.sessions.emplace_back(TokenSession{user->email, new_cloud_token(), new_cloud_token(), true, true});
  // Copied while the lock is held: another sign-in may grow the sessions vector and invalidate the
  // reference. The response is then written from the copies, without the lock.
  const TokenSession issued = session;
  const nlohmann::json answer = state.api_session(*user);
  lock.unlock();
  set_session_cookies(response, issued);
  send_json(response, 200, answer);
}

void me(CloudState& state, const httplib::Request& request, httplib::Response& response) {
  std::unique_lock lock(state.mutex);
  const TokenSession* session = access_session(state, request);
  const CloudUser* user = session != nullptr ? state.find_user(session->user_email) : nullptr;
  // Covers both a request without a matching session and a session whose email no longer belongs
  // to a user.
  if (user == nullptr) {
    lock.unlock();
    send_error(response, 401, "AUTH_SESSION_EXPIRED", "Your session has expired. Sign in again.");
    return;
  }
  const nlohmann::json answer = state.api_session(*user);
  lock.unlock();
  send_json(response, 200, answer);
}

// Both tokens rotate: the refresh token just used is spent.
void refresh(CloudState& state, const httplib::Request& request, httplib::Response& response) {
  const auto token = request_cookie(request, kRefreshCookie);
  std::unique_lock lock(state.mutex);
  // A missing cookie and an unknown or revoked token both give null here, and so the same 401.
  TokenSession* session = token ? state.session_by_refresh(*token) : nullptr;
  const CloudUser* user = session != nullptr ? state.find_user(session->user_email) : nullptr;
  if (user == nullptr) {
    lock.unlock();
    send_error(response, 401, "AUTH_REFRESH_INVALID", "Your session has ended. Sign in again.");
    return;
  }
  // The session is changed in place, so the old pair stops matching at once: repeating a refresh
  // with the previous token gets a 401.
  session->access_token = new_cloud_token();
  session->refresh_token = new_cloud_token();
  // Makes access work again if the access token had been invalidated. The refresh flag needs no
  // such step, since session_by_refresh only returns sessions where it is set.
  session->access_valid = true;
  const TokenSession issued = *session;
  const nlohmann::json answer = state.api_session(*user);
  lock.unlock();
  set_session_cookies(response, issued);
  send_json(response, 200, answer);
}

// Finds the session by its refresh token and clears both flags, leaving the record in the list.
// The answer is 204 even when nothing matched, so signing out twice works the same as once.
void logout(CloudState& state, const httplib::Request& request, httplib::Response& response) {
  const auto token = request_cookie(request, kRefreshCookie);
  {
    std::lock_guard guard(state.mutex);
    if (TokenSession* session = token ? state.session_by_refresh(*token) : nullptr) {
      session->access_valid = false;
      session->refresh_valid = false;
    }
  }
  response.status = 204;
}

}  // namespace

void add_auth_routes(RouteTable& routes) {
  // The handlers below capture this reference, so the state has to live as long as the routes can
  // be called.
  CloudState& state = routes.state();
  routes.post("auth/login", [&state](const auto& request, auto& response) { login(state, request, response); });
  routes.get("auth/me", [&state](const auto& request, auto& response) { me(state, request, response); });
  routes.post("auth/refresh", [&state](const auto& request, auto& response) { refresh(state, request, response); });
  routes.post("auth/logout", [&state](const auto& request, auto& response) { logout(state, request, response); });
}

}  // namespace korvane::testing
