// The dispatcher's routing: which names are commands, which commands run in
// the dispatch call and which on the worker pool, and what reaches the page.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/dispatcher.h"
#include "app/desktop_commands.h"
#include "support/command_replies.h"
#include "unit/command_interface_rows.h"

namespace korvane::app {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using testing::Gate;
using testing::interface_rows;
using testing::ReplyRecorder;

// Compares the command table with a second list of expectations row by row, so the order counts as
// well as the contents. Adding, removing or moving a command means changing both.
TEST(CommandSignatures, TheInterfaceHasEveryCommandWithItsModeArgumentsStoreAndErrorForm) {
  const auto signatures = commands::command_signatures();
  // Fatal, as the loop reads both lists with the same index.
  ASSERT_EQ(signatures.size(), interface_rows().size());
  for (std::size_t i = 0; i < signatures.size(); ++i) {
    const auto& row = interface_rows()[i];
    const commands::CommandSignature& signature = signatures[i];
    EXPECT_EQ(signature.name, row.name);
    EXPECT_EQ(signature.mode, row.mode) << row.name;
    EXPECT_EQ(signature.uses_store, row.store) << row.name;
    EXPECT_EQ(signature.error_form, row.error_form) << row.name;
    ASSERT_EQ(signature.arguments.size(), row.keys.size()) << row.name;
    for (std::size_t k = 0; k < row.keys.size(); ++k) EXPECT_EQ(signature.arguments[k].key, row.keys[k]) << row.name;
    EXPECT_EQ(commands::find_command_signature(row.name), &signature);
    // Every asynchronous command starts with the cloud address, except the
    // two printing ones (they wait on the print server, not the cloud), the
    // outbox ones (a long outbox is read and written off the window's
    // thread) and unlock (it waits on the keyring and Argon2); no synchronous
    // one takes it.
    const bool takes_api = !signature.arguments.empty() && signature.arguments.front().key == "apiBaseUrl";
    // Exempts asynchronous commands that do not take the cloud address. A new one of that kind has
    // to be added here, or the comparison below fails for it. Listing a synchronous command has no
    // effect, since those are expected to have no apiBaseUrl anyway.
    const bool off_cloud = row.name == "list_thermal_printers" || row.name == "print_thermal_receipt" ||
                           row.name == "get_desktop_outbox" || row.name == "retry_desktop_operation" ||
                           row.name == "discard_desktop_operation" || row.name == "unlock_desktop";
    EXPECT_EQ(takes_api, signature.mode == commands::CommandMode::Async && !off_cloud) << row.name;
  }
}

// Registration refuses a name outside the interface, a name in the wrong case, an empty body and a
// second body for the same name. The attempt with the empty body must not use up the name, because
// the valid registration after it has to succeed.
TEST(CommandTableRegistration, OnlyNamesOfTheInterfaceAndEachOnce) {
  commands::CommandTable table;
  auto body = [](const commands::CommandInput&) -> commands::CommandResult { return ordered_json(nullptr); };
  EXPECT_FALSE(commands::register_command(table, "get_desktop_statuses", body));
  EXPECT_FALSE(commands::register_command(table, "Get_desktop_status", body));
  EXPECT_FALSE(commands::register_command(table, "get_desktop_status", commands::CommandBody{}));
  EXPECT_TRUE(commands::register_command(table, "get_desktop_status", body));
  EXPECT_FALSE(commands::register_command(table, "get_desktop_status", body));
  EXPECT_NE(commands::find_command(table, "get_desktop_status"), nullptr);
  EXPECT_EQ(commands::find_command(table, "get_desktop_outbox"), nullptr);  // same length, not registered
}

TEST(DesktopTable, EveryAreaRegistersItsBuiltCommandsAndTheRestAreNotFound) {
  const commands::CommandTable table = desktop_command_table();
  for (std::string_view built :
       {"get_desktop_status", "get_desktop_outbox", "retry_desktop_operation", "discard_desktop_operation",
        "login_desktop", "restore_desktop_session", "unlock_desktop", "logout_desktop", "check_cloud_health",
        "sync_desktop_outbox"}) {
    EXPECT_NE(commands::find_command(table, built), nullptr) << built;
  }
  // Each area's registration adds only its own commands: the table is the
  // sum of the areas, none registering another's name.
  std::size_t registered = 0;
  // Runs each area against an empty table of its own. If two areas claimed one name, the shared
  // table would refuse the second and hold fewer entries than the areas add up to: areas of 3 and
  // 4 commands with one name in common give 7 here but 6 there.
  for (const AreaRegistration registration : area_registrations()) {
    commands::CommandTable alone;
    registration(alone);
    for (const auto& bucket : alone.by_length) registered += bucket.size();
  }
  std::size_t in_table = 0;
  for (const auto& bucket : table.by_length) in_table += bucket.size();
  EXPECT_EQ(registered, in_table);
  // Left without a database: the "not found" answer must not depend on the store.
  commands::AppState state;
  WorkerPool workers(1);
  // Covers the interface names that have no body in this table yet. They get the same answer as an
  // unknown name, even though their signature exists.
  for (const auto& row : interface_rows()) {
    if (commands::find_command(table, row.name) != nullptr) continue;
    ReplyRecorder recorder;
    // The replies are read right after the call without waiting, so this answer has to be given
    // inside the call.
    serve_command(Dispatcher{table, workers, state}, std::string(row.name), std::string(row.valid_args),
                  recorder.sink());
    EXPECT_EQ(recorder.replies(), (std::vector<shell::CommandReply>{
                                      testing::rejected_with_text("Command " + std::string(row.name) + " not found")}));
  }
}

// A table with a test body for every command of the interface; each body
// answers its own name and counts its runs.
class Dispatch : public ::testing::Test {
 protected:
  // Each body takes its own copy of the command name, so the answer shows which body ran. The
  // bodies also write to the fixture through this, which ties them to its lifetime.
  void SetUp() override {
    // An existing object is enough to get commands that use the store past the store check.
    state_.database = std::make_unique<database::Database>();  // never touched by the test bodies
    for (const auto& row : interface_rows()) {
      ASSERT_TRUE(commands::register_command(table_, row.name, [this, name = std::string(row.name)](const commands::CommandInput& input) {
        runs_.fetch_add(1);
        last_thread_ = std::this_thread::get_id();
        saw_store_ = input.database != nullptr;
        return commands::CommandResult(ordered_json{{"command", name}});
      }));
    }
  }

