// Build step: turns the front end's build output into a compiled table of
// brotli-compressed files (korvane::shell::EMBEDDED_ASSETS).
//
//   embed_assets <dist_dir> <out.cpp>
//
// Every file becomes one entry keyed "/relative/path". The module bundle
// (every .js under /assets/) contributes its SHA-256 hash source to
// SCRIPT_HASHES; every .html page records the hashes of its inline scripts.
// Output is sorted by key so the same input always gives the same file.

#include <brotli/encode.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <expected>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Asset {
  std::string key;
  Bytes compressed;
  std::size_t original_size = 0;
};

struct Page {
  std::string key;
  std::vector<std::string> script_hashes;
};

struct Collected {
  std::vector<Asset> assets;
  std::vector<std::string> script_hashes;
  std::vector<Page> pages;
};

std::expected<Bytes, std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected("cannot read " + path.string());
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::unexpected("cannot read " + path.string());
  return bytes;
}

std::expected<Bytes, std::string> compress(const Bytes& input, const std::string& key) {
  Bytes out(BrotliEncoderMaxCompressedSize(input.size()) + 16);
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(11, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, input.size(),
                             input.data(), &size, out.data())) {
    return std::unexpected("cannot compress " + key);
  }
  out.resize(size);
  return out;
}

// "'sha256-" + padded standard Base64 of the digest + "'": a policy hash source.
std::string hash_source(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digest_size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &digest_size, EVP_sha256(), nullptr);
  unsigned char encoded[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
  const int encoded_size = EVP_EncodeBlock(encoded, digest, static_cast<int>(digest_size));
  return "'sha256-" + std::string(reinterpret_cast<const char*>(encoded), encoded_size) + "'";
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool istarts_with(std::string_view text, std::size_t at, std::string_view prefix) {
  if (text.size() < at + prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (lower(text[at + i]) != prefix[i]) return false;
  }
  return true;
}

std::size_t ifind(std::string_view text, std::string_view needle, std::size_t from) {
  for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
    if (istarts_with(text, i, needle)) return i;
  }
  return std::string_view::npos;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The text of every <script> element without a src attribute, as the browser
// hashes it: the raw bytes between the start tag and "</script".
std::vector<std::string_view> inline_scripts(std::string_view html) {
  std::vector<std::string_view> scripts;
  std::size_t pos = 0;
  while ((pos = html.find('<', pos)) != std::string_view::npos) {
    if (html.substr(pos).starts_with("<!--")) {
      const std::size_t end = html.find("-->", pos + 4);
      if (end == std::string_view::npos) break;
      pos = end + 3;
      continue;
    }
    const std::size_t after_name = pos + 7;
    if (!istarts_with(html, pos, "<script") || after_name >= html.size() ||
        !(is_space(html[after_name]) || html[after_name] == '>' || html[after_name] == '/')) {
      ++pos;
      continue;
    }
    // Walk the attributes up to the end of the start tag.
    bool has_src = false;
    std::size_t i = after_name;
    while (i < html.size() && html[i] != '>') {
      if (is_space(html[i]) || html[i] == '/') {
        ++i;
        continue;
      }
      const std::size_t name_start = i;
      while (i < html.size() && !is_space(html[i]) && html[i] != '=' && html[i] != '>' &&
             html[i] != '/') {
        ++i;
      }
      const std::string_view name = html.substr(name_start, i - name_start);
      if (name.size() == 3 && istarts_with(name, 0, "src")) has_src = true;
      while (i < html.size() && is_space(html[i])) ++i;
      if (i < html.size() && html[i] == '=') {
        ++i;
        while (i < html.size() && is_space(html[i])) ++i;
        if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
          const std::size_t close = html.find(html[i], i + 1);
          i = close == std::string_view::npos ? html.size() : close + 1;
        } else {
          while (i < html.size() && !is_space(html[i]) && html[i] != '>') ++i;
        }
      }
    }
    if (i >= html.size()) break;
    const std::size_t content_start = i + 1;
    std::size_t content_end = ifind(html, "</script", content_start);
    if (content_end == std::string_view::npos) content_end = html.size();
    if (!has_src) scripts.push_back(html.substr(content_start, content_end - content_start));
    pos = content_end;
  }
  return scripts;
}

