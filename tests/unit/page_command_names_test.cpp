// The page declares the commands it may call in one list; it must name exactly
// the backend's interface, in the same order, or a call would reach
// "Command X not found" only at run time.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "commands/command_table.h"

namespace {

std::vector<std::string> page_command_names() {
  std::ifstream file(std::string(KORVANE_SOURCE_DIR) + "/frontend/src/lib/command-names.ts");
  std::stringstream text;
  text << file.rdbuf();
  const std::string source = text.str();
  const auto start = source.find("COMMAND_NAMES = [");
  const auto end = source.find("] as const", start);
  std::vector<std::string> names;
  if (start == std::string::npos || end == std::string::npos) return names;
  const std::string list = source.substr(start, end - start);
  const std::regex quoted("\"([a-z_]+)\"");
  for (auto it = std::sregex_iterator(list.begin(), list.end(), quoted); it != std::sregex_iterator(); ++it) {
    names.push_back((*it)[1]);
  }
  return names;
}

}  // namespace

TEST(PageCommandNames, MatchTheBackendInterfaceInOrder) {
  std::vector<std::string> backend;
  for (const auto& signature : korvane::commands::command_signatures()) backend.emplace_back(signature.name);
  const std::vector<std::string> page = page_command_names();
  ASSERT_FALSE(page.empty()) << "frontend/src/lib/command-names.ts has no COMMAND_NAMES list";
  EXPECT_EQ(page, backend);
}