  Dispatcher dispatcher() { return Dispatcher{table_, workers_, state_}; }

  // Sends a call through the shell's entry and waits for its one answer.
  shell::CommandReply serve(std::string command, std::string args = "{}") {
    // Goes through serve_command, which also answers unknown names, so one reply is due for any
    // input. Waiting for it makes the helper usable for synchronous and asynchronous commands
    // alike.
    ReplyRecorder recorder;
    serve_command(dispatcher(), std::move(command), std::move(args), recorder.sink());
    EXPECT_TRUE(recorder.wait_for(1));
    auto replies = recorder.replies();
    // wait_for has already recorded a failure if nothing came; the default reply avoids calling
    // front() on an empty list.
    return replies.empty() ? shell::CommandReply{} : replies.front();
  }

  commands::CommandTable table_;
  commands::AppState state_;
  // Atomic because the bodies may run on worker threads while the test reads the count from its
  // own.
  std::atomic<int> runs_{0};
  // Not atomic, like saw_store_ below. The tests make one call at a time and read these after its
  // reply, which is sent once the body has returned.
  std::thread::id last_thread_;
  bool saw_store_ = false;
  WorkerPool workers_{4};  // last: drained and joined before the rest goes
};

// Sends the row's valid arguments, because decoding comes before the body and a rejected call
// would not reach it. The final count shows that no body ran twice.
TEST_F(Dispatch, EveryCommandNameReachesItsOwnBody) {
  for (const auto& row : interface_rows()) {
    const auto reply = serve(std::string(row.name), std::string(row.valid_args));
    EXPECT_EQ(reply, (shell::CommandReply{true, ordered_json{{"command", row.name}}.dump()})) << row.name;
  }
  EXPECT_EQ(runs_.load(), static_cast<int>(interface_rows().size()));
}

TEST(CarriedJson, CheckedTextReachesThePageByteForByte) {
  // Key order, spacing and number spelling of the cloud's reply survive: the
  // text is not parsed into a tree and written again.
  const std::string cloud_text = R"({"z":1, "a":[2.50,{"b":null}]})";
  // Written back from a parsed tree, 2.50 would become 2.5 and the space before "a" would be lost;
  // the comparison at the end catches either change.
  commands::CommandTable table;
  ASSERT_TRUE(commands::register_command(table, "get_desktop_status",
                               [&](const commands::CommandInput&) -> commands::CommandResult {
                                 return commands::carried_reply(common::check_json(cloud_text).value());
                               }));
  commands::AppState state;
  state.database = std::make_unique<database::Database>();
  WorkerPool workers(1);
  ReplyRecorder recorder;
  serve_command(Dispatcher{table, workers, state}, "get_desktop_status", "{}", recorder.sink());
  // get_desktop_status is synchronous, so its reply is already recorded when serve_command
  // returns.
  EXPECT_EQ(recorder.replies(), (std::vector<shell::CommandReply>{{true, cloud_text}}));
}

TEST_F(Dispatch, NearMissesAreNotFoundAndRunNothing) {
  // The entry with the embedded zero byte needs the explicit length 19, which is the 18 characters
  // of the name plus the zero. Without it the string would end at the zero and be the valid name.
  std::vector<std::string> names = {
      "",
      "Get_desktop_status",
      "get_desktop_status ",
      " get_desktop_status",
      "GET_DESKTOP_STATUS",
      "get_desktop_statu",
      "get_desktop_statuss",
      "get-desktop-status",
      "login_deskto",                        // 12 bytes
      "create_communication_conversations",  // 34 bytes
      std::string("get_desktop_status\0", 19),
      "plugin:app|name",
  };
  // Every name with one byte changed, cut short, or extended.
  for (const auto& row : interface_rows()) {
    // Three variants per command: the last byte replaced, the last byte dropped and one byte
    // added. The replacement is 'x', or 'y' where the name already ends in 'x', so the result
    // always differs from the original.
    std::string changed(row.name);
    changed.back() = changed.back() == 'x' ? 'y' : 'x';
    names.push_back(changed);
    names.emplace_back(row.name.substr(0, row.name.size() - 1));
    names.push_back(std::string(row.name) + "_");
  }
  // The answer must quote the name exactly as it was sent, including spaces and the zero byte.
  for (const auto& name : names) {
    EXPECT_EQ(serve(name), testing::rejected_with_text("Command " + name + " not found")) << name;
  }
  // Every real command has a counting body in this fixture, so a near miss that was matched to any
  // of them would show up here.
  EXPECT_EQ(runs_.load(), 0);
}

// When invoke_handler returns false, the answer is still owed by the caller. It must therefore
// leave both the call and the sink as they were, neither moved from nor used.
TEST_F(Dispatch, ANameOutsideTheTableIsLeftToTheCallerUntouched) {
  bool called = false;
  shell::ReplySink reply = [&](shell::CommandReply) { called = true; };
  CommandCall call{"get_desktop_state", commands::CallPayload(std::string("{}"))};
  EXPECT_FALSE(invoke_handler(dispatcher(), call, reply));
  EXPECT_FALSE(called);
  // The sink must still hold its target, so that the caller can answer through it.
  EXPECT_TRUE(static_cast<bool>(reply));
  EXPECT_EQ(call.command, "get_desktop_state");
}

// call_sync returns a reply only if exactly one arrived before the dispatch call returned. The
// thread check adds that the body itself ran on the calling thread, not on a worker the call
// waited for.
TEST_F(Dispatch, SynchronousCommandsAnswerInsideTheCallOnTheCallingThread) {
  for (const auto& row : interface_rows()) {
    if (row.mode != commands::CommandMode::Sync) continue;
    auto reply = testing::call_sync(dispatcher(), std::string(row.name), std::string(row.valid_args));
    ASSERT_TRUE(reply) << row.name << " did not answer exactly once before returning";
    EXPECT_TRUE(reply->ok);
    EXPECT_EQ(last_thread_, std::this_thread::get_id()) << row.name;
    EXPECT_EQ(saw_store_, row.store) << row.name;
  }
}

// serve() waits for the reply, so last_thread_ and saw_store_ belong to the call just made. The
// body must have run on another thread, and must have received the database only if its row asks
// for the store.
TEST_F(Dispatch, AsynchronousCommandsRunOnWorkersWithTheirStore) {
  for (const auto& row : interface_rows()) {
    if (row.mode != commands::CommandMode::Async) continue;
    EXPECT_TRUE(serve(std::string(row.name), std::string(row.valid_args)).ok) << row.name;
    EXPECT_NE(last_thread_, std::this_thread::get_id()) << row.name;
    EXPECT_EQ(saw_store_, row.store) << row.name;
  }
}

// Bodies registered per test on a table of their own.
class DispatchWith : public ::testing::Test {
 protected:
  // A failed ASSERT leaves only this helper, not the test that called it: the failure is recorded
  // and the test carries on without the body.
  void add(std::string_view name, commands::CommandBody body) { ASSERT_TRUE(commands::register_command(table_, name, std::move(body))); }
  Dispatcher dispatcher() { return Dispatcher{table_, workers_, state_}; }

