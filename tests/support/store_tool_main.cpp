// A stand-in for the point-of-sale screen, for the end-to-end tests: it opens
// the app's store the way start-up does (the real Secret Service holds the
// data key) and queues one restaurant order for the signed-in user, exactly
// as an order taken offline is queued. It may run while the app has the same
// store open.
//
//   korvane-test-store-tool enqueue-pos-order STORE CLIENT_REFERENCE
//       prints the operation id of the queued row
//
// Exit status 0 on success; 1 with the failure on standard error; 2 for a
// wrong command line.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/uuid.h"
#include "database/open_database.h"
#include "database/outbox_queue.h"
#include "database/session_profile_store.h"
#include "platform/linux/secret_service_vault.h"

namespace {

[[noreturn]] void finish(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "korvane-test-store-tool: %s\n", message.c_str());
  finish(1);
}

// The outbox payload of a queued order: {"order": ..., "outlet": ...}, the
// order with every key written and its keys in ascending order.
nlohmann::json queued_order(std::string_view client_reference) {
  nlohmann::json item = {{"menuItemId", "espresso"}, {"notes", nullptr}, {"quantity", 2.0}};
  nlohmann::json order = {{"action", "SEND"},
                          {"clientReference", client_reference},
                          {"covers", 2},
                          {"customerName", nullptr},
                          {"items", nlohmann::json::array({item})},
                          {"notes", nullptr},
                          {"orderType", "DINE_IN"},
                          {"stayId", nullptr},
                          {"tableId", "T4"}};
  return {{"order", order}, {"outlet", "RESTAURANT"}};
}

void enqueue_pos_order(const char* store_path, std::string_view client_reference) {
  korvane::platform::SecretServiceVault vault;
  auto database = korvane::database::open_database(store_path, vault);
  if (!database) fail(database.error());

  auto profile = korvane::database::load_session_profile(**database);
  if (!profile) fail(profile.error());
  if (!profile->has_value()) fail("no one is signed in on this store");

  auto operation_id = korvane::common::new_uuid_v4();
  if (!operation_id) fail("no operation id could be made");
  const nlohmann::json payload = queued_order(client_reference);
  const korvane::database::NewOutboxOperation operation{
      *operation_id, (*profile)->property_id, (*profile)->user_id, "POS_ORDER", client_reference,
      "POS_ORDER_CREATE", payload};
  if (auto queued = korvane::database::enqueue_operation(**database, operation); !queued) fail(queued.error());
  std::printf("%s\n", operation_id->c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "enqueue-pos-order" && argc == 4) {
    enqueue_pos_order(argv[2], argv[3]);
    finish(0);
  }
  std::fprintf(stderr, "usage: %s enqueue-pos-order STORE CLIENT_REFERENCE\n", argc > 0 ? argv[0] : "tool");
  return 2;
}
