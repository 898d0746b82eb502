/*
 * Turns the spooler's answer into the list the page shows. Names are first made valid UTF-8, then
 * blank ones are dropped, the rest sorted by a lower-case key and repeats removed in one pass.
 * That pass relies on the sort, since it compares a name with just the last one kept. The default
 * name gets the same UTF-8 repair but is not matched against the list.
 */
#include "printer/printer_list.h"

#include <unicode/ucasemap.h>

#include <algorithm>
#include <memory>

#include "common/text_trim.h"
#include "common/utf8.h"

namespace korvane::printer {

namespace {

struct CaseMapCloser {
  void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

// Full Unicode lower-casing with the root locale's rules.
std::string lower_case(const UCaseMap* map, const std::string& name) {
  // Lower-casing can lengthen UTF-8 text, so the first buffer is generous: a 10-byte name gets 34
  // bytes.
  std::string out(name.size() * 3 + 4, '\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = ucasemap_utf8ToLower(map, out.data(), static_cast<int32_t>(out.size()), name.data(),
                                        static_cast<int32_t>(name.size()), &status);
  // On overflow ICU returns the length it needs, so one retry at that size is enough. The status
  // must be reset first, because ICU functions do nothing when handed a failing status.
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    out.assign(static_cast<std::size_t>(length), '\0');
    status = U_ZERO_ERROR;
    length = ucasemap_utf8ToLower(map, out.data(), length, name.data(), static_cast<int32_t>(name.size()), &status);
  }
  // A name that cannot be mapped becomes its own sort key, so the printer stays in the list.
  if (U_FAILURE(status)) return name;
  out.resize(static_cast<std::size_t>(length));
  return out;
}

bool equal_ignoring_ascii_case(const std::string& a, const std::string& b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
           return lower(x) == lower(y);
         });
}

}  // namespace

std::vector<std::string> tidy_printer_names(std::vector<std::string> names) {
  std::erase_if(names, [](const std::string& name) { return common::trim_white_space(name).empty(); });
  if (names.size() >= 2) {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UCaseMap, CaseMapCloser> map(ucasemap_open("", 0, &status));
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(names.size());
    for (std::string& name : names) {
      // The key must be built before the name is moved on the next line. Without a case map the
      // raw name serves as key and the order becomes case-sensitive.
      std::string key = map ? lower_case(map.get(), name) : name;
      keyed.emplace_back(std::move(key), std::move(name));
    }
    // std::string compares as unsigned bytes, which is UTF-8 code point order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    names.clear();
    for (auto& [key, name] : keyed) names.push_back(std::move(name));
  }
  std::vector<std::string> kept;
  kept.reserve(names.size());
  for (std::string& name : names) {
    // "Bar" and "BAR" share a key and end up adjacent, so the one the spooler listed first stays.
    // Names differing in the case of an accented letter also share a key, but both stay because
    // this test folds A to Z alone.
    if (!kept.empty() && equal_ignoring_ascii_case(kept.back(), name)) continue;
    kept.push_back(std::move(name));
  }
  return kept;
}

std::expected<PrinterList, std::string> list_thermal_printers(platform::PrintSpooler& spooler) {
  auto destinations = spooler.list_destinations();
  if (!destinations) return std::unexpected(kListFailedMessage);
  std::vector<std::string> names;
  names.reserve(destinations->names.size());
  for (const std::string& name : destinations->names) names.push_back(common::with_replacement_characters(name));
  PrinterList list;
  list.printers = tidy_printer_names(std::move(names));
  if (destinations->default_name) list.default_printer = common::with_replacement_characters(*destinations->default_name);
  return list;
}

std::optional<std::string> default_printer_name(platform::PrintSpooler& spooler) {
  auto destinations = spooler.list_destinations();
  if (!destinations || !destinations->default_name) return std::nullopt;
  return common::with_replacement_characters(*destinations->default_name);
}

nlohmann::ordered_json printer_list_json(const PrinterList& list) {
  nlohmann::ordered_json reply;
  reply["supported"] = list.supported;
  reply["defaultPrinter"] = list.default_printer ? nlohmann::ordered_json(*list.default_printer) : nullptr;
  reply["printers"] = list.printers;
  return reply;
}

}  // namespace korvane::printer
