// Per-request cost of serving the script bundle through the asset cache the
// window uses (lookup, then a copy of the body decompressed by the first
// request) against handing out a copy of the same bytes already held
// uncompressed in memory.

#include <brotli/encode.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "platform/process_heap.h"
#include "shell/asset_resolver.h"
#include "shell/shell_config.h"

namespace {

using namespace korvane;

// Minified-bundle-like text: a few hundred identifiers reused in varied
// statements, so it compresses about as well as a real bundle (~3.5-4x).
std::string make_bundle(std::size_t size) {
  std::mt19937 random(20240523);
  const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_$";
  std::vector<std::string> names;
  for (int i = 0; i < 600; ++i) {
    std::string name;
    const int length = 1 + static_cast<int>(random() % 9);
    for (int k = 0; k < length; ++k) name += alphabet[random() % (sizeof alphabet - 1)];
    names.push_back(name);
  }
  const auto name = [&] { return names[random() % names.size()]; };
  const auto number = [&] { return std::to_string(random() % 100000); };
  std::string text = "import{r as e,j as t}from\"./vendor.js\";";
  while (text.size() < size) {
    switch (random() % 6) {
      case 0:
        text += "function " + name() + "(" + name() + "," + name() + "){return " + name() + "." +
                name() + "(" + number() + ")}";
        break;
      case 1:
        text += "const " + name() + "=" + name() + "?." + name() + "??\"" + name() + " " + name() +
                "\";";
        break;
      case 2:
        text += "t.jsx(\"div\",{className:\"" + name() + " " + name() + "-" + number() +
                "\",children:" + name() + "});";
        break;
      case 3:
        text += "if(" + name() + "===" + number() + ")" + name() + "+=" + name() + ".length;";
        break;
      case 4:
        text += "let " + name() + "=[" + number() + "," + number() + "," + name() + "];";
        break;
      default:
        text += "e.useEffect(()=>{" + name() + "(" + name() + ")},[" + name() + "]);";
        break;
    }
  }
  text.resize(size);
  return text;
}

std::vector<std::uint8_t> compress(const std::string& text) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  std::size_t size = out.size();
  BrotliEncoderCompress(11, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                        reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data());
  out.resize(size);
  return out;
}

}  // namespace

int main() {
  korvane::platform::hold_freed_heap_between_bursts();  // as the app runs
  const std::string bundle = make_bundle(480 * 1024);
  const std::vector<std::uint8_t> plain(bundle.begin(), bundle.end());
  const std::vector<std::uint8_t> stored = compress(bundle);
  std::fprintf(stderr, "asset_serving: bundle %zu bytes, stored %zu (%.2fx)\n", plain.size(),
               stored.size(),
               static_cast<double>(plain.size()) / static_cast<double>(stored.size()));

  const std::vector<std::uint8_t> page = compress("<!doctype html><div id=\"root\"></div>");
  const shell::EmbeddedAsset assets[] = {{"/assets/index-bench.js", stored}, {"/index.html", page}};
  const shell::EmbeddedAssetTable table{assets, {}, {}};

  shell::AssetCache cache(table);
  // The first request decompresses; median_micros' warm-up batch makes it.
  const double ours = bench::median_micros(
      [&] {
        auto response = cache.resolve("/assets/index-bench.js", shell::CONTENT_SECURITY_POLICY);
        if (!response || response->body.size() != plain.size()) std::abort();
        bench::keep(response->body.data());
      },
      1000);
  const double floor = bench::median_micros(
      [&] {
        std::vector<std::uint8_t> copy(plain.begin(), plain.end());
        bench::keep(copy.data());
      },
      1000);

  // After the first request the body is one copy plus the path lookup.
  bench::report("asset_serving_bundle", ours, floor, "us", 2.0);
  return 0;
}