std::expected<Collected, std::string> collect(const fs::path& dist) {
  std::error_code ec;
  if (!fs::is_directory(dist, ec)) {
    return std::unexpected("front-end build folder not found: " + dist.string());
  }

  std::vector<std::pair<std::string, fs::path>> files;
  fs::recursive_directory_iterator it(dist, ec), end;
  if (ec) return std::unexpected("cannot list " + dist.string() + ": " + ec.message());
  for (; it != end; it.increment(ec)) {
    if (ec) return std::unexpected("cannot list " + dist.string() + ": " + ec.message());
    const fs::path& path = it->path();
    if (fs::is_directory(path, ec)) continue;
    if (!fs::is_regular_file(path, ec)) return std::unexpected("cannot read " + path.string());
    files.emplace_back("/" + path.lexically_relative(dist).generic_string(), path);
  }
  if (ec) return std::unexpected("cannot list " + dist.string() + ": " + ec.message());
  std::ranges::sort(files);

  if (std::ranges::find(files, std::string("/index.html"), &decltype(files)::value_type::first) ==
      files.end()) {
    return std::unexpected("no /index.html in " + dist.string());
  }

  Collected collected;
  for (const auto& [key, path] : files) {
    auto bytes = read_file(path);
    if (!bytes) return std::unexpected(bytes.error());
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());

    if (key.starts_with("/assets/") && key.ends_with(".js")) {
      collected.script_hashes.push_back(hash_source(text));
    }
    if (key.ends_with(".html")) {
      Page page{key, {}};
      for (const auto script : inline_scripts(text)) {
        std::string source = hash_source(script);
        if (std::ranges::find(page.script_hashes, source) == page.script_hashes.end()) {
          page.script_hashes.push_back(std::move(source));
        }
      }
      collected.pages.push_back(std::move(page));
    }

    auto compressed = compress(*bytes, key);
    if (!compressed) return std::unexpected(compressed.error());
    collected.assets.push_back(Asset{key, std::move(*compressed), bytes->size()});
  }
  return collected;
}

// A C++ string literal; octal escapes cannot run into the next character.
std::string literal(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte >= 0x7F || c == '?') {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\%03o", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string generate(const Collected& collected) {
  std::ostringstream out;
  out << "// Generated by embed_assets from the front end's build output. Do not edit.\n"
         "#include \"shell/embedded_assets.h\"\n\n"
         "namespace korvane::shell {\nnamespace {\n\n";

  for (std::size_t n = 0; n < collected.assets.size(); ++n) {
    const Asset& asset = collected.assets[n];
    out << "// " << asset.key << ": " << asset.original_size << " bytes, stored "
        << asset.compressed.size() << "\n";
    out << "constexpr std::uint8_t asset_" << n << "[] = {";
    for (std::size_t i = 0; i < asset.compressed.size(); ++i) {
      out << (i % 24 == 0 ? "\n    " : " ") << static_cast<unsigned>(asset.compressed[i]) << ',';
    }
    out << "\n};\n\n";
  }

  out << "constexpr EmbeddedAsset asset_list[] = {\n";
  for (std::size_t n = 0; n < collected.assets.size(); ++n) {
    out << "    {" << literal(collected.assets[n].key) << ", asset_" << n << "},\n";
  }
  out << "};\n\n";

  if (!collected.script_hashes.empty()) {
    out << "constexpr std::string_view script_hash_list[] = {\n";
    for (const auto& hash : collected.script_hashes) out << "    " << literal(hash) << ",\n";
    out << "};\n\n";
  }

  for (std::size_t n = 0; n < collected.pages.size(); ++n) {
    if (collected.pages[n].script_hashes.empty()) continue;
    out << "constexpr std::string_view page_" << n << "_hashes[] = {\n";
    for (const auto& hash : collected.pages[n].script_hashes) {
      out << "    " << literal(hash) << ",\n";
    }
    out << "};\n\n";
  }

  out << "constexpr PageScriptHashes page_hash_list[] = {\n";
  for (std::size_t n = 0; n < collected.pages.size(); ++n) {
    const Page& page = collected.pages[n];
    out << "    {" << literal(page.key) << ", ";
    if (page.script_hashes.empty()) {
      out << "{}";
    } else {
      out << "page_" << n << "_hashes";
    }
    out << "},\n";
  }
  out << "};\n\n";

  out << "}  // namespace\n\n"
         "constinit const EmbeddedAssetTable EMBEDDED_ASSETS{asset_list, "
      << (collected.script_hashes.empty() ? "{}" : "script_hash_list")
      << ", page_hash_list};\n\n"
         "}  // namespace korvane::shell\n";
  return out.str();
}

std::expected<void, std::string> write_output(const fs::path& out_path, const std::string& text) {
  std::error_code ec;
  if (out_path.has_parent_path()) fs::create_directories(out_path.parent_path(), ec);
  if (ec) return std::unexpected("cannot create " + out_path.parent_path().string());

  // Written beside the target and renamed, so an interrupted build never
  // leaves a half-written source behind.
  const fs::path temporary = out_path.string() + ".tmp";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!file.flush()) return std::unexpected("cannot write " + temporary.string());
  }
  fs::rename(temporary, out_path, ec);
  if (ec) return std::unexpected("cannot write " + out_path.string() + ": " + ec.message());
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: embed_assets <dist_dir> <out.cpp>\n");
    return 2;
  }
  auto collected = collect(argv[1]);
  if (!collected) {
    std::fprintf(stderr, "embed_assets: %s\n", collected.error().c_str());
    return 1;
  }
  if (auto written = write_output(argv[2], generate(*collected)); !written) {
    std::fprintf(stderr, "embed_assets: %s\n", written.error().c_str());
    return 1;
  }
  return 0;
}