  // Calls the handler directly and returns whether the name was taken as a command. It does not
  // wait for an answer. The sink and the call are locals that end here while an asynchronous body
  // may still be pending, so the handler has to take over what the task needs.
  bool invoke(std::string name, std::string args, ReplyRecorder& recorder) {
    shell::ReplySink sink = recorder.sink();
    CommandCall call{std::move(name), commands::CallPayload(std::move(args))};
    return invoke_handler(dispatcher(), call, sink);
  }

  commands::CommandTable table_;
  commands::AppState state_;
  WorkerPool workers_{4};
};

// The gate holds the body back until the test has seen the dispatch call return without a reply.
// It may be opened only after that count is checked, or the body could answer first.
TEST_F(DispatchWith, AnAsynchronousCommandAnswersAfterTheDispatchCallReturned) {
  state_.database = std::make_unique<database::Database>();
  Gate gate;
  add("load_communication_staff", [&](const commands::CommandInput&) -> commands::CommandResult {
    // If the gate is not passed, the body answers with an error, so the comparison at the end
    // fails with a readable reply.
    if (!gate.pass()) return std::unexpected(auth::auth_error("TEST_GATE", "The gate never opened."));
    return ordered_json::array({"ana", "rui"});
  });
  ReplyRecorder recorder;
  EXPECT_TRUE(invoke("load_communication_staff", R"({"apiBaseUrl":"https://c.test/api/v1"})", recorder));
  EXPECT_EQ(recorder.count(), 0u);  // the body is still waiting at the gate
  gate.open();
  ASSERT_TRUE(recorder.wait_for(1));
  EXPECT_EQ(recorder.replies(), (std::vector<shell::CommandReply>{{true, R"(["ana","rui"])"}}));
}

TEST_F(DispatchWith, ManyAsynchronousCommandsRunAtOnce) {
  state_.database = std::make_unique<database::Database>();
  // Each body waits until all of them have started: only possible when they
  // run side by side.
  const int calls = static_cast<int>(workers_.thread_count());
  // These locals are shared with the bodies by reference. Waiting for all replies at the end of
  // the test keeps them alive for as long as a body can use them.
  std::mutex mutex;
  std::condition_variable changed;
  int started = 0;
  add("load_production_orders", [&](const commands::CommandInput& input) -> commands::CommandResult {
    std::unique_lock lock(mutex);
    ++started;
    changed.notify_all();
    // The wait releases the mutex, which lets the other bodies enter and raise started. If the
    // commands ran one after another, the first would stay alone with started at 1 and give up
    // after 60 seconds with an error reply.
    if (!changed.wait_for(lock, std::chrono::seconds(60), [&] { return started == calls; })) {
      return std::unexpected(auth::auth_error("TEST_SERIAL", "The commands ran one after another."));
    }
    return ordered_json(input.arguments.text("outlet"));
  });
  ReplyRecorder recorder;
  for (int i = 0; i < calls; ++i) {
    EXPECT_TRUE(invoke(
        "load_production_orders",
        R"({"apiBaseUrl":"https://c.test/api/v1","outlet":")" + std::string(i % 2 ? "BAR" : "RESTAURANT") + "\"}",
        recorder));
  }
  ASSERT_TRUE(recorder.wait_for(calls));
  for (const auto& reply : recorder.replies()) EXPECT_TRUE(reply.ok) << reply.json;
}

// Arguments of an asynchronous command are decoded in the worker task. A bad one is therefore
// reported later through the sink, while invoke_handler still returns true.
TEST_F(DispatchWith, AnAsynchronousArgumentFailureComesFromTheTask) {
  state_.database = std::make_unique<database::Database>();
  WorkerPool single(1, 1);  // cannot grow: the call stays queued behind the gate
  Gate gate;
  std::atomic<int> runs{0};
  add("load_pos_bootstrap", [&](const commands::CommandInput&) -> commands::CommandResult {
    runs.fetch_add(1);
    return ordered_json(nullptr);
  });
  // Must be submitted before the call, so that the only worker is taken and the call's task waits
  // in the queue.
  single.submit([&] { (void)gate.pass(); });  // keeps the only worker busy

  ReplyRecorder recorder;
  shell::ReplySink sink = recorder.sink();
  CommandCall call{"load_pos_bootstrap",
                   commands::CallPayload(std::string(R"({"apiBaseUrl":"https://c.test/api/v1","outlet":"restaurant"})"))};
  EXPECT_TRUE(invoke_handler(Dispatcher{table_, single, state_}, call, sink));
  // If the arguments were decoded on the calling thread, the rejection of "restaurant" would
  // already be recorded here.
  EXPECT_EQ(recorder.count(), 0u);
  gate.open();
  ASSERT_TRUE(recorder.wait_for(1));
  EXPECT_EQ(recorder.replies().front(),
            testing::rejected_with_text("invalid args `outlet` for command `load_pos_bootstrap`: unknown variant "
                                        "`restaurant`, expected one of `RESTAURANT`, `BAR`"));
  // The rejected call must not reach the body.
  EXPECT_EQ(runs.load(), 0);
}

// An error given as a code and message is written as a JSON object, and one given as plain text as
// a JSON string. A null result is a success whose text is "null", not an empty reply.
TEST_F(DispatchWith, RepliesTakeTheFormOfTheirCommand) {
  state_.database = std::make_unique<database::Database>();
  add("get_desktop_outbox", [](const commands::CommandInput&) -> commands::CommandResult {
    return std::unexpected(auth::local_error("The pending operations could not be read."));
  });
  add("get_desktop_status", [](const commands::CommandInput&) -> commands::CommandResult {
    return std::unexpected(std::string("The desktop identity is unavailable."));
  });
  add("print_thermal_receipt", [](const commands::CommandInput&) -> commands::CommandResult { return ordered_json(nullptr); });

  EXPECT_EQ(testing::call_and_wait(dispatcher(), "get_desktop_outbox", "{}"),
            (shell::CommandReply{
                false, R"({"code":"DESKTOP_LOCAL_ERROR","message":"The pending operations could not be read."})"}));
  EXPECT_EQ(testing::call_sync(dispatcher(), "get_desktop_status", "{}"),
            testing::rejected_with_text("The desktop identity is unavailable."));
  EXPECT_EQ(testing::call_and_wait(dispatcher(), "print_thermal_receipt", R"({"input":{"lines":["x"]}})"),
            (shell::CommandReply{true, "null"}));
}

// In UTF-8 the byte E9 opens a three-byte sequence, but the string ends right after it, so the
// value cannot be written as JSON. The body itself succeeds; the failure arises while its result
// is turned into text, and must still end in a rejection.
TEST_F(DispatchWith, AValueThatCannotBeWrittenBecomesTheWritersBareText) {
  add("list_thermal_printers", [](const commands::CommandInput&) -> commands::CommandResult {
    return ordered_json{{"printers", ordered_json::array({std::string("Caf\xE9"), "Bar"})}};
  });
  auto reply = testing::call_and_wait(dispatcher(), "list_thermal_printers", "{}");
  ASSERT_TRUE(reply);
  EXPECT_FALSE(reply->ok);
  // The rejection has to be valid JSON itself, so the offending byte may not be copied into it as
  // it is.
  const auto text = testing::parsed(*reply);
  ASSERT_TRUE(text.is_string()) << reply->json;
  // Looks for one word only, because the rest of the sentence is the JSON library's own wording.
  EXPECT_NE(text.get<std::string>().find("UTF-8"), std::string::npos) << reply->json;
}

// An exception that left a worker thread's function would end the whole process, so it has to be
// caught around the body. The page gets a fixed sentence in place of "boom", shaped by the
// command's error form: an object with a code for the outbox commands, bare text for the printer
// list.
TEST_F(DispatchWith, AThrowingBodyStillAnswersOnceInItsForm) {
  state_.database = std::make_unique<database::Database>();
  auto thrower = [](const commands::CommandInput&) -> commands::CommandResult { throw std::runtime_error("boom"); };
  add("get_desktop_outbox", thrower);
  add("list_thermal_printers", thrower);
  add("sync_desktop_outbox", thrower);

  EXPECT_EQ(testing::call_and_wait(dispatcher(), "get_desktop_outbox", "{}"),
            (shell::CommandReply{
                false, R"({"code":"DESKTOP_LOCAL_ERROR","message":"The desktop command failed unexpectedly."})"}));
  EXPECT_EQ(testing::call_and_wait(dispatcher(), "list_thermal_printers", "{}"),
            testing::rejected_with_text("The desktop command failed unexpectedly."));

  // Uses the handler directly instead of the waiting helper, with a command that also has an
  // argument to decode before the body throws.
  ReplyRecorder recorder;
  EXPECT_TRUE(invoke("sync_desktop_outbox", R"({"apiBaseUrl":"https://c.test/api/v1"})", recorder));
  ASSERT_TRUE(recorder.wait_for(1));
  EXPECT_EQ(recorder.replies().front().json,
            R"({"code":"DESKTOP_LOCAL_ERROR","message":"The desktop command failed unexpectedly."})");
}

// This fixture starts with a null database, and the test leaves it so. The first call fails on
// both counts, arguments and store, and the reply shows that the arguments are checked first.
TEST_F(DispatchWith, WithoutARegisteredStoreStoreCommandsAreRejectedAfterTheirArguments) {
  std::atomic<int> runs{0};
  // Shared by both commands, so runs counts calls to either.
  auto body = [&](const commands::CommandInput&) -> commands::CommandResult {
    runs.fetch_add(1);
    return ordered_json::array();
  };
  add("retry_desktop_operation", body);
  add("list_thermal_printers", body);

  // Arguments come first ...
  EXPECT_EQ(testing::call_and_wait(dispatcher(), "retry_desktop_operation", "{}"),
            testing::rejected_with_text("invalid args `operationId` for command `retry_desktop_operation`: command "
                                        "retry_desktop_operation missing required key operationId"));
  // ... then the store.
  EXPECT_EQ(testing::call_and_wait(dispatcher(), "retry_desktop_operation", R"({"operationId":"op-1"})"),
            testing::rejected_with_text("state not managed for field `database` on command "
                                        "`retry_desktop_operation`. You must call `.manage()` before using this "
                                        "command"));
  // Checked before the last call, because that one does run the body and would raise the count to
  // 1.
  EXPECT_EQ(runs.load(), 0);
  // A command without the store does not need one.
  EXPECT_EQ(testing::call_and_wait(dispatcher(), "list_thermal_printers", "{}"), (shell::CommandReply{true, "[]"}));
}

}  // namespace
}  // namespace korvane::app
