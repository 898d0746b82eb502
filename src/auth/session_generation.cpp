/*
 * Keeps one process-wide counter behind a mutex, which each read or increment here reaches through
 * a SessionGenerationLock.
 */
#include "auth/session_generation.h"

namespace korvane::auth {

namespace {

struct GenerationState {
  std::mutex lock;
  std::uint64_t value = 0;
};

GenerationState& generation_state() {
  static GenerationState state;
  return state;
}

}  // namespace

// The temporary lock lasts until the value is copied. The mutex is not recursive, so a thread
// already holding a SessionGenerationLock must use current() instead.
SessionGeneration note_session_generation() { return SessionGenerationLock().current(); }

SessionGenerationLock::SessionGenerationLock() : guard_(generation_state().lock) {}

SessionGeneration SessionGenerationLock::current() const { return SessionGeneration{generation_state().value}; }

void SessionGenerationLock::end_generation() { ++generation_state().value; }

void end_session_generation() { SessionGenerationLock().end_generation(); }

}  // namespace korvane::auth
