// A print server that accepts connections and never answers, as a dead or
// overloaded print server on the hotel's network does: every spooler call
// gives up within its budget with the page's own sentence for that step, and
// the commands wait on the worker pool, so other calls are answered meanwhile.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "commands/app_state.h"
#include "app/dispatcher.h"
#include "app/worker_pool.h"
#include "platform/linux/cups_print_spooler.h"
#include "printer/printer_commands.h"
#include "support/byte_listener.h"
#include "support/command_replies.h"

namespace korvane::printer {
namespace {

using nlohmann::json;
using testing::rejected_with_text;

// Far above the few seconds a call may wait, far below the minutes libcups's
// own connections waited: this catches a call that escapes its budget, it
// does not measure speed.
constexpr auto kEscapedTheBudget = std::chrono::seconds(30);

class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;
  ~ScopedVariable() {
    if (saved_) {
      ::setenv(name_, saved_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

class HungPrintServer : public ::testing::Test {
 protected:
  void SetUp() override {
    register_printer_commands(table_);
    state_.spooler = std::make_unique<platform::CupsPrintSpooler>();
  }

  // Dispatches the call and answers its recorder; the dispatch itself must
  // return at once whatever the server does.
  std::shared_ptr<testing::ReplyRecorder> start(const std::string& command, const json& args) {
    return start_on(workers_, command, args);
  }
  std::shared_ptr<testing::ReplyRecorder> start_on(app::WorkerPool& workers, const std::string& command,
                                                   const json& args) {
    auto recorder = std::make_shared<testing::ReplyRecorder>();
    app::CommandCall call{command, commands::CallPayload(args.dump())};
    shell::ReplySink sink = [recorder](shell::CommandReply reply) { recorder->sink()(std::move(reply)); };
    EXPECT_TRUE(app::invoke_handler(app::Dispatcher{table_, workers, state_}, call, sink)) << command;
    return recorder;
  }

  static std::optional<shell::CommandReply> answer(testing::ReplyRecorder& recorder) {
    const auto until = std::chrono::steady_clock::now() + kEscapedTheBudget;
    while (recorder.count() == 0 && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (recorder.count() == 0) return std::nullopt;
    return recorder.replies().front();
  }

  // Never answers: it reads whatever arrives and keeps it.
  testing::ByteListener server_;
  ScopedVariable cups_server_{"CUPS_SERVER", "127.0.0.1:" + std::to_string(server_.port())};
  ScopedVariable lpdest_{"LPDEST", std::nullopt};
  ScopedVariable printer_{"PRINTER", std::nullopt};
  commands::CommandTable table_;
  commands::AppState state_;
  app::WorkerPool workers_{2};
};

TEST_F(HungPrintServer, EachCallGivesUpWithinItsBudgetWithTheRightSentence) {
  struct Case {
    std::string command;
    json args;
    std::string sentence;
  };
  const Case cases[] = {
      {"list_thermal_printers", json::object(), "The print service could not list the installed printers."},
      {"print_thermal_receipt", json{{"input", {{"printerName", "Receipt"}, {"lines", {"A"}}}}},
       "The print service could not open the selected receipt printer."},
      // Not "no default printer": the default could not be asked for.
      {"print_thermal_receipt", json{{"input", {{"lines", {"A"}}}}},
       "The print service could not list the installed printers."},
  };
  for (const Case& c : cases) {
    auto recorder = start(c.command, c.args);
    EXPECT_EQ(answer(*recorder), rejected_with_text(c.sentence)) << c.args.dump();
  }
}

TEST_F(HungPrintServer, WhileAPrintWaitsOtherCallsAreAnswered) {
  auto waiting = start("print_thermal_receipt", json{{"input", {{"printerName", "Receipt"}, {"lines", {"A"}}}}});
  // The dispatch returned with the print still waiting on the server.
  EXPECT_EQ(waiting->count(), 0u);

  // A call that needs no server is answered while the print still waits.
  auto refused = start("print_thermal_receipt", json{{"input", {{"printerName", "Receipt"}, {"lines", json::array()}}}});
  EXPECT_EQ(answer(*refused), rejected_with_text("The receipt must contain between 1 and 500 lines."));
  EXPECT_EQ(waiting->count(), 0u);

  EXPECT_EQ(answer(*waiting), rejected_with_text("The print service could not open the selected receipt printer."));
}

TEST_F(HungPrintServer, ManyPrintsStuckOnTheServerNeverHoldAnotherCommand) {
  // Fewer workers than prints: printing taking every worker would hold the rest.
  app::WorkerPool workers(2, 4);
  ASSERT_TRUE(commands::register_command(table_, "check_cloud_health",
                                    [](const commands::CommandInput&) -> commands::CommandResult {
                                      return nlohmann::ordered_json("answered");
                                    }));
  std::vector<std::shared_ptr<testing::ReplyRecorder>> prints;
  for (int i = 0; i < 8; ++i) {
    prints.push_back(
        start_on(workers, "print_thermal_receipt", json{{"input", {{"printerName", "Receipt"}, {"lines", {"A"}}}}}));
  }
  auto other = start_on(workers, "check_cloud_health", json{{"apiBaseUrl", "https://c.test/api/v1"}});
  EXPECT_EQ(answer(*other), (shell::CommandReply{true, R"("answered")"}));
  // Answered while every print still waits on the server.
  for (const auto& print : prints) EXPECT_EQ(print->count(), 0u);

  // The prints still waiting for their turn answer at once; the two talking
  // to the server end with their budget.
  (void)workers.close(std::chrono::steady_clock::now());
  for (const auto& print : prints) EXPECT_TRUE(answer(*print));
}

}  // namespace
}  // namespace korvane::printer
