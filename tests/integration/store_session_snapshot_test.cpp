// The sealed session profile and the snapshot cache, against a real store
// file.
#include "crypto/envelope.h"
#include "crypto/payload_context.h"
#include "database/local_session_profile.h"
#include "crypto/protected_value.h"
#include "database/session_profile_store.h"
#include "database/snapshot_cache.h"
#include "store_fixture.h"

namespace korvane::database {
namespace {

using testing::kIntegrityFailed;
using testing::query_int;
using testing::query_text;

// Only the two ids vary, so two profiles made here differ in nothing else, and a load that answers
// the earlier one is caught by a plain comparison.
database::LocalSessionProfile profile_of(std::string user, std::string property) {
  return database::LocalSessionProfile{std::move(user), "ana@hotel.test", "Ana", "Silva", std::move(property),
                                   "Aurora", "EUR", "Europe/Lisbon", {"CASHIER"},
                                   {"pos.create_order", "stays.check_in"}, "1700000000"};
}

// These tests treat desktop_session_profile as a table of one row: the raw inserts put 1 in its
// first column, and a save is expected to replace that row, not to add another.
class SessionProfileStore : public testing::StoreTest {};

TEST_F(SessionProfileStore, NothingIsStoredBeforeASaveAndAfterAClear) {
  auto loaded = load_session_profile(db());
  ASSERT_TRUE(loaded) << loaded.error();
  // A load answers on two levels: the outer result says whether reading worked, the inner optional
  // whether a profile exists. Nothing stored is therefore a success with an empty inside.
  EXPECT_FALSE(*loaded);

  EXPECT_TRUE(clear_session_profile(db()));  // nothing to clear is fine

  ASSERT_TRUE(save_session_profile(db(), profile_of("user-1", "prop-1")));
  ASSERT_TRUE(clear_session_profile(db()));
  loaded = load_session_profile(db());
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_FALSE(*loaded);
}

TEST_F(SessionProfileStore, ASecondSaveReplacesEveryColumnAndLeavesOnlyBlanksInThePlainOnes) {
  // Starts from a row with readable values in the plain columns and NULL in the sealed one, so the
  // saves have something to wipe.
  testing::exec(inspector(),
                "INSERT INTO desktop_session_profile VALUES (1, 'old', 'old@x', 'Old', 'User', 'prop-0', 'Old', "
                "'USD', 'UTC', '[\"R\"]', '[\"p\"]', '1', NULL)");
  ASSERT_TRUE(save_session_profile(db(), profile_of("user-1", "prop-1")));
  const auto second = profile_of("user-2", "prop-2");
  ASSERT_TRUE(save_session_profile(db(), second));

  auto loaded = load_session_profile(db());
  ASSERT_TRUE(loaded) << loaded.error();
  ASSERT_TRUE(*loaded);
  // The first star opens the result, the second the optional. The whole profile is compared, so
  // every field must survive sealing and opening.
  EXPECT_EQ(**loaded, second);

  EXPECT_EQ(query_int(inspector(), "SELECT COUNT(*) FROM desktop_session_profile"), 1);
  // The six text columns joined without a separator give nothing between the two bars, then come
  // two empty arrays and a 0. They must be empty strings and not NULL, since one NULL would turn
  // the whole joined text into NULL.
  EXPECT_EQ(query_text(inspector(),
                       "SELECT user_id || '|' || property_id || '|' || email || first_name || last_name || "
                       "property_name || currency || timezone || '|' || roles_json || permissions_json || '|' || "
                       "last_validated_at FROM desktop_session_profile"),
            "user-2|prop-2||[][]|0");
  // The profile itself is only in the sealed column, as a bare envelope.
  EXPECT_EQ(query_text(inspector(), "SELECT substr(protected_profile, 1, 7) FROM desktop_session_profile"),
            "enc:v1:");
}

TEST_F(SessionProfileStore, AProfileThatDoesNotOpenIsAnErrorAndStaysStored) {
  // Sealed under another context: a copy from somewhere else.
  auto foreign = database::protect_session_profile(db().key, profile_of("user-1", "prop-1"), "snapshot:a:b:c");
  ASSERT_TRUE(foreign);
  // The envelope is sound and made with this store's own key, and the plain ids match the profile
  // inside. The context is the one thing that differs, so it alone must make the load fail.
  testing::exec(inspector(),
                "INSERT INTO desktop_session_profile VALUES (1, 'user-1', '', '', '', 'prop-1', '', '', '', "
                "'[]', '[]', '0', '" + *foreign + "')");

  // A profile that cannot be opened is reported as an error, not as none, so a caller can tell
  // damage from a workstation where nobody has signed in. The load does not delete the row either.
  auto loaded = load_session_profile(db());
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error(), kIntegrityFailed);
  EXPECT_EQ(query_int(inspector(), "SELECT COUNT(*) FROM desktop_session_profile"), 1);
}

TEST_F(SessionProfileStore, ASealedProfileMissingAKeyIsInvalid) {
  // Ten keys, where profile_of fills eleven values: the text that follows the permissions there
  // has no key here.
  const std::string json =
      R"({"userId":"u","email":"e","firstName":"f","lastName":"l","propertyId":"p","propertyName":"n",)"
      R"("currency":"EUR","timezone":"UTC","roles":[],"permissions":[]})";
  // Sealed with the right key and context, so the envelope opens and the failure comes from
  // reading its content. That is why the message differs from the one for a foreign context. The
  // cast is needed because the function takes bytes.
  auto envelope = crypto::encrypt_payload(
      db().key, {reinterpret_cast<const unsigned char*>(json.data()), json.size()}, "session-profile");
  ASSERT_TRUE(envelope);
  testing::exec(inspector(), "INSERT INTO desktop_session_profile VALUES (1, 'u', '', '', '', 'p', '', '', '', "
                             "'[]', '[]', '0', '" + *envelope + "')");
  auto loaded = load_session_profile(db());
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error(), "The protected local record is invalid.");
}

