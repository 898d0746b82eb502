// Which printer names the page is offered, and in what order.
#include <gtest/gtest.h>

#include "printer/printer_list.h"
#include "support/memory_spooler.h"

namespace korvane::printer {
namespace {

using Names = std::vector<std::string>;

// Names are ordered by their lower-case form, and where two neighbours differ just in ASCII case
// the first one given stays. That makes the input order matter: "b", "A", "a" keeps "A", while
// "a", "A", "b" keeps "a". The sort therefore has to leave names with equal keys in their given
// order.
TEST(PrinterNames, SortedByLowerCaseFirstOfEachAsciiCaseRunKept) {
  struct Case {
    Names given;
    Names offered;
  };
  const Case cases[] = {
      {{"b", "A", "a"}, {"A", "b"}},
      {{"a", "A", "b"}, {"a", "b"}},
      {{}, {}},
      {{"Kitchen"}, {"Kitchen"}},
      // Accented capital and small letter sort together and both stay.
      {{"\u00C9tage", "Bar", "\u00E9tage"}, {"Bar", "\u00C9tage", "\u00E9tage"}},
      // Blank names go; names with spaces around them stay as they are.
      {{"   ", "\u00A0", "", " Bar ", "bar"}, {" Bar ", "bar"}},
      {{"Front-Desk", "front-desk", "FRONT-DESK", "Bar"}, {"Bar", "Front-Desk"}},
      // Only neighbours after sorting are compared.
      {{"ab", "AB", "aB", "a"}, {"a", "ab"}},
  };
  for (const Case& c : cases) EXPECT_EQ(tidy_printer_names(c.given), c.offered) << ::testing::PrintToString(c.given);
}

// The default name is passed on without being looked up in the list, so "Elsewhere" appears as the
// default although neither queue has that name. The queues themselves come back sorted, "bar"
// before "Receipt".
TEST(PrinterList, ReplyKeepsTheDefaultEvenWhenItIsNotListed) {
  testing::MemorySpooler spooler;
  spooler.queues = {"Receipt", "bar"};
  spooler.default_queue = "Elsewhere";
  auto list = list_thermal_printers(spooler);
  ASSERT_TRUE(list);
  EXPECT_EQ(printer_list_json(*list).dump(), R"({"supported":true,"defaultPrinter":"Elsewhere","printers":["bar","Receipt"]})");
}

TEST(PrinterList, NoQueuesAndNoDefaultIsAnEmptyListAndAFailureIsItsSentence) {
  testing::MemorySpooler spooler;
  auto list = list_thermal_printers(spooler);
  ASSERT_TRUE(list);
  EXPECT_EQ(printer_list_json(*list).dump(), R"({"supported":true,"defaultPrinter":null,"printers":[]})");

  spooler.fail_listing = true;
  // A default is set here so that the nullopt below comes from the failing spooler and not from a
  // missing default.
  spooler.default_queue = "Receipt";
  auto failed = list_thermal_printers(spooler);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "The print service could not list the installed printers.");
  EXPECT_EQ(default_printer_name(spooler), std::nullopt);
}

// The byte E9 opens a multi-byte sequence in UTF-8 but nothing follows it, so it becomes one
// U+FFFD in both the list and the default. The JSON writer throws on ill-formed UTF-8, which is
// why the repair has to happen before dump().
TEST(PrinterList, NamesThatAreNotUtf8AreRepairedSoTheReplyCanBeWritten) {
  testing::MemorySpooler spooler;
  spooler.queues = {"Caf\xE9"};
  spooler.default_queue = "Caf\xE9";
  auto list = list_thermal_printers(spooler);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->printers, Names{"Caf\uFFFD"});
  EXPECT_EQ(list->default_printer, "Caf\uFFFD");
  EXPECT_NO_THROW((void)printer_list_json(*list).dump());
}

}  // namespace
}  // namespace korvane::printer
