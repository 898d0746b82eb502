#include "support/fake_cloud/route_table.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace korvane::testing {

namespace {

void record(CloudState& state, const httplib::Request& request) {
  RecordedRequest recorded{request.method,
                           request.path,
                           request.target,
                           request.get_header_value("Cookie"),
                           request.get_header_value("User-Agent"),
                           std::nullopt,
                           request.body,
                           std::nullopt};
  if (request.has_header("Authorization")) recorded.authorization = request.get_header_value("Authorization");
  if (request.has_header("Content-Type")) recorded.content_type = request.get_header_value("Content-Type");
  std::lock_guard guard(state.mutex);
  state.log.push_back(std::move(recorded));
  state.changed.notify_all();
}

// A held route keeps its requests waiting until the test releases it.
void wait_while_held(CloudState& state, const httplib::Request& request) {
  std::unique_lock lock(state.mutex);
  for (auto& hold : state.holds) {
    if (hold.route != CloudState::RouteKey{request.method, request.path} || hold.released) continue;
    ++hold.waiting;
    state.changed.notify_all();
    const CloudState::RouteKey route = hold.route;
    state.changed.wait(lock, [&] {
      if (state.stopping) return true;
      for (const auto& current : state.holds) {
        if (current.route == route) return current.released;
      }
      return true;
    });
    return;
  }
}

std::optional<ScriptedAnswer> take_script(CloudState& state, const httplib::Request& request) {
  std::lock_guard guard(state.mutex);
  for (auto it = state.scripts.begin(); it != state.scripts.end(); ++it) {
    if (it->route != CloudState::RouteKey{request.method, request.path}) continue;
    ScriptedAnswer answer = it->answer;
    if (it->remaining > 0 && --it->remaining == 0) state.scripts.erase(it);
    return answer;
  }
  return std::nullopt;
}

// Shuts the server's side of this request's connection, so the client sees
// the connection end without any reply.
void drop_connection(const httplib::Request& request) {
  DIR* fds = opendir("/proc/self/fd");
  if (fds == nullptr) return;
  while (const dirent* entry = readdir(fds)) {
    const int fd = std::atoi(entry->d_name);
    if (fd <= 2) continue;
    sockaddr_storage local{};
    sockaddr_storage peer{};
    socklen_t local_length = sizeof(local);
    socklen_t peer_length = sizeof(peer);
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_length) != 0) continue;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_length) != 0) continue;
    if (local.ss_family != AF_INET || peer.ss_family != AF_INET) continue;
    const auto* local_in = reinterpret_cast<const sockaddr_in*>(&local);
    const auto* peer_in = reinterpret_cast<const sockaddr_in*>(&peer);
    if (ntohs(local_in->sin_port) == request.local_port && ntohs(peer_in->sin_port) == request.remote_port) {
      shutdown(fd, SHUT_RDWR);
    }
  }
  closedir(fds);
}

void hang(CloudState& state) {
  std::unique_lock lock(state.mutex);
  const std::size_t generation = state.hang_generation;
  state.changed.wait(lock, [&] { return state.stopping || state.hang_generation != generation; });
}

void apply(CloudState& state, const ScriptedAnswer& answer, const httplib::Request& request,
           httplib::Response& response) {
  switch (answer.kind) {
    case ScriptedAnswer::Kind::Reply:
      response.status = answer.status;
      response.body = answer.body;
      if (!answer.content_type.empty()) response.set_header("Content-Type", answer.content_type);
      for (const auto& [name, value] : answer.headers) response.headers.emplace(name, value);
      return;
    case ScriptedAnswer::Kind::Hang:
      hang(state);
      response.status = 503;
      return;
    case ScriptedAnswer::Kind::Close:
      drop_connection(request);
      response.status = 500;
      return;
  }
}

httplib::Server::Handler wrap(CloudState& state, RouteHandler handler) {
  return [&state, handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
    record(state, request);
    wait_while_held(state, request);
    if (auto scripted = take_script(state, request)) {
      apply(state, *scripted, request, response);
      return;
    }
    handler(request, response);
  };
}

void answer_json_route(CloudState& state, const httplib::Request& request, httplib::Response& response) {
  std::unique_lock lock(state.mutex);
  const auto found = state.json_routes.find({request.method, request.path});
  if (found == state.json_routes.end()) {
    lock.unlock();
    send_error(response, 404, "NOT_FOUND", "The requested resource does not exist.");
    return;
  }
  if (access_session(state, request) == nullptr) {
    lock.unlock();
    send_error(response, 401, "AUTH_SESSION_EXPIRED", "Your session has expired. Sign in again.");
    return;
  }
  response.status = found->second.status;
  response.body = found->second.body;
  response.set_header("Content-Type", "application/json");
}

}  // namespace

std::string api_path(std::string_view relative) {
  std::string path(kApiPrefix);
  path.append("/").append(relative);
  return path;
}

void RouteTable::get(std::string_view path, RouteHandler handler) {
  server_.Get(api_path(path), wrap(state_, std::move(handler)));
}

void RouteTable::post(std::string_view path, RouteHandler handler) {
  server_.Post(api_path(path), wrap(state_, std::move(handler)));
}

void RouteTable::patch(std::string_view path, RouteHandler handler) {
  server_.Patch(api_path(path), wrap(state_, std::move(handler)));
}

void RouteTable::add_fallbacks() {
  // The table is gone once the routes are added; the state lives on.
  auto fallback = [&state = state_](const httplib::Request& request, httplib::Response& response) {
    answer_json_route(state, request, response);
  };
  server_.Get(".*", wrap(state_, fallback));
  server_.Post(".*", wrap(state_, fallback));
  server_.Patch(".*", wrap(state_, fallback));
  server_.Put(".*", wrap(state_, fallback));
  server_.Delete(".*", wrap(state_, fallback));
}

void send_json(httplib::Response& response, int status, const nlohmann::json& body) {
  response.status = status;
  response.set_content(body.dump(), "application/json");
}

void send_error(httplib::Response& response, int status, std::string_view code, std::string_view message) {
  send_json(response, status, nlohmann::json{{"code", code}, {"message", message}});
}

std::optional<std::string> request_cookie(const httplib::Request& request, std::string_view name) {
  const std::string header = request.get_header_value("Cookie");
  std::string_view rest = header;
  while (!rest.empty()) {
    const std::size_t end = rest.find(';');
    std::string_view pair = rest.substr(0, end);
    while (pair.starts_with(' ')) pair.remove_prefix(1);
    const std::size_t equals = pair.find('=');
    if (equals != std::string_view::npos && pair.substr(0, equals) == name) {
      return std::string(pair.substr(equals + 1));
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return std::nullopt;
}

TokenSession* access_session(CloudState& state, const httplib::Request& request) {
  const auto token = request_cookie(request, "vardeliqo_access");
  return token ? state.session_by_access(*token) : nullptr;
}

}  // namespace korvane::testing
