#pragma once
#include <expected>
#include <optional>
#include <string>

#include "database/local_session_profile.h"
#include "database/database.h"

namespace korvane::database {

// Replaces the one stored profile with `profile`, sealed under
// "session-profile". Sealing failures come back as the envelope's message.
[[nodiscard]] std::expected<void, std::string> save_session_profile(Database& database,
                                                                    const database::LocalSessionProfile& profile);

// The stored profile, nullopt when there is none. A profile that does not
// open is an error (the envelope's message), never "no profile".
[[nodiscard]] std::expected<std::optional<database::LocalSessionProfile>, std::string> load_session_profile(
    Database& database);

// Removes the stored profile; succeeds when there is none.
[[nodiscard]] std::expected<void, std::string> clear_session_profile(Database& database);

}  // namespace korvane::database
