// Receipts printed through a private CUPS scheduler to a raw queue whose
// device is a loopback socket: the bytes that reach the "printer" are
// compared exactly, and every spooler failure is met for real.
#include <gtest/gtest.h>

#include <cstdlib>
#include <expected>
#include <map>

#include "commands/app_state.h"
#include "app/dispatcher.h"
#include "app/worker_pool.h"
#include "platform/linux/cups_connection.h"
#include "platform/linux/cups_print_spooler.h"
#include "platform/linux/cups_raw_job.h"
#include "printer/printer_commands.h"
#include "printer/receipt_job.h"
#include "support/byte_listener.h"
#include "support/command_replies.h"
#include "support/private_cupsd.h"

namespace korvane::printer {
namespace {

using nlohmann::json;
using testing::rejected_with_text;
using namespace std::string_literals;

// The whole reply to a successful print: the success flag with a JSON null body. Tests compare
// both parts at once, so a print that succeeds with any other body fails too.
const shell::CommandReply kPrinted{true, "null"};

// Drives the real commands against a private scheduler. A test adds queues whose devices are its
// own listeners, calls print() or list(), which go through call() to the dispatcher and the
// worker, and then reads from the listener what the queue sent. The listeners are locals of the
// test body, so they are gone before the scheduler, a fixture member, is torn down.
class CupsPrint : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test meets a scheduler that did
  // not start.
  void SetUp() override {
    ASSERT_TRUE(cupsd_.running()) << cupsd_.start_problem();
    register_printer_commands(table_);
    state_.spooler = std::make_unique<platform::CupsPrintSpooler>();
  }

  // The assertion returns from this helper only: after a failure here the test body carries on,
  // with the failure recorded.
  void add_queue(const std::string& name, const testing::ByteListener& device) {
    ASSERT_TRUE(cupsd_.add_raw_queue(name, device.device_uri())) << cupsd_.error_log();
  }

  // Both commands run as tasks on the fixture's own worker pool, whose
  // threads start with the test (libcups reads HOME once per thread).
  shell::CommandReply call(const std::string& command, const json& args) {
    // Waits for the reply. If none comes, the failure is recorded and a default reply is returned,
    // so the caller's comparison still has a value to work on.
    auto reply = testing::call_and_wait(app::Dispatcher{table_, workers_, state_}, command, args.dump());
    EXPECT_TRUE(reply) << command;
    return reply.value_or(shell::CommandReply{});
  }
  shell::CommandReply print(const json& input) { return call("print_thermal_receipt", json{{"input", input}}); }
  shell::CommandReply list() { return call("list_thermal_printers", json::object()); }

  // Wraps the lines in the fixed start and end of a receipt. The caller writes the CR LF after
  // each line itself, so an empty receipt line is passed as a bare "\r\n".
  static std::string job_bytes(const std::string& printed_lines) {
    return std::string(RECEIPT_PREAMBLE) + printed_lines + std::string(RECEIPT_TRAILER);
  }

