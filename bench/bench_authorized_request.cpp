// One authorised cloud request against a bare libcurl GET of the same
// resource: a 10 KiB JSON body served on loopback by cpp-httplib.
// - ours: send_authorized_request (device id read from the store, a client
//   built for the request, URL built and checked, access cookie, body read
//   and checked by the strict JSON rules but not parsed, as a command
//   answering the cloud's reply uses it), with an access token cached so no
//   refresh runs;
// - floor: a fresh curl easy handle, URL, write callback into a string,
//   perform, cleanup; the body is not looked at. A second line compares
//   against the same GET followed by a plain nlohmann parse of the body.

#include <curl/curl.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "auth/authorized_request.h"
#include "auth/cloud_call.h"
#include "auth/session_vault.h"
#include "bench_memory_vault.h"
#include "bench_timing.h"
#include "cloud/workstation_cloud.h"
#include "database/open_database.h"
#include "platform/credential_vault.h"
#include "platform/process_heap.h"

namespace {

using namespace korvane;

using bench::BenchVault;

void die(const char* what) {
  std::fprintf(stderr, "bench_authorized_request: %s\n", what);
  std::exit(1);
}

// A list of rooms, about 10 KiB of compact JSON.
std::string ten_kib_body() {
  nlohmann::json rooms = nlohmann::json::array();
  for (int i = 0; rooms.dump().size() < 10 * 1024; ++i) {
    rooms.push_back({{"id", "5b0e7f3a-2c4d-4e8f-9a1b-" + std::to_string(300000000000 + i)},
                     {"number", std::to_string(100 + i)},
                     {"floor", 1 + i / 20},
                     {"status", i % 3 == 0 ? "OCCUPIED" : "VACANT_CLEAN"},
                     {"rate", 89.5 + i}});
  }
  return rooms.dump();
}

size_t append_body(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

// The floor: the plainest GET libcurl does, with a handle of its own.
std::string bare_get(const std::string& url) {
  CURL* handle = curl_easy_init();
  if (handle == nullptr) die("curl_easy_init");
  std::string body;
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, append_body);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
  long status = 0;
  if (curl_easy_perform(handle) != CURLE_OK ||
      curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200) {
    die("bare GET failed");
  }
  curl_easy_cleanup(handle);
  return body;
}

}  // namespace

int main() {
  korvane::platform::hold_freed_heap_between_bursts();  // as the app runs
  curl_global_init(CURL_GLOBAL_DEFAULT);
  char pattern[] = "/tmp/korvane-bench-request-XXXXXX";
  const char* made = mkdtemp(pattern);
  if (made == nullptr) die("mkdtemp");
  const std::filesystem::path folder(made);

  const std::string body = ten_kib_body();
  httplib::Server server;
  server.Get("/api/v1/bench/rooms", [&body](const httplib::Request&, httplib::Response& response) {
    response.set_content(body, "application/json");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  if (port <= 0) die("no loopback port");
  std::thread serving([&server] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  {
    BenchVault vault;
    auto opened = database::open_database(folder / "bench.sqlite3", vault);
    if (!opened) die(opened.error().c_str());
    database::Database& db = **opened;
    auth::set_cached_access_token(std::string("bench-access-token"));

    const std::string base = "http://127.0.0.1:" + std::to_string(port) + "/api/v1";
    const std::string url = base + "/bench/rooms";
    const nlohmann::json expected = nlohmann::json::parse(body);
    const cloud::ApiBase api = cloud::parse_api_base(base).value();
    // The benchmark's server stands in for this workstation's cloud.
    if (!cloud::add_workstation_cloud_for_testing(base)) die("unusable address");
    const auth::CloudCaller caller{db, vault, api};
    auto first = auth::cloud_value(auth::cloud_get(caller, "bench/rooms"));
    if (!first || *first != expected) die("send_authorized_request did not answer the body");
    if (bare_get(url) != body) die("the bare GET did not answer the body");

    // Rounds alternate between the two sides so that a change in the
    // machine's load during the run falls on both.
    // What a command that answers the cloud's reply does: the body checked
    // by the strict rules and kept as text for the page.
    auto ours_once = [&] {
      auto reply = auth::cloud_get(caller, "bench/rooms");
      if (!reply) die(reply.error().message.c_str());
      bench::keep(reply->text().data());
    };
    auto floor_once = [&] { bench::keep(bare_get(url)); };
    auto parsed_floor_once = [&] { bench::keep(nlohmann::json::parse(bare_get(url))); };
    std::vector<double> ours;
    std::vector<double> floor;
    std::vector<double> parsed_floor;
    for (int round = 0; round < 5; ++round) {
      ours.push_back(bench::median_micros(ours_once, 10, 11));
      floor.push_back(bench::median_micros(floor_once, 10, 11));
      parsed_floor.push_back(bench::median_micros(parsed_floor_once, 10, 11));
    }
    bench::report("authorized_get_10kib", bench::median_of(ours), bench::median_of(floor), "us", 1.3);
    // The same request against a floor that also parses the body.
    bench::report("authorized_get_10kib_vs_get_and_parse", bench::median_of(ours), bench::median_of(parsed_floor), "us", 1.3);
  }

  server.stop();
  serving.join();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  curl_global_cleanup();
  return 0;
}
