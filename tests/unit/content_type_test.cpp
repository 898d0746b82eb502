/*
 * Checks how an asset's content type is chosen from its first bytes and its path.
 * detect_signature_type recognises binary formats and answers nothing for text,
 * extension_content_type reads the path alone, and asset_content_type combines the two. The
 * signature normally wins, with .svg paths as the exception. The small helpers build byte vectors,
 * including headers too structured for a plain literal.
 */
#include "shell/content_type.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane::shell {
namespace {

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

std::vector<std::uint8_t> bmp_header() {
  // The length is passed because the literal holds zero bytes, the first of which would otherwise
  // end the string.
  std::string header("BM\x46\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00", 18);
  return bytes(header + std::string(8, '\0'));
}

std::vector<std::uint8_t> pe_header() {
  std::string image(0x80, '\0');
  image[0] = 'M';
  image[1] = 'Z';
  // A PE file stores the offset of its PE signature at 0x3C. It is set to 0x40, which is where the
  // next statement writes that signature.
  image[0x3C] = 0x40;
  image.replace(0x40, 4, std::string("PE\0\0", 4));
  return bytes(image);
}

TEST(ContentType, DetectsFixedSignatures) {
  using namespace std::string_literals;
  // The s suffix keeps the zero bytes inside each literal. Letters such as the f of "ftyp" are
  // written as \x66 because a hex escape takes in all hex digits after it: "\x18f" would be read
  // as one escape.
  const std::pair<std::vector<std::uint8_t>, std::string_view> cases[] = {
      {bytes("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR"s), "image/png"},
      {bytes("\xFF\xD8\xFF\xE0\0\x10JFIF"s), "image/jpeg"},
      {bytes("GIF89a\x01\0"s), "image/gif"},
      {bytes("RIFF\x10\0\0\0WEBPVP8 "s), "image/webp"},
      {bmp_header(), "image/bmp"},
      {bytes("\0\0\x01\0\x01\0\x20\x20"s), "image/vnd.microsoft.icon"},
      {bytes("wOF2\0\x01\0\0"s), "application/font-woff"},
      {bytes("wOFF\0\x01\0\0"s), "font/woff"},
      {bytes("\0\x01\0\0\0\x10\0\x80"s), "font/ttf"},
      {bytes("OTTO\0\x0B\0\x80"s), "font/otf"},
      {bytes("ID3\x04\0\0\0\0"s), "audio/mpeg"},
      {bytes("RIFF\x24\0\0\0WAVEfmt "s), "audio/wav"},
      {bytes("OggS\0\x02\0\0"s), "audio/ogg"},
      {bytes("fLaC\0\0\0\x22"s), "audio/flac"},
      {bytes("\0\0\0\x18\x66typisom\0\0\x02\0"s), "video/mp4"},
      {bytes("\x1A\x45\xDF\xA3\x9F\x42\x86\x81\x01\x42\x82\x84webm"s), "video/webm"},
      {bytes("PK\x03\x04\x14\0\0\0"s), "application/zip"},
      {bytes("\x1F\x8B\x08\0\0\0\0\0"s), "application/gzip"},
      {bytes("%PDF-1.7\n"s), "application/pdf"},
      {bytes("\0asm\x01\0\0\0"s), "application/wasm"},
      {pe_header(), "application/vnd.microsoft.portable-executable"},
      {bytes("\x7F\x45LF\x02\x01\x01"s), "application/x-executable"},
  };
  for (const auto& [body, expected] : cases) {
    auto detected = detect_signature_type(body);
    ASSERT_TRUE(detected.has_value()) << expected;
    EXPECT_EQ(*detected, expected);
  }
}

TEST(ContentType, TextIsNeverDetected) {
  // Some of these begin like a binary format. The MZ line is more than 64 characters long, so
  // there are bytes to read at 0x3C and the PE check has to fail on their content, not on the
  // length.
  const std::string_view texts[] = {
      "",
      "<!doctype html><html></html>",
      "import{a as b}from\"./x.js\";",
      ":root{--accent:#0b2a3d}",
      "BMW,Audi\n1,2\n",  // "BM" without a bitmap header
      "MZ is not an executable without its PE header, however long this text is made to be.",
      "FORMAT: plain text",
      "{\"a\":1}",
  };
  for (const auto text : texts) {
    EXPECT_FALSE(detect_signature_type(bytes(text)).has_value()) << text;
  }
}

TEST(ContentType, ExtensionTable) {
  // An unlisted extension, or none, gives text/html; .png does too, as images are left to the
  // signature. The extension comes from the last dot of the last path segment, so "v1.2/page" has
  // none and "archive.tar.css" is CSS.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"a.css", "text/css"},
      {"a.less", "text/css"},
      {"a.sass", "text/css"},
      {"a.styl", "text/css"},
      {"a.csv", "text/csv"},
      {"a.html", "text/html"},
      {"a.ico", "image/vnd.microsoft.icon"},
      {"a.js", "text/javascript"},
      {"a.mjs", "text/javascript"},
      {"a.json", "application/json"},
      {"a.jsonld", "application/ld+json"},
      {"a.mp4", "video/mp4"},
      {"a.rtf", "application/rtf"},
      {"a.svg", "image/svg+xml"},
      {"a.txt", "text/plain"},
      {"a.bin", "application/octet-stream"},
      {"a.png", "text/html"},
      {"overview", "text/html"},
      {"v1.2/page", "text/html"},
      {"archive.tar.css", "text/css"},
  };
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(extension_content_type(path), expected) << path;
  }
}

TEST(ContentType, SignatureWinsExceptForSvgPaths) {
  const auto png = bytes(std::string("\x89PNG\r\n\x1A\n", 8));
  EXPECT_EQ(asset_content_type("assets/logo.css", png), "image/png");
  // The same PNG bytes that win over .css lose to .svg.
  EXPECT_EQ(asset_content_type("assets/logo.svg", png), "image/svg+xml");
  EXPECT_EQ(asset_content_type("assets/app.js", bytes("export{}")), "text/javascript");
}

}  // namespace
}  // namespace korvane::shell
