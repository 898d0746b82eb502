#pragma once
// Which session the workstation holds. Sign-in and sign-out move the
// generation on; a token refresh or a restore notes it before it reads the
// refresh token and goes to the cloud, and keeps what the cloud answered only
// while the generation is still the one it noted. So a refresh that comes
// back after the user signed out, or after another user signed in, writes
// nothing of the old session again.
//
// Lock order (each lock held for local work only, never across a wait on the
// cloud, except the refresh lock, which spans a whole refresh by design):
//   session_refresh_lock (authorized_request.h)
//     -> session generation lock (here)
//       -> at most one at a time of: session_vault_lock, the access-token
//          cache's lock (session_vault.cpp), the store lock (database.h)
// Sign-in and sign-out take the generation lock without the refresh lock.
#include <cstdint>
#include <mutex>

namespace korvane::auth {

struct SessionGeneration {
  std::uint64_t value = 0;
  friend bool operator==(SessionGeneration, SessionGeneration) = default;
};

// The generation now; taken before a refresh or restore reads the session.
[[nodiscard]] SessionGeneration note_session_generation();

// Holds the generation lock: while it lives, no sign-in or sign-out can
// move the generation on, so writes made under it belong to one session.
// A refresh or restore writes under it only when current() is what it noted;
// sign-in and sign-out call end_generation() before they write or remove.
class SessionGenerationLock {
 public:
  SessionGenerationLock();
  SessionGenerationLock(const SessionGenerationLock&) = delete;
  SessionGenerationLock& operator=(const SessionGenerationLock&) = delete;

  [[nodiscard]] SessionGeneration current() const;
  [[nodiscard]] bool unchanged_since(SessionGeneration noted) const { return current() == noted; }
  // Every refresh or restore under way from now on drops its answer.
  void end_generation();

 private:
  std::unique_lock<std::mutex> guard_;
};

// Moves the generation on at once and lets go of the lock.
void end_session_generation();

}  // namespace korvane::auth
