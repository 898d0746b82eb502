// The steps of a raw CUPS job over scripted libcups calls: a job that fails
// after it exists is cancelled, never finished, so no partial receipt prints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/linux/cups_print_spooler.h"
#include "platform/linux/cups_raw_job.h"

namespace korvane::platform::cups {
namespace {

// The scripted calls are plain function pointers, so their script and log
// live here for the one test thread.
struct Script {
  bool exists = true;
  int job_id = 7;
  http_status_t start = HTTP_STATUS_CONTINUE;
  http_status_t write = HTTP_STATUS_CONTINUE;
  ipp_status_t finish = IPP_STATUS_OK;
  std::vector<std::string> log;
  std::string written;
};
Script script;

bool queue_exists(http_t*, const char* name) {
  script.log.push_back(std::string("open ") + name);
  return script.exists;
}
int create_job(http_t*, const char* name, const char* title, int, cups_option_t*) {
  script.log.push_back(std::string("create ") + name + " " + title);
  return script.job_id;
}
http_status_t start_document(http_t*, const char*, int job_id, const char*, const char* format, int last) {
  script.log.push_back("start " + std::to_string(job_id) + " " + format + " " + std::to_string(last));
  return script.start;
}
http_status_t write_data(http_t*, const char* buffer, size_t length) {
  script.log.push_back("write " + std::to_string(length));
  script.written.assign(buffer, length);
  return script.write;
}
ipp_status_t finish_document(http_t*, const char*) {
  script.log.push_back("finish");
  return script.finish;
}
void cancel_job(const char* name, int job_id) {
  script.log.push_back(std::string("cancel ") + name + " " + std::to_string(job_id));
}

constexpr RawJobCalls kScripted{&queue_exists, &create_job, &start_document, &write_data, &finish_document, &cancel_job};

using Log = std::vector<std::string>;

TEST(CupsRawJob, EachFailingStepEndsTheJobTheSafeWay) {
  struct Case {
    Script given;
    std::optional<RawJobStep> failed_at;
    Log log;
  };
  const Log created{"open Receipt", "create Receipt Korvane Hotel ERP receipt", "start 7 application/vnd.cups-raw 1", "write 3"};
  const Case cases[] = {
      {Script{}, std::nullopt, {created[0], created[1], created[2], created[3], "finish"}},
      // Success codes other than plain OK still mean the job is queued.
      {Script{.finish = IPP_STATUS_OK_IGNORED_OR_SUBSTITUTED}, std::nullopt,
       {created[0], created[1], created[2], created[3], "finish"}},
      {Script{.exists = false}, RawJobStep::Open, {created[0]}},
      {Script{.job_id = 0}, RawJobStep::CreateJob, {created[0], created[1]}},
      {Script{.start = HTTP_STATUS_ERROR}, RawJobStep::StartDocument,
       {created[0], created[1], created[2], "cancel Receipt 7"}},
      // A failed write is cancelled, not finished: finishing would queue the part that arrived.
      {Script{.write = HTTP_STATUS_ERROR}, RawJobStep::Write,
       {created[0], created[1], created[2], created[3], "cancel Receipt 7"}},
      {Script{.finish = IPP_STATUS_ERROR_INTERNAL}, RawJobStep::Write,
       {created[0], created[1], created[2], created[3], "finish", "cancel Receipt 7"}},
  };
  for (const Case& c : cases) {
    script = c.given;
    PrintServerBudget budget = PrintServerBudget::for_one_call();
    auto result = run_raw_job(nullptr, budget, "Receipt", "Korvane Hotel ERP receipt", "abc", kScripted);
    if (c.failed_at) {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().step, *c.failed_at);
    } else {
      EXPECT_TRUE(result);
      EXPECT_EQ(script.written, "abc");
    }
    EXPECT_EQ(script.log, c.log);
  }
}

TEST(CupsQueueName, OnlyNamesCupsCanAddressAreSent) {
  for (const std::string_view name : {"Receipt", "front-desk_2", "Caf\xC3\xA9", "a.b@c"}) {
    EXPECT_TRUE(is_cups_queue_name(name)) << name;
  }
  for (const std::string_view name : {"", "a b", "a/b", ".", "..", "../x", "a\\b", "a?b", "a#b", "a'b", "a\"b", "a\tb",
                                      "a\x7F"}) {
    EXPECT_FALSE(is_cups_queue_name(name)) << name;
  }
  EXPECT_TRUE(is_cups_queue_name(std::string(127, 'q')));
  EXPECT_FALSE(is_cups_queue_name(std::string(128, 'q')));
}

}  // namespace
}  // namespace korvane::platform::cups