TEST_F(SessionProfileStore, ARowWithoutASealedProfileLoadsAsNone) {
  // The plain columns hold a user and a property, but they are no substitute for the sealed
  // profile: with NULL there, the load answers none and not an error.
  testing::exec(inspector(), "INSERT INTO desktop_session_profile VALUES (1, 'user-1', '', '', '', 'prop-1', '', "
                             "'', '', '[]', '[]', '0', NULL)");
  auto loaded = load_session_profile(db());
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_FALSE(*loaded);
}

// A snapshot is found by property, type and resource id together. Like the profile load, its load
// keeps an error apart from a miss.
class SnapshotStore : public testing::StoreTest {};

TEST_F(SnapshotStore, ASavedDataSetLoadsBackWithItsOwnCachedTime) {
  const nlohmann::json data = {{"rooms", {{{"number", "101"}, {"rate", 2.0}}}}, {"count", 1}};
  ASSERT_TRUE(save_snapshot(db(), "prop-1", "OPERATIONAL_AREA", "FRONT_DESK", data));

  auto loaded = load_snapshot(db(), "prop-1", "OPERATIONAL_AREA", "FRONT_DESK");
  ASSERT_TRUE(loaded) << loaded.error();
  ASSERT_TRUE(*loaded);
  EXPECT_EQ((*loaded)->data, data);
  // Needed beside the comparison above, because nlohmann treats 2 and 2.0 as equal: a rate that
  // had turned into an integer would still pass there.
  EXPECT_TRUE((*loaded)->data["rooms"][0]["rate"].is_number_float());
  EXPECT_EQ((*loaded)->cached_at.size(), 24u);
  // The time reported is the one in the row, so it tells when the copy was saved and not when it
  // was loaded.
  EXPECT_EQ((*loaded)->cached_at, query_text(inspector(), "SELECT cached_at FROM local_snapshots"));
}

TEST_F(SnapshotStore, MissesAreNoneAndPropertiesNeverMix) {
  ASSERT_TRUE(save_snapshot(db(), "prop-1", "POS_BOOTSTRAP", "BAR", nlohmann::json{{"menu", 1}}));
  // Each case changes exactly one part of the saved key: first the property, then the resource id,
  // then the type. A lookup that ignored any of the three would find the saved row in one of them.
  for (auto [property, type, id] : {std::tuple{"prop-2", "POS_BOOTSTRAP", "BAR"},
                                    std::tuple{"prop-1", "POS_BOOTSTRAP", "RESTAURANT"},
                                    std::tuple{"prop-1", "OPERATIONAL_AREA", "BAR"}}) {
    auto loaded = load_snapshot(db(), property, type, id);
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_FALSE(*loaded) << property << " " << type << " " << id;
  }
}

TEST_F(SnapshotStore, ASecondSaveReplacesTheCopyAndKeepsVersionZero) {
  ASSERT_TRUE(save_snapshot(db(), "prop-1", "OPERATIONAL_AREA", "INVENTORY", nlohmann::json{{"v", 1}}));
  testing::exec(inspector(), "UPDATE local_snapshots SET cached_at = '2000-01-01T00:00:00.000Z', "
                             "server_updated_at = '2000-01-01T00:00:00.000Z'");
  ASSERT_TRUE(save_snapshot(db(), "prop-1", "OPERATIONAL_AREA", "INVENTORY", nlohmann::json{{"v", 2}}));

  // The second save wrote over the row with the same key instead of adding one. The version stays
  // 0, so it does not count saves.
  EXPECT_EQ(query_int(inspector(), "SELECT COUNT(*) FROM local_snapshots"), 1);
  EXPECT_EQ(query_int(inspector(), "SELECT version FROM local_snapshots"), 0);
  EXPECT_EQ(query_int(inspector(), "SELECT cached_at = server_updated_at AND cached_at > '2000' "
                                   "FROM local_snapshots"),
            1);
  auto loaded = load_snapshot(db(), "prop-1", "OPERATIONAL_AREA", "INVENTORY");
  ASSERT_TRUE(loaded && *loaded);
  EXPECT_EQ((*loaded)->data, (nlohmann::json{{"v", 2}}));
}

