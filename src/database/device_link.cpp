/*
 * Reads the workstation's identity and ties the workstation to one hotel, both kept in the
 * desktop_device row. Each function takes the store lock once through with_store, so none may be
 * called from inside another store operation. Linking is a conditional UPDATE followed by a
 * read-back under the same lock, and the value read back, not the UPDATE's result, decides the
 * outcome.
 */
#include "database/device_link.h"

#include "database/store_columns.h"

namespace korvane::database {

namespace {

constexpr std::string_view kIdentityUnavailable = "The desktop identity is unavailable.";
constexpr std::string_view kProvisioningUnavailable = "The desktop provisioning state is unavailable.";
constexpr std::string_view kLinkFailed = "This workstation could not be linked to the hotel.";
constexpr std::string_view kLinkedElsewhere = "This workstation is already linked to another hotel.";

constexpr std::string_view kSelectDeviceId = "SELECT id FROM desktop_device LIMIT 1";
constexpr std::string_view kSelectPropertyId = "SELECT property_id FROM desktop_device LIMIT 1";
// Matches when the link is empty or already equal to the requested id, so a different stored id is
// never overwritten.
constexpr std::string_view kLinkProperty =
    "UPDATE desktop_device SET property_id = ?1 WHERE property_id IS NULL OR property_id = ?1";

// The stored link: text, NULL (nullopt inside), or nullopt outside when the
// row cannot be read.
std::optional<std::optional<std::string>> select_linked_property(sqlite3* connection) {
  Statement query(connection, kSelectPropertyId);
  if (!query.ok() || query.step() != SQLITE_ROW) return std::nullopt;
  return nullable_text_column(query, 0);
}

}  // namespace

std::expected<std::string, std::string> read_device_id(Database& database) {
  return with_store(database, [](sqlite3* connection) -> std::expected<std::string, std::string> {
    Statement query(connection, kSelectDeviceId);
    if (!query.ok() || query.step() != SQLITE_ROW) return store_failure(kIdentityUnavailable);
    auto id = text_column(query, 0);
    if (!id) return store_failure(kIdentityUnavailable);
    // Value and error are both std::string here, so a plain string returned is the success case;
    // an error has to come through store_failure.
    return std::move(*id);
  });
}

std::expected<std::string, std::string> opened_device_id(Database& database) {
  // An empty cached id selects the database read. That call stays outside with_store because
  // read_device_id locks the same mutex, which is not recursive.
  if (database.device_id.empty()) return read_device_id(database);
  // Under the store lock all the same, so a poisoned store still fails here.
  return with_store(database, [&database](sqlite3*) -> std::expected<std::string, std::string> {
    return database.device_id;
  });
}

std::expected<std::optional<std::string>, std::string> read_linked_property_id(Database& database) {
  return with_store(database,
                    [](sqlite3* connection) -> std::expected<std::optional<std::string>, std::string> {
                      auto linked = select_linked_property(connection);
                      // Tests the outer optional only; an unlinked workstation goes on as a
                      // success holding nullopt.
                      if (!linked) return store_failure(kProvisioningUnavailable);
                      return std::move(*linked);
                    });
}

std::expected<void, std::string> link_device_to_property(Database& database, std::string_view property_id) {
  return with_store(database, [property_id](sqlite3* connection) -> std::expected<void, std::string> {
    {
      Statement update(connection, kLinkProperty);
      // An UPDATE that matches no row also ends in SQLITE_DONE, so passing this check does not
      // show that the link was made.
      if (!update.ok() || !update.bind_text(1, property_id) || update.step() != SQLITE_DONE) {
        return store_failure(kLinkFailed);
      }
    }
    // The read-back decides: a workstation linked elsewhere kept its link.
    auto linked = select_linked_property(connection);
    // The UPDATE ran without an open transaction and has already taken effect, so this error can
    // leave a new link in place. Calling again with the same id is harmless.
    if (!linked) return store_failure(kProvisioningUnavailable);
    // With "A" stored and "B" requested, the UPDATE changes nothing, the read-back gives "A" and
    // the call is refused. With "A" requested it succeeds. A link still NULL after the UPDATE is
    // refused too.
    if (!*linked || **linked != property_id) return store_failure(kLinkedElsewhere);
    return {};
  });
}

}  // namespace korvane::database