  // Declared before the worker pool, so the scheduler and its environment are set up before the
  // worker thread can read them, and outlive that thread.
  testing::PrivateCupsd cupsd_;
  commands::CommandTable table_;
  commands::AppState state_;
  // Declared last and so destroyed first, while the command table and the state that its tasks use
  // still exist.
  app::WorkerPool workers_{1};
};

TEST_F(CupsPrint, TheLineAArrivesAsExactlyItsNineteenBytes) {
  testing::ByteListener device;
  add_queue("Receipt", device);
  ASSERT_TRUE(cupsd_.set_server_default("Receipt"));

  ASSERT_EQ(print(json{{"lines", {"A"}}}), kPrinted);
  const auto bytes = device.next();
  ASSERT_TRUE(bytes) << cupsd_.error_log();
  // Eight bytes of preamble, three for "A" with its CR LF, and eight of trailer make nineteen. The
  // s suffix keeps the zero bytes: as a plain C string the literal would end after four. The A is
  // written \x41 because a letter A right after \x00 would be read as one more hex digit.
  EXPECT_EQ(*bytes, "\x1B\x40\x1B\x61\x00\x1B\x4D\x00\x41\x0D\x0A\x0D\x0A\x0D\x0A\x1D\x56\x42\x00"s);
}

TEST_F(CupsPrint, EveryCharacterArrivesAsOneAsciiByteOrItsReplacement) {
  testing::ByteListener device;
  add_queue("Receipt", device);

  // One line for each rule: the naira sign becomes "NGN ", the en dash "-" and the ellipsis "...";
  // a tab becomes a space; a line feed inside a line becomes "?" so it cannot start a new line; an
  // accented letter and an emoji of four UTF-8 bytes each become a single "?"; an empty line still
  // prints its CR LF.
  const json lines = {"Total \u20A65,000 \u2013 paid\u2026", "a\tb", "one\ntwo", "caf\u00E9", "\U0001F600", ""};
  ASSERT_EQ(print(json{{"printerName", "Receipt"}, {"lines", lines}}), kPrinted);
  const auto bytes = device.next();
  ASSERT_TRUE(bytes) << cupsd_.error_log();
  EXPECT_EQ(*bytes, job_bytes("Total NGN 5,000 - paid...\r\na b\r\none?two\r\ncaf?\r\n?\r\n\r\n"));
}

TEST_F(CupsPrint, LimitCasesAtFiveHundredLinesAndFiftyThousandBytes) {
  testing::ByteListener device;
  add_queue("Receipt", device);
  const json named = "Receipt";

  ASSERT_EQ(print(json{{"printerName", named}, {"lines", std::vector<std::string>(500, "x")}}), kPrinted);
  std::string five_hundred;
  for (int i = 0; i < 500; ++i) five_hundred += "x\r\n";
  auto bytes = device.next();
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, job_bytes(five_hundred));

  // One line over the limit with only 501 bytes of text, so the line count alone can refuse it.
  EXPECT_EQ(print(json{{"printerName", named}, {"lines", std::vector<std::string>(501, "x")}}),
            rejected_with_text("The receipt must contain between 1 and 500 lines."));

  // 100 lines of 500 bytes: 50,000 in all.
  const std::vector<std::string> full(100, std::string(500, 'z'));
  ASSERT_EQ(print(json{{"printerName", named}, {"lines", full}}), kPrinted);
  bytes = device.next();
  ASSERT_TRUE(bytes);
  // Each line grows from 500 to 502 bytes with its CR LF, so the job is 8 + 50,200 + 8 = 50,216
  // bytes. It is accepted, so line ends do not count towards the 50,000.
  EXPECT_EQ(bytes->size(), 8u + 100u * 502u + 8u);

  auto over = full;
  // One more byte of text makes 50,001 in 101 lines, far below 500 lines, so only the size limit
  // can refuse it.
  over.push_back("z");
  EXPECT_EQ(print(json{{"printerName", named}, {"lines", over}}),
            rejected_with_text("The receipt is too large to print safely."));

  // The refused receipts sent nothing: the next job is the next to arrive.
  ASSERT_EQ(print(json{{"printerName", named}, {"lines", {"after"}}}), kPrinted);
  bytes = device.next();
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, job_bytes("after\r\n"));
  // The 500-line receipt, the 50,000-byte one and "after"; neither refused receipt reached the
  // device.
  EXPECT_EQ(device.received().size(), 3u);
}

TEST_F(CupsPrint, PrinterNamesBlankPaddedUnknownOverLongAndUnaddressable) {
  testing::ByteListener front;
  testing::ByteListener bar;
  add_queue("Front", front);
  add_queue("Bar", bar);
  ASSERT_TRUE(cupsd_.set_server_default("Front"));

  // A name of nothing but blanks counts as no name, so the job goes to the server default, Front.
  ASSERT_EQ(print(json{{"printerName", "  \t "}, {"lines", {"blank"}}}), kPrinted);
  auto bytes = front.next();
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, job_bytes("blank\r\n"));

  ASSERT_EQ(print(json{{"printerName", "  Bar "}, {"lines", {"padded"}}}), kPrinted);
  bytes = bar.next();
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, job_bytes("padded\r\n"));

  const std::string open_failed = "The print service could not open the selected receipt printer.";
  // "Missing" is well formed but has no queue; the others hold characters a queue name may not
  // have. Several contain the real name Bar, so one that was cut short or resolved as a path could
  // print there; the counts at the end show that none did.
  for (const std::string name : {"Missing", "Bar/extra", "../classes/Bar", "Ba r", "Bar#1"}) {
    EXPECT_EQ(print(json{{"printerName", name}, {"lines", {"x"}}}), rejected_with_text(open_failed)) << name;
  }
  // Over-long names get a sentence of their own instead of the open failure, so the length is
  // checked before the queue is looked up.
  EXPECT_EQ(print(json{{"printerName", std::string(261, 'B')}, {"lines", {"x"}}}),
            rejected_with_text("The selected printer name is invalid."));
  EXPECT_EQ(front.received().size(), 1u);
  EXPECT_EQ(bar.received().size(), 1u);
}

