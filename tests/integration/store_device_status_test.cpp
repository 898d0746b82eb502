// Device identity, the hotel link and the status summary, against a real
// store file.
#include "database/conflict_store.h"
#include "database/desktop_status.h"
#include "database/device_link.h"
#include "store_fixture.h"

#include "common/uuid.h"

namespace korvane::database {
namespace {

using testing::query_int;
using testing::query_text;

// Checks what the store remembers about the workstation: its device id, the one hotel it may be
// linked to, and the summary that joins both with queue counts and sync times. The functions under
// test use the store's own connection, while the inspector connection reads the raw rows or
// damages them beforehand. Identity and link share the single row of desktop_device, so losing
// that row makes reading the id, reading the link and linking all fail. The status also draws on
// the sync state, the outbox, the conflicts and the schema migrations, and it fails as a whole
// when one of these cannot be read.
constexpr std::string_view kLinkedElsewhere = "This workstation is already linked to another hotel.";

class DeviceLinkStore : public testing::StoreTest {};

TEST_F(DeviceLinkStore, ANewStoreHasItsOpeningDeviceIdAndNoHotel) {
  auto id = read_device_id(db());
  ASSERT_TRUE(id) << id.error();
  EXPECT_TRUE(common::is_uuid(*id));
  EXPECT_EQ(*id, query_text(inspector(), "SELECT id FROM desktop_device"));

  auto linked = read_linked_property_id(db());
  ASSERT_TRUE(linked) << linked.error();
  // The outer result says that the read worked, the inner optional that no hotel is set; a missing
  // link is therefore not an error.
  EXPECT_FALSE(*linked);
}

// Each row links in turn on one store; the link never moves once set.
struct LinkStep {
  std::string_view property_id;
  // nullopt means the step must succeed.
  std::optional<std::string_view> error;
  std::string_view stored_after;
};

TEST_F(DeviceLinkStore, LinksOnceAndRefusesAnyOtherHotelAfterwards) {
  // The order matters: the first step sets the link, the second repeats it and is accepted, and
  // the others are refused because hotel-A is already stored. An empty id is refused here like any
  // other differing one.
  const LinkStep steps[] = {
      {"hotel-A", std::nullopt, "hotel-A"},
      {"hotel-A", std::nullopt, "hotel-A"},
      {"hotel-B", kLinkedElsewhere, "hotel-A"},
      {"HOTEL-A", kLinkedElsewhere, "hotel-A"},  // letter case makes another hotel
      {"", kLinkedElsewhere, "hotel-A"},
  };
  for (const LinkStep& step : steps) {
    SCOPED_TRACE(std::string(step.property_id));
    auto linked = link_device_to_property(db(), step.property_id);
    if (step.error) {
      ASSERT_FALSE(linked);
      EXPECT_EQ(linked.error(), *step.error);
    } else {
      EXPECT_TRUE(linked) << linked.error();
    }
    // Read back after refused steps too, to show that a refusal did not overwrite the stored
    // hotel.
    auto stored = read_linked_property_id(db());
    // Both layers must hold a value before the double dereference.
    ASSERT_TRUE(stored && *stored);
    EXPECT_EQ(**stored, step.stored_after);
  }
}

TEST_F(DeviceLinkStore, AnEmptyPropertyIdIsALinkNotTheAbsenceOfOne) {
  ASSERT_TRUE(link_device_to_property(db(), ""));
  auto stored = read_linked_property_id(db());
  ASSERT_TRUE(stored);
  // The inner optional is set although the text is empty, so callers must test for a value and not
  // for an empty string.
  ASSERT_TRUE(*stored);
  EXPECT_EQ(**stored, "");

  // The empty id already occupies the link, so a real hotel is now refused as another one.
  auto other = link_device_to_property(db(), "hotel-A");
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error(), kLinkedElsewhere);
}

TEST_F(DeviceLinkStore, WithoutTheDeviceRowEachOperationFailsWithItsOwnMessage) {
  testing::exec(inspector(), "DELETE FROM desktop_device");

  auto id = read_device_id(db());
  ASSERT_FALSE(id);
  EXPECT_EQ(id.error(), "The desktop identity is unavailable.");
  auto linked = read_linked_property_id(db());
  ASSERT_FALSE(linked);
  EXPECT_EQ(linked.error(), "The desktop provisioning state is unavailable.");
  auto link = link_device_to_property(db(), "hotel-A");
  ASSERT_FALSE(link);
  EXPECT_EQ(link.error(), "The desktop provisioning state is unavailable.");
  // The failed link must not create the missing row in passing.
  EXPECT_EQ(query_int(inspector(), "SELECT COUNT(*) FROM desktop_device"), 0);
}

TEST_F(DeviceLinkStore, ADeviceIdThatIsNotTextIsUnavailable) {
  // X'2A' is a one-byte blob, which SQLite keeps as a blob even in a text column, so the read has
  // to check the stored type and not just convert the value.
  testing::exec(inspector(), "UPDATE desktop_device SET id = X'2A'");
  auto id = read_device_id(db());
  ASSERT_FALSE(id);
  EXPECT_EQ(id.error(), "The desktop identity is unavailable.");
}

class StatusStore : public testing::StoreTest {};

TEST_F(StatusStore, AFreshStoreReportsVersion3NothingQueuedAndTheFixedLabel) {
  auto status = read_desktop_status(db());
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(status->device_id, query_text(inspector(), "SELECT id FROM desktop_device"));
  // A UUID in text form has 32 hexadecimal digits and 4 hyphens.
  EXPECT_EQ(status->device_id.size(), 36u);
  EXPECT_FALSE(status->property_id);
  EXPECT_EQ(status->schema_version, 3);
  EXPECT_EQ(status->pending_operations, 0);
  EXPECT_EQ(status->conflicts, 0);
  EXPECT_FALSE(status->last_successful_sync_at);
  // 33 characters, 34 bytes: the middle dot is two bytes of UTF-8.
  EXPECT_EQ(status->storage_protection, "AES-256-GCM \xC2\xB7 OS credential vault");
  EXPECT_EQ(status->storage_protection.size(), 34u);
}

TEST_F(StatusStore, CountsPendingAndSyncingRowsOfEveryHotelButNotConflictedOnes) {
  enqueue("op-pending");
  enqueue("op-syncing");
  enqueue("op-conflict");
  enqueue("op-other-hotel");
  // enqueue gives each change the same hotel and user and leaves it pending, so the other status
  // and the other hotel have to be written directly.
  testing::exec(inspector(), "UPDATE sync_outbox SET status = 'SYNCING' WHERE operation_id = 'op-syncing';"
                             "UPDATE sync_outbox SET property_id = 'prop-2', user_id = 'user-9' "
                             "WHERE operation_id = 'op-other-hotel'");
  ASSERT_TRUE(record_conflict(db(), "op-conflict", "CLOUD_REFUSED", "No."));
  // With prop-1 linked, op-other-hotel belongs to a hotel other than this workstation's, and it
  // must still be counted.
  ASSERT_TRUE(link_device_to_property(db(), "prop-1"));

  auto status = read_desktop_status(db());
  ASSERT_TRUE(status) << status.error();
  // The pending, the syncing and the other hotel's change make 3; the conflicted one appears only
  // in the conflict count.
  EXPECT_EQ(status->pending_operations, 3);
  EXPECT_EQ(status->conflicts, 1);
  EXPECT_EQ(status->property_id, "prop-1");
}

TEST_F(StatusStore, AResolvedConflictRowIsNotCounted) {
  enqueue("op-1");
  enqueue("op-2");
  ASSERT_TRUE(record_conflict(db(), "op-1", "X", "m"));
  ASSERT_TRUE(record_conflict(db(), "op-2", "X", "m"));
  testing::exec(inspector(),
                "UPDATE sync_conflicts SET resolved_at = '2024-01-01T00:00:00.000Z' WHERE operation_id = 'op-1'");
  auto status = read_desktop_status(db());
  ASSERT_TRUE(status) << status.error();
  // Both outbox rows are still in conflict, so a count by outbox status would give 2. Only
  // conflict rows without resolved_at count, which leaves op-2.
  EXPECT_EQ(status->conflicts, 1);
}

TEST_F(StatusStore, ASuccessfulSyncStampsOneTimeInBothColumnsAndClearsTheCode) {
  // Puts a code in place first, so that the check for NULL below proves it was cleared.
  testing::exec(inspector(), "UPDATE sync_state SET last_error_code = 'OLD' WHERE id = 1");
  ASSERT_TRUE(record_sync_success(db()));

  auto status = read_desktop_status(db());
  ASSERT_TRUE(status) << status.error();
  ASSERT_TRUE(status->last_successful_sync_at);
  // The length of a UTC time with milliseconds such as 2024-01-01T00:00:00.000Z: 10 for the date,
  // 12 for the time, plus T and Z.
  EXPECT_EQ(status->last_successful_sync_at->size(), 24u);
  // Both columns must come from one reading of the clock; two readings could differ by a
  // millisecond.
  EXPECT_EQ(status->last_successful_sync_at, query_text(inspector(), "SELECT last_attempt_at FROM sync_state"));
  EXPECT_EQ(query_int(inspector(), "SELECT last_error_code IS NULL FROM sync_state"), 1);
}

// Each broken table makes the status fail at its own step.
TEST_F(StatusStore, EachUnreadableSourceFailsWithItsOwnMessage) {
  struct Case {
    std::string_view sql;
    std::string_view message;
  };
  // Three kinds of damage: a missing row, a blob where text belongs, and a renamed table that
  // makes the query itself fail.
  const Case cases[] = {
      {"DELETE FROM desktop_device", "The desktop identity is unavailable."},
      {"UPDATE desktop_device SET property_id = X'07'", "The desktop identity is unavailable."},
      {"DELETE FROM sync_state", "The synchronization status is unavailable."},
      {"UPDATE sync_state SET last_successful_sync_at = X'05'", "The synchronization status is unavailable."},
      {"ALTER TABLE sync_conflicts RENAME TO sync_conflicts_gone", "The conflict count is unavailable."},
      {"ALTER TABLE sync_outbox RENAME TO sync_outbox_gone", "The pending-operation count is unavailable."},
      {"ALTER TABLE local_schema_migrations RENAME TO migrations_gone",
       "The local database version is unavailable."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sql));
    // A fresh file per case, so one break does not hide the next.
    db_.reset();
    // inspector() connects only when it holds no connection, so without this reset it would go on
    // using the removed file.
    inspector_.reset();
    std::filesystem::remove(file());
    // A log left behind would lie beside the new store file and be taken for its own.
    std::filesystem::remove(file().string() + "-wal");
    std::filesystem::remove(file().string() + "-shm");
    // The new vault must be in place before open(), which hands it to open_database; the new store
    // then starts without the previous file's key.
    vault_ = testing::MemoryVault{};
    open();
    // With both settings a rename leaves references in other tables as they are, and rows can be
    // deleted although others refer to them. They hold for the inspector's connection only.
    testing::exec(inspector(), "PRAGMA legacy_alter_table = ON; PRAGMA foreign_keys = OFF");
    testing::exec(inspector(), c.sql);
    // The store was opened before the damage, so it is the status read, not the opening, that
    // meets it.
    auto status = read_desktop_status(db());
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), c.message);
  }
}

}  // namespace
}  // namespace korvane::database
