/*
 * One background thread accepts connections one after another, reads each until the peer closes
 * it, and then appends its bytes to a list guarded by the mutex. The test's side copies that list
 * or takes entries from it in order, using an index that only moves forward.
 */
#include "byte_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "child_process.h"

namespace korvane::testing {

ByteListener::ByteListener() {
  socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket_ < 0) throw std::runtime_error("socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 makes the kernel pick a free port; getsockname then writes the chosen one back into
  // address.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(socket_, 8) != 0 ||
      ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(socket_);
    throw std::runtime_error("cannot listen on loopback");
  }
  port_ = ntohs(address.sin_port);
  thread_ = std::jthread([this](std::stop_token stop) { serve(stop); });
}

ByteListener::~ByteListener() {
  // The loop sees the stop request between connections, within about 50 ms when idle. Joining
  // before the close keeps the thread from polling a closed descriptor.
  thread_.request_stop();
  thread_.join();
  ::close(socket_);
}

void ByteListener::serve(std::stop_token stop) {
  while (!stop.stop_requested()) {
    pollfd waiting{socket_, POLLIN, 0};
    if (::poll(&waiting, 1, 50) <= 0) continue;
    const int client = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    std::string bytes;
    char buffer[8192];
    for (;;) {
      const ssize_t got = ::read(client, buffer, sizeof buffer);
      // Zero is the peer's orderly end and a negative value an error; either way the bytes read so
      // far are kept.
      if (got <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(client);
    const std::lock_guard lock(mutex_);
    received_.push_back(std::move(bytes));
  }
}

std::vector<std::string> ByteListener::received() const {
  const std::lock_guard lock(mutex_);
  return received_;
}

std::optional<std::string> ByteListener::next(std::chrono::milliseconds limit) {
  // received() takes the mutex itself, so it must not be held here.
  const bool arrived = eventually([&] { return received().size() > taken_; }, limit);
  if (!arrived) return std::nullopt;
  const std::lock_guard lock(mutex_);
  return received_[taken_++];
}

}  // namespace korvane::testing
