/*
 * Works out a Content-Type by comparing the leading bytes of a body with known signatures and,
 * when none fits, by the extension of the requested path. Plain fixed signatures sit in one table
 * that is tried first; formats that need a second look, such as a length, a brand or an offset to
 * follow, have their own small functions tried after it. Every reader checks the body's length
 * before touching it, so an empty or cut-off body just fails to match. The types returned are
 * views of string literals and outlive the body.
 */
#include "shell/content_type.h"

#include <array>
#include <cstring>

namespace korvane::shell {
namespace {

using Bytes = std::span<const std::uint8_t>;

// The length test comes first so that memcmp stays inside the body. "ustar" at offset 257, for
// example, needs a body of at least 262 bytes.
bool starts_with(Bytes body, std::size_t offset, std::string_view signature) {
  if (body.size() < offset + signature.size()) return false;
  return std::memcmp(body.data() + offset, signature.data(), signature.size()) == 0;
}

bool starts_with(Bytes body, std::string_view signature) { return starts_with(body, 0, signature); }

// Builds the number byte by byte, so the host's byte order and alignment do not matter: 28 00 00
// 00 gives 40. It does no bounds check; the caller must know that offset + 4 bytes exist.
std::uint32_t read_le32(Bytes body, std::size_t offset) {
  return static_cast<std::uint32_t>(body[offset]) |
         static_cast<std::uint32_t>(body[offset + 1]) << 8 |
         static_cast<std::uint32_t>(body[offset + 2]) << 16 |
         static_cast<std::uint32_t>(body[offset + 3]) << 24;
}

// "BM" alone is too weak a signature for a server that mostly sends text, so
// the DIB header size has to be one of the defined ones as well.
bool is_bmp(Bytes body) {
  // 18 bytes cover the four-byte size field read at offset 14.
  if (body.size() < 18 || !starts_with(body, "BM")) return false;
  const std::uint32_t dib = read_le32(body, 14);
  return dib == 12 || dib == 40 || dib == 52 || dib == 56 || dib == 64 || dib == 108 || dib == 124;
}

bool is_ico(Bytes body) {
  // The explicit length 4 is needed because the signature begins with a zero byte, where a plain
  // literal would end at once. Bytes 4 and 5 hold the image count, so an icon file with no images
  // is not accepted.
  return body.size() >= 6 && starts_with(body, std::string_view("\x00\x00\x01\x00", 4)) &&
         (body[4] != 0 || body[5] != 0);
}

// "MZ" likewise: require the PE header the DOS stub points to.
bool is_pe_executable(Bytes body) {
  // 0x40 bytes cover the four-byte offset field at 0x3C.
  if (body.size() < 0x40 || !starts_with(body, "MZ")) return false;
  // This offset comes from the body and may be larger than it; starts_with compares it with the
  // body's size before reading.
  const std::uint32_t pe_offset = read_le32(body, 0x3C);
  return starts_with(body, pe_offset, std::string_view("PE\x00\x00", 4));
}

// Four-letter ASCII signatures could start a text file, so these need more.
bool is_aiff(Bytes body) {
  // Bytes 4 to 7 hold the chunk length, which varies, so they are skipped.
  return starts_with(body, "FORM") &&
         (starts_with(body, 8, "AIFF") || starts_with(body, 8, "AIFC"));
}

bool is_bzip2(Bytes body) {
  // The digit and one of two six-byte markers must follow "BZh", so a text that begins "BZh9
  // notes" is not taken for an archive.
  return starts_with(body, "BZh") && body.size() >= 4 && body[3] >= '1' && body[3] <= '9' &&
         (starts_with(body, 4, "1AY&SY") || starts_with(body, 4, "\x17\x72\x45\x38\x50\x90"));
}

bool is_mp3(Bytes body) {
  if (starts_with(body, "ID3")) return true;
  // Files without an ID3 tag start directly with an audio frame, recognised by its first two
  // bytes. The second bytes accepted here and in is_aac do not overlap, so the order of the two
  // checks does not matter.
  return body.size() >= 2 && body[0] == 0xFF &&
         (body[1] == 0xFB || body[1] == 0xF3 || body[1] == 0xF2);
}

bool is_aac(Bytes body) {
  return body.size() >= 2 && body[0] == 0xFF && (body[1] == 0xF1 || body[1] == 0xF9);
}

// ISO base media files: "ftyp" at offset 4, then the major brand.
std::optional<std::string_view> iso_media_type(Bytes body) {
  // The "ftyp" match proves only 8 bytes; the brand takes up bytes 8 to 11, hence the 12.
  if (!starts_with(body, 4, "ftyp") || body.size() < 12) return std::nullopt;
  // Brands are four characters padded with spaces, so "qt  " has to be compared with both of its
  // spaces.
  const std::string_view brand(reinterpret_cast<const char*>(body.data()) + 8, 4);
  if (brand == "avif" || brand == "avis") return "image/avif";
  if (brand == "heic" || brand == "heix" || brand == "mif1") return "image/heif";
  if (brand == "M4A " || brand == "M4B ") return "audio/mp4";
  if (brand == "qt  ") return "video/quicktime";
  if (brand == "M4V " || brand == "M4VH" || brand == "M4VP") return "video/x-m4v";
  if (brand == "3gp4" || brand == "3gp5" || brand == "3gp6" || brand == "3ge6" || brand == "3gg6")
    return "video/3gpp";
  if (brand == "isom" || brand == "iso2" || brand == "iso4" || brand == "iso5" || brand == "iso6" ||
      brand == "mp41" || brand == "mp42" || brand == "avc1" || brand == "dash" || brand == "MSNV" ||
      brand == "F4V " || brand == "NDAS")
    return "video/mp4";
  // An unlisted brand gives no type, which leaves the choice to the later checks and finally the
  // extension.
  return std::nullopt;
}

std::optional<std::string_view> riff_type(Bytes body) {
  if (!starts_with(body, "RIFF")) return std::nullopt;
  if (starts_with(body, 8, "WEBP")) return "image/webp";
  if (starts_with(body, 8, "WAVE")) return "audio/wav";
  if (starts_with(body, 8, "AVI ")) return "video/x-msvideo";
  return std::nullopt;
}

// Matroska and WebM share the EBML signature; the doctype tells them apart.
std::optional<std::string_view> ebml_type(Bytes body) {
  if (!starts_with(body, "\x1A\x45\xDF\xA3")) return std::nullopt;
  // The doctype is looked for in the first 64 bytes only, or fewer in a short body. An EBML file
  // without "webm" there is reported as Matroska.
  const std::string_view head(reinterpret_cast<const char*>(body.data()),
                              body.size() < 64 ? body.size() : 64);
  if (head.find("webm") != std::string_view::npos) return "video/webm";
  return "video/x-matroska";
}

struct Signature {
  std::size_t offset;
  std::string_view bytes;
  std::string_view type;
};

using namespace std::string_view_literals;

// The sv suffix keeps zero bytes in the length: "II*\x00"sv has four bytes, while a view made from
// the plain literal would stop at three. A hex escape also swallows any hex digits after it, so
// the E of "ELF" is written \x45 rather than run into \x7F.
constexpr std::array SIGNATURES{
    // images
    Signature{0, "\x89PNG\r\n\x1A\n"sv, "image/png"},
    Signature{0, "\xFF\xD8\xFF"sv, "image/jpeg"},
    Signature{0, "GIF87a"sv, "image/gif"},
    Signature{0, "GIF89a"sv, "image/gif"},
    Signature{0, "II*\x00"sv, "image/tiff"},
    Signature{0, "MM\x00*"sv, "image/tiff"},
    Signature{0, "\x00\x00\x02\x00"sv, "image/x-icon"},  // cursor
    Signature{0, "8BPS\x00\x01"sv, "image/vnd.adobe.photoshop"},
    Signature{0, "\xFF\x0A"sv, "image/jxl"},
    Signature{0, "\x00\x00\x00\x0CJXL \x0D\x0A\x87\x0A"sv, "image/jxl"},
    // fonts
    Signature{0, "wOF2"sv, "application/font-woff"},
    Signature{0, "wOFF"sv, "font/woff"},
    Signature{0, "\x00\x01\x00\x00\x00"sv, "font/ttf"},
    Signature{0, "OTTO"sv, "font/otf"},
    // audio
    Signature{0, "fLaC"sv, "audio/flac"},
    Signature{0, "OggS"sv, "audio/ogg"},
    Signature{0, "MThd"sv, "audio/midi"},
    Signature{0, "#!AMR"sv, "audio/amr"},
    // video
    Signature{0, "FLV\x01"sv, "video/x-flv"},
    Signature{0, "\x00\x00\x01\xBA"sv, "video/mpeg"},
    Signature{0, "\x00\x00\x01\xB3"sv, "video/mpeg"},
    // archives
    Signature{0, "PK\x03\x04"sv, "application/zip"},
    Signature{0, "PK\x05\x06"sv, "application/zip"},
    Signature{0, "PK\x07\x08"sv, "application/zip"},
    Signature{0, "\x1F\x8B\x08"sv, "application/gzip"},
    Signature{0, "7z\xBC\xAF\x27\x1C"sv, "application/x-7z-compressed"},
    Signature{0, "\xFD\x37zXZ\x00"sv, "application/x-xz"},
    Signature{0, "\x28\xB5\x2F\xFD"sv, "application/zstd"},
    Signature{0, "Rar!\x1A\x07"sv, "application/vnd.rar"},
    Signature{257, "ustar"sv, "application/x-tar"},
    Signature{0, "SQLite format 3\x00"sv, "application/vnd.sqlite3"},
    // documents
    Signature{0, "%PDF-"sv, "application/pdf"},
    // executables
    Signature{0, "\x00\x61sm"sv, "application/wasm"},
    Signature{0, "\x7F\x45LF"sv, "application/x-executable"},
};

}  // namespace

std::optional<std::string_view> detect_signature_type(std::span<const std::uint8_t> body) {
  // The first row that matches decides.
  for (const auto& s : SIGNATURES) {
    if (starts_with(body, s.offset, s.bytes)) return s.type;
  }
  if (auto t = riff_type(body)) return t;
  if (auto t = iso_media_type(body)) return t;
  if (auto t = ebml_type(body)) return t;
  if (is_bmp(body)) return "image/bmp";
  if (is_ico(body)) return "image/vnd.microsoft.icon";
  if (is_aiff(body)) return "audio/aiff";
  if (is_bzip2(body)) return "application/x-bzip2";
  if (is_mp3(body)) return "audio/mpeg";
  if (is_aac(body)) return "audio/aac";
  if (is_pe_executable(body)) return "application/vnd.microsoft.portable-executable";
  return std::nullopt;
}

std::string_view extension_content_type(std::string_view path) {
  // The last dot of the whole path counts, even one in a folder name: "/v1.2/page" yields
  // "2/page", which is unknown and so becomes "text/html". The comparison is exact and
  // case-sensitive, so "CSS" is unknown too.
  const auto dot = path.rfind('.');
  if (dot == std::string_view::npos) return "text/html";
  const std::string_view ext = path.substr(dot + 1);
  if (ext == "css" || ext == "less" || ext == "sass" || ext == "styl") return "text/css";
  if (ext == "csv") return "text/csv";
  if (ext == "html") return "text/html";
  if (ext == "ico") return "image/vnd.microsoft.icon";
  if (ext == "js" || ext == "mjs") return "text/javascript";
  if (ext == "json") return "application/json";
  if (ext == "jsonld") return "application/ld+json";
  if (ext == "mp4") return "video/mp4";
  if (ext == "rtf") return "application/rtf";
  if (ext == "svg") return "image/svg+xml";
  if (ext == "txt") return "text/plain";
  if (ext == "bin") return "application/octet-stream";
  return "text/html";
}

std::string_view asset_content_type(std::string_view requested_path,
                                    std::span<const std::uint8_t> body) {
  // SVG is text; sniffing it could only go wrong.
  if (!requested_path.ends_with(".svg")) {
    // A signature outweighs the name: a PNG body requested as "/logo.css" is served as
    // "image/png".
    if (auto detected = detect_signature_type(body); detected && *detected != "text/plain") {
      return *detected;
    }
  }
  return extension_content_type(requested_path);
}

}  // namespace korvane::shell
