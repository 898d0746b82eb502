// Runs the real build tool on a small hand-made build output and reads the
// generated table back.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "shell/asset_resolver.h"

namespace korvane::shell {
namespace {

namespace fs = std::filesystem;

// The tool is looked up in the same folder as the executable named by KORVANE_EXECUTABLE.
fs::path tool_path() { return fs::path(KORVANE_EXECUTABLE).parent_path() / "embed_assets"; }

// Binary mode keeps the bytes as given. The stream is a temporary that closes at the end of its
// statement, so the content is written out before the tool is started.
void write(const fs::path& path, std::string_view content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// A file that cannot be opened reads as an empty string, not as an error.
std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// What one run left behind: its exit code, or -1 if it did not exit normally, and all it wrote to
// standard error.
struct ToolRun {
  int status;
  std::string error;
};

class EmbedAssetsToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping returns from SetUp before `root` is set, which is why TearDown checks for an empty
    // path.
    if (!fs::exists(tool_path())) GTEST_SKIP() << "embed_assets is not built: " << tool_path();
    // The process id and the test name keep tests that run at the same time apart. Whatever an
    // earlier process with the same id left there is removed first.
    root = fs::temp_directory_path() /
           ("korvane-embed-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "dist");
  }
  void TearDown() override {
    if (!root.empty()) fs::remove_all(root);
  }

  ToolRun run_tool(const fs::path& dist, const fs::path& out) {
    const fs::path stderr_file = root / "stderr.txt";
    // The single quotes let paths with spaces pass through the shell whole, so the paths
    // themselves must not contain a single quote.
    const std::string command = "'" + tool_path().string() + "' '" + dist.string() + "' '" +
                                out.string() + "' 2>'" + stderr_file.string() + "'";
    // std::system returns a wait status, not the exit code, so it has to be unpacked before it can
    // be compared with 0.
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read(stderr_file)};
  }

  fs::path root;
};

// key -> stored bytes, read back from the generated source.
std::map<std::string, std::vector<std::uint8_t>> stored_bodies(const std::string& source) {
  // Works in two passes: the numbered byte arrays are collected first, then each table entry is
  // joined to its array by that number.
  std::map<int, std::vector<std::uint8_t>> arrays;
  const std::regex array(R"(constexpr std::uint8_t asset_(\d+)\[\] = \{([^}]*)\};)");
  for (std::sregex_iterator it(source.begin(), source.end(), array), end; it != end; ++it) {
    std::vector<std::uint8_t> bytes;
    std::istringstream numbers((*it)[2].str());
    // Splits at the commas. The text "1, 2,\n" gives "1", " 2" and a lone newline; the last is
    // skipped because std::stoi throws on a piece without digits.
    for (std::string number; std::getline(numbers, number, ',');) {
      if (number.find_first_not_of(" \n") != std::string::npos) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(number)));
      }
    }
    arrays[std::stoi((*it)[1].str())] = bytes;
  }
  std::map<std::string, std::vector<std::uint8_t>> bodies;
  // The pattern contains a parenthesis followed by a quote, which would end a plain raw string,
  // hence the `re` delimiter.
  const std::regex entry(R"re(\{"([^"]*)", asset_(\d+)\})re");
  for (std::sregex_iterator it(source.begin(), source.end(), entry), end; it != end; ++it) {
    // at() throws if an entry names an array that was not found, so a broken table cannot pass as
    // an empty body.
    bodies[(*it)[1].str()] = arrays.at(std::stoi((*it)[2].str()));
  }
  return bodies;
}