TEST_F(CupsPrint, AQueueThatRejectsJobsCannotStartOne) {
  testing::ByteListener device;
  add_queue("Receipt", device);
  // The queue still exists and can be opened, so the failure moves on to the creation of the job
  // and brings that step's sentence.
  ASSERT_TRUE(cupsd_.run_tool("cupsreject", {"Receipt"}));
  EXPECT_EQ(print(json{{"printerName", "Receipt"}, {"lines", {"A"}}}),
            rejected_with_text("The print service could not start the receipt print job."));
}

TEST_F(CupsPrint, ARemovedQueueCannotBeOpened) {
  testing::ByteListener device;
  add_queue("Receipt", device);
  ASSERT_TRUE(cupsd_.run_tool("lpadmin", {"-x", "Receipt"}));
  EXPECT_EQ(print(json{{"printerName", "Receipt"}, {"lines", {"A"}}}),
            rejected_with_text("The print service could not open the selected receipt printer."));
}

TEST_F(CupsPrint, WithTheSchedulerStoppedNothingIsListedOrOpened) {
  testing::ByteListener device;
  add_queue("Receipt", device);
  ASSERT_TRUE(cupsd_.set_server_default("Receipt"));
  // Stopped only after the queue and the default are in place, so the failures below come from the
  // unreachable scheduler and not from a missing printer.
  cupsd_.stop();
  EXPECT_EQ(list(), rejected_with_text("The print service could not list the installed printers."));
  EXPECT_EQ(print(json{{"printerName", "Receipt"}, {"lines", {"A"}}}),
            rejected_with_text("The print service could not open the selected receipt printer."));
  // The default cannot be read either, and the clerk is told why.
  EXPECT_EQ(print(json{{"lines", {"A"}}}), rejected_with_text("The print service could not list the installed printers."));
}

TEST_F(CupsPrint, NoQueuesIsAnEmptyListWithoutADefault) {
  EXPECT_EQ(list(), (shell::CommandReply{true, R"({"supported":true,"defaultPrinter":null,"printers":[]})"}));
  // The scheduler answered that there is no default, which has a different sentence from a default
  // that could not be read.
  EXPECT_EQ(print(json{{"lines", {"A"}}}), rejected_with_text("No default printer is configured."));
}

TEST_F(CupsPrint, SavedInstancesAreNotListedAndTheServerDefaultStays) {
  testing::ByteListener one;
  testing::ByteListener two;
  add_queue("kitchen", one);
  add_queue("Bar", two);
  ASSERT_TRUE(cupsd_.set_server_default("kitchen"));
  cupsd_.write_lpoptions("Dest kitchen/copies2 copies=2\nDest Bar/draft\n");

  // Each queue appears once, without its instances, and Bar comes before kitchen although it was
  // added second. A Dest line saves options only and leaves the default alone.
  EXPECT_EQ(list(),
            (shell::CommandReply{true, R"({"supported":true,"defaultPrinter":"kitchen","printers":["Bar","kitchen"]})"}));

  // A default instance names its queue.
  cupsd_.write_lpoptions("Dest kitchen/copies2 copies=2\nDefault Bar/draft\n");
  // The user's saved default wins over the server's, which is still kitchen, and loses its
  // "/draft" on the way.
  EXPECT_EQ(list(),
            (shell::CommandReply{true, R"({"supported":true,"defaultPrinter":"Bar","printers":["Bar","kitchen"]})"}));
}