TEST_F(SnapshotStore, ACopyThatDoesNotOpenIsAnErrorNotAMiss) {
  ASSERT_TRUE(save_snapshot(db(), "prop-1", "OPERATIONAL_AREA", "ASSETS", nlohmann::json{{"a", 1}}));
  ASSERT_TRUE(save_snapshot(db(), "prop-1", "OPERATIONAL_AREA", "ATTENDANCE", nlohmann::json{{"b", 2}}));

  // Another row's sealed copy: its context names another resource id.
  testing::exec(inspector(), "UPDATE local_snapshots SET payload_json = (SELECT payload_json FROM local_snapshots "
                             "WHERE resource_id = 'ASSETS') WHERE resource_id = 'ATTENDANCE'");
  // The copied envelope is intact and belongs to the same property and type. Only the resource id
  // in its context differs, and that is enough to refuse it.
  auto copied = load_snapshot(db(), "prop-1", "OPERATIONAL_AREA", "ATTENDANCE");
  ASSERT_FALSE(copied);
  EXPECT_EQ(copied.error(), kIntegrityFailed);

  // Plain JSON from before sealing.
  testing::exec(inspector(), "UPDATE local_snapshots SET payload_json = '{\"a\":1}' WHERE resource_id = 'ASSETS'");
  // Readable JSON in the column is not handed out as if it had been sealed. Its message differs
  // from kIntegrityFailed, so a value that was never sealed can be told from one that does not
  // open.
  auto plain = load_snapshot(db(), "prop-1", "OPERATIONAL_AREA", "ASSETS");
  ASSERT_FALSE(plain);
  EXPECT_EQ(plain.error(), "The protected local payload does not contain an encrypted envelope.");
}

TEST_F(SnapshotStore, DataThatCannotBeSealedIsRefusedBeforeAnythingIsWritten) {
  // The byte 0xC3 starts a two-byte character, and 0x28 cannot be its second byte.
  const nlohmann::json bad = {{"name", std::string("\xC3\x28")}};  // not UTF-8
  auto saved = save_snapshot(db(), "prop-1", "OPERATIONAL_AREA", "FRONT_DESK", bad);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "The protected local payload could not be encoded.");
  // Sealing comes before the insert, so a failed save leaves no row behind, not even an empty one.
  EXPECT_EQ(query_int(inspector(), "SELECT COUNT(*) FROM local_snapshots"), 0);
}

// A cloud reply kept as its checked text is sealed as it came (its own key
// order) and opens either way: as the same text, or as a tree like any copy.
// A row that does not open is an error on the text path too.
TEST_F(SnapshotStore, ACheckedTextCopyLoadsBackAsTheSameTextOrAsItsValue) {
  // Parsing and writing this text again would change it twice: a would come before z, and the
  // escape would become the character itself. Equal text after the load therefore shows that it
  // was not rebuilt on the way.
  auto text = common::check_json(R"({"z":[1,"\u00e9"],"a":{"b":null}})");
  ASSERT_TRUE(text);
  auto saved_at = save_snapshot_text(db(), "prop-1", "POS_BOOTSTRAP", "BAR", *text);
  ASSERT_TRUE(saved_at) << saved_at.error();

  auto checked = load_checked_snapshot(db(), "prop-1", "POS_BOOTSTRAP", "BAR");
  ASSERT_TRUE(checked) << checked.error();
  ASSERT_TRUE(*checked);
  EXPECT_EQ((*checked)->data, *text);
  EXPECT_EQ((*checked)->cached_at, *saved_at);  // the save answers the time it wrote
  auto tree = load_snapshot(db(), "prop-1", "POS_BOOTSTRAP", "BAR");
  ASSERT_TRUE(tree && *tree);
  // The tree is compared by value with a parse of the same text, so the order of the keys does not
  // matter here as it does for the checked copy.
  EXPECT_EQ((*tree)->data, nlohmann::json::parse(text->text()));
  EXPECT_EQ((*tree)->cached_at, (*checked)->cached_at);

  // Must run before the save below, which uses this same key and would turn the miss into a hit.
  auto miss = load_checked_snapshot(db(), "prop-1", "POS_BOOTSTRAP", "RESTAURANT");
  ASSERT_TRUE(miss);
  EXPECT_FALSE(*miss);

  ASSERT_TRUE(save_snapshot_text(db(), "prop-1", "POS_BOOTSTRAP", "RESTAURANT", *text));
  // Puts BAR's sealed text into RESTAURANT's row. Both hold the same JSON, so only the resource id
  // in the context can make the load fail.
  testing::exec(inspector(), "UPDATE local_snapshots SET payload_json = (SELECT payload_json FROM local_snapshots "
                             "WHERE resource_id = 'BAR') WHERE resource_id = 'RESTAURANT'");
  auto copied = load_checked_snapshot(db(), "prop-1", "POS_BOOTSTRAP", "RESTAURANT");
  ASSERT_FALSE(copied);
  EXPECT_EQ(copied.error(), kIntegrityFailed);
}

}  // namespace
}  // namespace korvane::database
