#pragma once
// Outbox rows whose request is being sent right now, process-wide.
//
// A command that queues a change and sends it at once marks its row for the
// length of that request; the replay skips marked rows, so one change is
// never sent by both. The mark lives in memory only: after a crash the row
// is still PENDING and the next replay sends it.
//
//   auto mark = database::mark_in_flight(operation_id);   // right after enqueue
//   if (!mark) return queued_reply;                          // the replay has it
//   ... send, then clear the row or record its conflict ...
//   // the mark goes when `mark` does
#include <optional>
#include <string>
#include <string_view>

namespace korvane::database {

class InFlightMark {
 public:
  InFlightMark(InFlightMark&& other) noexcept;
  InFlightMark& operator=(InFlightMark&&) = delete;
  InFlightMark(const InFlightMark&) = delete;
  InFlightMark& operator=(const InFlightMark&) = delete;
  ~InFlightMark();

  [[nodiscard]] const std::string& operation_id() const { return operation_id_; }

 private:
  friend std::optional<InFlightMark> mark_in_flight(std::string_view operation_id);
  explicit InFlightMark(std::string operation_id) : operation_id_(std::move(operation_id)) {}
  std::string operation_id_;  // empty once moved from
};

// Marks `operation_id` for the life of the returned object; nullopt when it
// is marked already (another sender has the row).
[[nodiscard]] std::optional<InFlightMark> mark_in_flight(std::string_view operation_id);

[[nodiscard]] bool is_in_flight(std::string_view operation_id);

}  // namespace korvane::database
