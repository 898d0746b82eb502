#pragma once
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace korvane::testing {

// A stand-in for a network receipt printer: listens on 127.0.0.1 at a free
// port, reads every connection to its end and keeps the bytes, one entry per
// connection. What CUPS's socket backend sends for a raw job arrives here
// unchanged.
class ByteListener {
 public:
  ByteListener();
  ByteListener(const ByteListener&) = delete;
  ByteListener& operator=(const ByteListener&) = delete;
  ~ByteListener();

  [[nodiscard]] std::uint16_t port() const { return port_; }
  [[nodiscard]] std::string device_uri() const { return "socket://127.0.0.1:" + std::to_string(port_); }

  // The bytes of every connection that has ended so far, in arrival order.
  [[nodiscard]] std::vector<std::string> received() const;
  // The bytes of the next ended connection not taken yet, waiting up to `limit`.
  [[nodiscard]] std::optional<std::string> next(std::chrono::milliseconds limit = std::chrono::seconds(30));

 private:
  void serve(std::stop_token stop);

  int socket_ = -1;
  std::uint16_t port_ = 0;
  std::size_t taken_ = 0;
  mutable std::mutex mutex_;
  std::vector<std::string> received_;
  std::jthread thread_;
};

}  // namespace korvane::testing
