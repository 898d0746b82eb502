// print_thermal_receipt and list_thermal_printers as the page calls them,
// over the in-memory spooler: which queue is chosen, which check answers
// first, and which sentence each spooler failure becomes.
#include <gtest/gtest.h>

#include "commands/app_state.h"
#include "app/dispatcher.h"
#include "app/worker_pool.h"
#include "printer/printer_commands.h"
#include "printer/receipt_job.h"
#include "support/command_replies.h"
#include "support/memory_spooler.h"

namespace korvane::printer {
namespace {

using nlohmann::json;
using testing::call_and_wait;
using testing::rejected_with_text;

class ThermalPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    register_printer_commands(table_);
    auto spooler = std::make_unique<testing::MemorySpooler>();
    spooler_ = spooler.get();
    spooler_->queues = {"Receipt", "Bar"};
    spooler_->default_queue = "Receipt";
    state_.spooler = std::move(spooler);
  }

  shell::CommandReply print(const json& input) {
    auto reply = call_and_wait(app::Dispatcher{table_, workers_, state_}, "print_thermal_receipt",
                           json{{"input", input}}.dump());
    EXPECT_TRUE(reply);
    return reply.value_or(shell::CommandReply{});
  }

  commands::CommandTable table_;
  commands::AppState state_;
  testing::MemorySpooler* spooler_ = nullptr;
  app::WorkerPool workers_{1};
};

TEST_F(ThermalPrint, ChoosesTheNamedQueueTrimmedOrElseTheDefault) {
  struct Case {
    json input;
    std::string queue;
  };
  const Case cases[] = {
      {json{{"lines", {"A"}}}, "Receipt"},
      {json{{"printerName", nullptr}, {"lines", {"A"}}}, "Receipt"},
      {json{{"printerName", ""}, {"lines", {"A"}}}, "Receipt"},
      {json{{"printerName", " \t\u00A0"}, {"lines", {"A"}}}, "Receipt"},
      {json{{"printerName", "Bar"}, {"lines", {"A"}}}, "Bar"},
      {json{{"printerName", "  Bar  "}, {"lines", {"A"}}}, "Bar"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(print(c.input), (shell::CommandReply{true, "null"})) << c.input.dump();
    ASSERT_FALSE(spooler_->jobs().empty());
    EXPECT_EQ(spooler_->jobs().back().printer, c.queue) << c.input.dump();
    EXPECT_EQ(spooler_->jobs().back().name, "Korvane Hotel ERP receipt");
    EXPECT_EQ(spooler_->jobs().back().bytes, build_receipt_job({"A"}));
  }
}

TEST_F(ThermalPrint, ChecksRunInOrderAndNothingReachesTheSpoolerBeforeTheyPass) {
  const std::string name260(260, 'n');
  const std::string spaced260 = " " + std::string(258, 'n') + " ";
  struct Case {
    bool has_default;
    json input;
    std::string message;
  };
  const Case cases[] = {
      // The printer is chosen first: no lines and no default answers the printer.
      {false, json{{"lines", json::array()}}, "No default printer is configured."},
      {false, json{{"printerName", "   "}, {"lines", {"A"}}}, "No default printer is configured."},
      {true, json{{"printerName", name260 + "x"}, {"lines", {"A"}}}, "The selected printer name is invalid."},
      // Spaces count toward the limit before trimming.
      {true, json{{"printerName", " " + spaced260}, {"lines", {"A"}}}, "The selected printer name is invalid."},
      {true, json{{"printerName", name260 + "x"}, {"lines", json::array()}}, "The selected printer name is invalid."},
      {true, json{{"lines", json::array()}}, "The receipt must contain between 1 and 500 lines."},
      {true, json{{"lines", {std::string(501, 'x')}}}, "A receipt line is too long to print safely."},
  };
  for (const Case& c : cases) {
    if (!c.has_default) spooler_->default_queue.reset();
    EXPECT_EQ(print(c.input), rejected_with_text(c.message)) << c.input.dump().substr(0, 80);
    spooler_->default_queue = "Receipt";
  }
  EXPECT_TRUE(spooler_->attempts().empty());

  // A default queue's name is held to the same limit.
  spooler_->default_queue = std::string(261, 'd');
  EXPECT_EQ(print(json{{"lines", {"A"}}}), rejected_with_text("The selected printer name is invalid."));
  EXPECT_TRUE(spooler_->attempts().empty());

  // Exactly 260 characters pass on to the spooler (which has no such queue).
  spooler_->default_queue = "Receipt";
  EXPECT_EQ(print(json{{"printerName", name260}, {"lines", {"A"}}}),
            rejected_with_text("The print service could not open the selected receipt printer."));
  EXPECT_EQ(print(json{{"printerName", spaced260}, {"lines", {"A"}}}),
            rejected_with_text("The print service could not open the selected receipt printer."));
}

TEST_F(ThermalPrint, EachFailedSpoolerStepHasItsSentence) {
  const std::pair<platform::RawJobStep, std::string> steps[] = {
      {platform::RawJobStep::Open, "The print service could not open the selected receipt printer."},
      {platform::RawJobStep::CreateJob, "The print service could not start the receipt print job."},
      {platform::RawJobStep::StartDocument, "The print service could not start the receipt page."},
      {platform::RawJobStep::Write, "The print service did not send the complete receipt to the printer."},
  };
  for (const auto& [step, message] : steps) {
    spooler_->fail_job_at = step;
    EXPECT_EQ(print(json{{"lines", {"A"}}}), rejected_with_text(message));
  }
  EXPECT_TRUE(spooler_->jobs().empty());
}

TEST_F(ThermalPrint, ListAnswersThePrinterListRecord) {
  auto reply = call_and_wait(app::Dispatcher{table_, workers_, state_}, "list_thermal_printers", "{}");
  ASSERT_TRUE(reply);
  EXPECT_EQ(*reply, (shell::CommandReply{true, R"({"supported":true,"defaultPrinter":"Receipt","printers":["Bar","Receipt"]})"}));
  spooler_->fail_listing = true;
  EXPECT_EQ(call_and_wait(app::Dispatcher{table_, workers_, state_}, "list_thermal_printers", "{}"),
            rejected_with_text("The print service could not list the installed printers."));
  // A print to the default that cannot find the default says why, not that
  // none is configured; a named queue does not need the list.
  EXPECT_EQ(print(json{{"lines", {"A"}}}), rejected_with_text("The print service could not list the installed printers."));
  EXPECT_EQ(print(json{{"printerName", "Bar"}, {"lines", {"A"}}}), (shell::CommandReply{true, "null"}));
}

TEST_F(ThermalPrint, WithoutASpoolerNothingIsListedAndNoQueueOpens) {
  state_.spooler.reset();
  EXPECT_EQ(call_and_wait(app::Dispatcher{table_, workers_, state_}, "list_thermal_printers", "{}"),
            rejected_with_text("The print service could not list the installed printers."));
  EXPECT_EQ(print(json{{"lines", {"A"}}}), rejected_with_text("The print service could not list the installed printers."));
  EXPECT_EQ(print(json{{"printerName", "Bar"}, {"lines", {"A"}}}),
            rejected_with_text("The print service could not open the selected receipt printer."));
}

}  // namespace
}  // namespace korvane::printer
