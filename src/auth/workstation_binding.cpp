/*
 * Ties a workstation to one hotel by comparing the session's property id with the one linked in
 * the database. Without a link the session's permissions decide whether one may be written; with a
 * link only the ids are compared and nothing is written.
 */
#include "auth/workstation_binding.h"

#include <algorithm>

#include "database/device_link.h"

namespace korvane::auth {

namespace {

bool holds_admin_permission(const DesktopSession& session) {
  return std::ranges::any_of(session.permissions, [](const std::string& permission) {
    return permission == "users.manage" || permission == "settings.manage";
  });
}

}  // namespace

std::expected<void, DesktopAuthError> ensure_workstation_property(database::Database& database,
                                                                  const DesktopSession& session) {
  auto linked = database::read_linked_property_id(database);
  if (!linked) return std::unexpected(local_error(std::move(linked.error())));
  if (!*linked) {
    if (!holds_admin_permission(session)) {
      return std::unexpected(
          auth_error("DESKTOP_ADMIN_REQUIRED", "An administrator must sign in once to approve this workstation."));
    }
    auto link = database::link_device_to_property(database, session.property.id);
    if (!link) return std::unexpected(local_error(std::move(link.error())));
    return {};
  }
  // Permissions do not count here: an administrator of another hotel is refused like anyone else,
  // and the stored link stays as it is.
  if (**linked != session.property.id) {
    return std::unexpected(auth_error(
        "DESKTOP_PROPERTY_MISMATCH",
        "This workstation is linked to another hotel. Ask an administrator to use the correct account."));
  }
  return {};
}

}  // namespace korvane::auth
