#include "common/url_detail.h"

namespace korvane::common::url_detail {

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && is_ascii_hex_digit(text[i + 1]) &&
        is_ascii_hex_digit(text[i + 2])) {
      out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

namespace {

// The UTF-8 sequence at the start of `text`: how many bytes its lead byte
// announces (0 for a byte that cannot lead) and how many of them are there and
// well-formed. A short or broken sequence stands for one U+FFFD covering its
// well-formed prefix (at least one byte), as UTF-8 decoders do.
struct Sequence {
  std::size_t announced;
  std::size_t present;
};

Sequence scan_sequence(std::string_view text) {
  const unsigned char lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return {1, 1};
  std::size_t announced = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    announced = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    announced = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    announced = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return {0, 1};
  }
  std::size_t present = 1;
  while (present < announced && present < text.size()) {
    const unsigned char next = static_cast<unsigned char>(text[present]);
    if (next < (present == 1 ? low : 0x80) || next > (present == 1 ? high : 0xBF)) break;
    ++present;
  }
  return {announced, present};
}

}  // namespace

std::string to_well_formed_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const Sequence sequence = scan_sequence(text.substr(i));
    if (sequence.present == sequence.announced) {
      out.append(text.substr(i, sequence.present));
    } else {
      out.append("\xEF\xBF\xBD");
    }
    i += sequence.present;
  }
  return out;
}

}  // namespace korvane::common::url_detail
