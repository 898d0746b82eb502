#include "database/outbox_in_flight.h"

#include <mutex>
#include <set>

namespace korvane::database {

namespace {

// One of the few process-wide things: the ids, under their own mutex, held
// for one set operation only (never across a request or a store call).
struct InFlightSet {
  std::mutex mutex;
  std::set<std::string, std::less<>> ids;
};

InFlightSet& in_flight() {
  static InFlightSet set;
  return set;
}

}  // namespace

InFlightMark::InFlightMark(InFlightMark&& other) noexcept : operation_id_(std::move(other.operation_id_)) {
  other.operation_id_.clear();
}

InFlightMark::~InFlightMark() {
  if (operation_id_.empty()) return;
  InFlightSet& set = in_flight();
  std::lock_guard guard(set.mutex);
  set.ids.erase(operation_id_);
}

std::optional<InFlightMark> mark_in_flight(std::string_view operation_id) {
  if (operation_id.empty()) return std::nullopt;
  InFlightSet& set = in_flight();
  std::lock_guard guard(set.mutex);
  if (!set.ids.emplace(operation_id).second) return std::nullopt;
  return InFlightMark(std::string(operation_id));
}

bool is_in_flight(std::string_view operation_id) {
  InFlightSet& set = in_flight();
  std::lock_guard guard(set.mutex);
  return set.ids.contains(operation_id);
}

}  // namespace korvane::database