TEST_F(CupsPrint, TheDefaultComesFromLpdestBeforeTheServerDefault) {
  testing::ByteListener front;
  testing::ByteListener bar;
  add_queue("Front", front);
  add_queue("Bar", bar);
  ASSERT_TRUE(cupsd_.set_server_default("Front"));
  EXPECT_EQ(list(),
            (shell::CommandReply{true, R"({"supported":true,"defaultPrinter":"Front","printers":["Bar","Front"]})"}));

  ::setenv("LPDEST", "Bar", 1);  // the fixture unsets it again
  EXPECT_EQ(list(),
            (shell::CommandReply{true, R"({"supported":true,"defaultPrinter":"Bar","printers":["Bar","Front"]})"}));
  ASSERT_EQ(print(json{{"lines", {"to the default"}}}), kPrinted);
  const auto bytes = bar.next();
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, job_bytes("to the default\r\n"));
  EXPECT_TRUE(front.received().empty());

  // An instance that was never saved still names its queue.
  ::setenv("LPDEST", "Front/draft", 1);
  EXPECT_EQ(list(),
            (shell::CommandReply{true, R"({"supported":true,"defaultPrinter":"Front","printers":["Bar","Front"]})"}));
}

// The scheduler that the job's end waits on; the calls are plain function
// pointers, so it is reached from here.
testing::PrivateCupsd* stalled_scheduler = nullptr;

// The job's last step as a scheduler that stalls just then makes it: the
// answer never comes within the job's budget, which the wait spends whole.
ipp_status_t finish_while_the_scheduler_stalls(http_t* http, const char* name) {
  // Paused only around this one call: the earlier steps need a scheduler that answers, and so does
  // the cancel that run_raw_job sends after this returns a failure.
  stalled_scheduler->pause();
  const ipp_status_t status = cupsFinishDocument(http, name);
  stalled_scheduler->resume();
  return status;
}

// The states of the queue's jobs, by job id.
std::map<int, ipp_jstate_t> job_states(const char* queue) {
  // An unreachable scheduler gives an empty map, which the caller's check for exactly one job
  // turns into a failure.
  return testing::on_fresh_thread([queue] {
    std::map<int, ipp_jstate_t> states;
    auto budget = platform::cups::PrintServerBudget::for_one_call();
    auto http = platform::cups::connect_to_print_server(budget);
    if (!http) return states;
    cups_job_t* jobs = nullptr;
    // The 0 asks for the jobs of all users, and CUPS_WHICHJOBS_ALL includes ended ones; the
    // default choice of active jobs would leave out a cancelled job. A failed call returns -1, so
    // the loop adds nothing.
    const int count = cupsGetJobs2(http.get(), &jobs, queue, 0, CUPS_WHICHJOBS_ALL);
    for (int i = 0; i < count; ++i) states[jobs[i].id] = jobs[i].state;
    cupsFreeJobs(count, jobs);
    return states;
  });
}

TEST_F(CupsPrint, AJobWhoseEndOutlastsItsBudgetIsCancelledOnAConnectionAndBudgetOfItsOwn) {
  testing::ByteListener device;
  add_queue("Receipt", device);
  // A stopped queue holds a finished job instead of printing it: only a
  // cancel keeps it from printing once the queue starts again.
  ASSERT_TRUE(cupsd_.run_tool("cupsdisable", {"Receipt"}));
  stalled_scheduler = &cupsd_;
  // Only the finishing step is replaced; creating, writing and cancelling are the real libcups
  // calls.
  platform::cups::RawJobCalls calls = platform::cups::libcups_raw_job_calls();
  calls.finish_document = &finish_while_the_scheduler_stalls;

  const auto sent = testing::on_fresh_thread([&] {
    auto budget = platform::cups::PrintServerBudget::for_one_call();
    auto http = platform::cups::connect_to_print_server(budget);
    // Starts as an Open failure, so a connection that was never made shows up as the wrong step
    // below instead of passing for the expected failure.
    std::expected<void, platform::RawJobFailure> result =
        std::unexpected(platform::RawJobFailure{platform::RawJobStep::Open, "no scheduler"});
    if (http) {
      result = platform::cups::run_raw_job(http.get(), budget, "Receipt", "Korvane Hotel ERP receipt", "A\r\n", calls);
    }
    return result;
  });
  ASSERT_FALSE(sent);
  // A failed finish is reported as the Write step, since the document was not fully accepted.
  EXPECT_EQ(sent.error().step, platform::RawJobStep::Write) << sent.error().detail;

  const auto states = job_states("Receipt");
  ASSERT_EQ(states.size(), 1u) << cupsd_.error_log();
  // The finish has used up the job's budget by now, so this state is reached only if the cancel
  // did not depend on what was left of it.
  EXPECT_EQ(states.begin()->second, IPP_JSTATE_CANCELED) << "the failed job was left to print";
}

}  // namespace
}  // namespace korvane::printer