TEST_F(EmbedAssetsToolTest, EmbedsEveryFileWithHashes) {
  // The page mixes a script with a source, one inside a comment, and two inline ones with the same
  // text. One of those has an upper-case tag and a '>' inside an attribute, so a simple search for
  // the tag's end would cut it wrongly.
  const std::string page =
      "<!doctype html><html><head>"
      "<script type=\"module\" crossorigin src=\"/assets/index-abc12345.js\"></script>"
      "<!-- <script>commented()</script> -->"
      "<SCRIPT data-x='a>b'>window.boot = 1;</SCRIPT>"
      "</head><body><div id=\"root\"></div><script>window.boot = 1;</script></body></html>";
  // The font is built with an explicit length of 8 because its content has zero bytes, at which a
  // plain literal would be cut short. The empty file and the page without scripts are the edge
  // cases.
  const std::map<std::string, std::string> files = {
      {"/index.html", page},
      {"/assets/index-abc12345.js", "console.log('korvane');\n"},
      {"/assets/index-abc12345.css", ":root{color:#0b2a3d}"},
      {"/assets/fonts/geist-latin.woff2", std::string("wOF2\0\x01\0\0", 8)},
      {"/empty.txt", ""},
      {"/plain.html", "<p>no scripts</p>"},
  };
  // The leading slash is dropped because joining an absolute path would replace the folder instead
  // of extending it.
  for (const auto& [key, content] : files) write(root / "dist" / key.substr(1), content);

  const fs::path out = root / "generated" / "embedded_assets.cpp";
  const ToolRun run = run_tool(root / "dist", out);
  ASSERT_EQ(run.status, 0) << run.error;
  const std::string source = read(out);

  const auto bodies = stored_bodies(source);
  // With equal sizes and every expected key found below, the table can hold no extra entry.
  ASSERT_EQ(bodies.size(), files.size());
  for (const auto& [key, content] : files) {
    ASSERT_TRUE(bodies.contains(key)) << key;
    const auto body = decompress_asset(bodies.at(key));
    ASSERT_TRUE(body.has_value()) << key;
    EXPECT_EQ(std::string(body->begin(), body->end()), content) << key;
  }

  // Keys in byte order so lookups can binary-search.
  EXPECT_LT(source.find("\"/assets/fonts/geist-latin.woff2\", asset_"),
            source.find("\"/assets/index-abc12345.css\", asset_"));
  EXPECT_LT(source.find("\"/index.html\", asset_"), source.find("\"/plain.html\", asset_"));

  // SHA-256 of the bundle and of the one distinct inline script.
  EXPECT_NE(source.find("\"'sha256-+IzOZMk46GSQMcNF9wOAJT3WRKqJzYFDWqRFDSxpZKo='\""),
            std::string::npos);
  // The page's number is read from the output, so the test does not depend on how the tool numbers
  // pages.
  const std::regex page_entry(R"re(\{"/index.html", page_(\d+)_hashes\})re");
  std::smatch match;
  ASSERT_TRUE(std::regex_search(source, match, page_entry));
  // The text includes the closing brace straight after one hash, so a repeated hash or one for the
  // commented script would break the match.
  const std::string list =
      "page_" + match[1].str() +
      "_hashes[] = {\n    \"'sha256-Y6ks+ziXz68Es9YXAxxkwDRBk0JY2cxIvZ+tSawA5c4='\",\n};";
  EXPECT_NE(source.find(list), std::string::npos) << source.substr(source.find("page_"));
  EXPECT_NE(source.find("{\"/plain.html\", {}}"), std::string::npos);
  EXPECT_EQ(source.find("commented"), std::string::npos);

  // The same input gives the same file.
  const fs::path again = root / "again.cpp";
  ASSERT_EQ(run_tool(root / "dist", again).status, 0);
  // The second run writes to another path, so the output must not depend on its own file name
  // either.
  EXPECT_EQ(read(again), source);
}

// The cases build on one another: each adds what the previous run lacked, so the next run gets as
// far as a different failure.
TEST_F(EmbedAssetsToolTest, FailsClearly) {
  const fs::path out = root / "out.cpp";

  ToolRun run = run_tool(root / "nowhere", out);
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.error.find("front-end build folder not found"), std::string::npos) << run.error;

  write(root / "dist" / "assets" / "app.js", "x");
  run = run_tool(root / "dist", out);
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.error.find("no /index.html"), std::string::npos) << run.error;

  write(root / "dist" / "index.html", "<p></p>");
  // The link's target does not exist, so the folder lists an entry that cannot be opened.
  fs::create_symlink(root / "gone.css", root / "dist" / "broken.css");
  run = run_tool(root / "dist", out);
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.error.find("cannot read"), std::string::npos) << run.error;
  // All three runs were given this same output path, so none of them may have left a file there.
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace korvane::shell
