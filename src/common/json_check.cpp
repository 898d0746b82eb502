// check_json: the strict reader's rules applied by a validating scanner that
// builds nothing. Cloud replies and stored payloads that are only passed on
// go through here, so it walks the bytes once, keeps object keys as views
// into the text (only keys with escapes are decoded), and allocates nothing
// for a value without such keys past its first few objects.
//
// The rules are exactly read_json's (tests check the two agree): one value
// surrounded only by space, tab, line feed or carriage return; strings of
// valid UTF-8 without raw control characters, escapes as JSON defines them
// with \u surrogates paired (a lone one is rewritten as \ufffd in the
// carried text first); numbers in JSON's grammar whose value is finite
// as a double when it does not fit a 64-bit integer; no object naming a key
// twice (compared after unescaping); nesting up to max_depth. The first
// fault in reading order decides the error, as in the reader.

#include <array>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <locale.h>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "common/json_reader.h"
#include "common/json_surrogates.h"
#include "common/utf8.h"

namespace korvane::common {

namespace {

// Objects with more keys than this get a hash index for the duplicate check.
constexpr std::size_t kLinearKeys = 16;

// Byte classes inside a string: 0 plain, 1 ends or escapes ('"', '\\'),
// 2 control character (refused), 3 first byte of a multi-byte sequence or a
// byte that cannot start one.
constexpr std::array<unsigned char, 256> kStringClass = [] {
  std::array<unsigned char, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = 2;
  table['"'] = 1;
  table['\\'] = 1;
  for (int c = 0x80; c < 0x100; ++c) table[c] = 3;
  return table;
}();

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// strtod in the "C" locale, whatever the process locale says about the
// decimal point.
double c_strtod(const std::string& text) {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return strtod_l(text.c_str(), nullptr, c_locale);
}

class Scanner {
 public:
  Scanner(std::string_view text, std::size_t max_depth)
      : p_(text.data()), end_(text.data() + text.size()), max_depth_(max_depth) {}

  // Nothing when the text holds exactly one value by the rules.
  std::optional<JsonReadError> run() {
    skip_space();
    if (!value(0)) return error_;
    skip_space();
    if (p_ != end_) return JsonReadError::Syntax;
    return std::nullopt;
  }

 private:
  bool fail(JsonReadError error) {
    error_ = error;
    return false;
  }
  bool syntax() { return fail(JsonReadError::Syntax); }

  void skip_space() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  bool literal(std::string_view word) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) {
      return syntax();
    }
    p_ += word.size();
    return true;
  }

  bool value(std::size_t depth) {
    if (p_ == end_) return syntax();
    switch (*p_) {
      case '{':
        return object(depth);
      case '[':
        return array(depth);
      case '"':
        return string(nullptr);
      case 't':
        return literal("true");
      case 'f':
        return literal("false");
      case 'n':
        return literal("null");
      default:
        return number();
    }
  }

  bool array(std::size_t depth) {
    if (depth >= max_depth_) return fail(JsonReadError::TooDeep);
    ++p_;
    skip_space();
    if (p_ != end_ && *p_ == ']') {
      ++p_;
      return true;
    }
    for (;;) {
      if (!value(depth + 1)) return false;
      skip_space();
      if (p_ == end_) return syntax();
      if (*p_ == ',') {
        ++p_;
        skip_space();
        continue;
      }
      if (*p_ == ']') {
        ++p_;
        return true;
      }
      return syntax();
    }
  }

  bool object(std::size_t depth) {
    if (depth >= max_depth_) return fail(JsonReadError::TooDeep);
    ++p_;
    const std::size_t first_key = keys_.size();
    std::unique_ptr<std::unordered_set<std::string_view>> index;
    skip_space();
    if (p_ != end_ && *p_ == '}') {
      ++p_;
      return true;
    }
    for (;;) {
      if (p_ == end_ || *p_ != '"') return syntax();
      std::string_view key;
      if (!string(&key)) return false;
      if (!remember_key(first_key, index, key)) return fail(JsonReadError::DuplicateKey);
      skip_space();
      if (p_ == end_ || *p_ != ':') return syntax();
      ++p_;
      skip_space();
      if (!value(depth + 1)) return false;
      skip_space();
      if (p_ == end_) return syntax();
      if (*p_ == ',') {
        ++p_;
        skip_space();
        continue;
      }
      if (*p_ == '}') {
        ++p_;
        keys_.resize(first_key);
        return true;
      }
      return syntax();
    }
  }

  // False when the open object already named `key`.
  bool remember_key(std::size_t first_key, std::unique_ptr<std::unordered_set<std::string_view>>& index,
                    std::string_view key) {
    if (index) return index->insert(key).second;
    for (std::size_t i = first_key; i < keys_.size(); ++i) {
      if (keys_[i] == key) return false;
    }
    keys_.push_back(key);
    if (keys_.size() - first_key > kLinearKeys) {
      index = std::make_unique<std::unordered_set<std::string_view>>(keys_.begin() + static_cast<std::ptrdiff_t>(first_key),
                                                                      keys_.end());
    }
    return true;
  }

  // One multi-byte UTF-8 sequence starting at p_ (no overlong forms, no
  // surrogates, nothing past U+10FFFF).
  bool utf8_sequence() {
    const std::size_t length = decode_utf8_scalar(std::string_view(p_, static_cast<std::size_t>(end_ - p_))).length;
    if (length == 0) return false;
    p_ += length;
    return true;
  }

  // Four hex digits after "\u" at p_ (which points at 'u').
  std::optional<std::uint32_t> unicode_escape() {
    if (end_ - p_ < 5) return std::nullopt;
    std::uint32_t code = 0;
    for (int k = 1; k <= 4; ++k) {
      const int digit = hex_digit(p_[k]);
      if (digit < 0) return std::nullopt;
      code = code * 16 + static_cast<std::uint32_t>(digit);
    }
    p_ += 5;
    return code;
  }

  // A string at p_ (the opening quote). With `key`, its unescaped value is
  // handed back as a view that stays valid until the check ends.
  bool string(std::string_view* key) {
    ++p_;
    const char* const start = p_;
    std::string* decoded = nullptr;  // only once an escape appears in a key
    const char* copied_to = start;   // bytes before this are in `decoded`
    for (;;) {
      // Plain ASCII runs are the common case.
      while (p_ != end_ && kStringClass[static_cast<unsigned char>(*p_)] == 0) ++p_;
      if (p_ == end_) return syntax();
      const unsigned char c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        if (key != nullptr) {
          if (decoded == nullptr) {
            *key = std::string_view(start, static_cast<std::size_t>(p_ - start));
          } else {
            decoded->append(copied_to, p_);
            *key = *decoded;
          }
        }
        ++p_;
        return true;
      }
      if (c < 0x20) return syntax();
      if (c >= 0x80) {
        if (!utf8_sequence()) return syntax();
        continue;
      }
      // A backslash.
      if (key != nullptr && decoded == nullptr) decoded = &decoded_keys_.emplace_back();
      if (decoded != nullptr) decoded->append(copied_to, p_);
      if (end_ - p_ < 2) return syntax();
      ++p_;
      char plain = 0;
      switch (*p_) {
        case '"': plain = '"'; break;
        case '\\': plain = '\\'; break;
        case '/': plain = '/'; break;
        case 'b': plain = '\b'; break;
        case 'f': plain = '\f'; break;
        case 'n': plain = '\n'; break;
        case 'r': plain = '\r'; break;
        case 't': plain = '\t'; break;
        case 'u': {
          auto code = unicode_escape();
          if (!code) return syntax();
          if (*code >= 0xDC00 && *code <= 0xDFFF) return syntax();
          if (*code >= 0xD800 && *code <= 0xDBFF) {
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return syntax();
            ++p_;
            auto low = unicode_escape();
            if (!low || *low < 0xDC00 || *low > 0xDFFF) return syntax();
            *code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
          }
          if (decoded != nullptr) append_utf8(*decoded, static_cast<char32_t>(*code));
          copied_to = p_;
          continue;
        }
        default:
          return syntax();
      }
      ++p_;
      if (decoded != nullptr) decoded->push_back(plain);
      copied_to = p_;
    }
  }

  // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, finite as a double when
  // it is not a 64-bit integer.
  bool number() {
    const char* const start = p_;
    const bool negative = *p_ == '-';
    if (negative) ++p_;
    if (p_ == end_ || !is_digit(*p_)) return syntax();
    if (*p_ == '0') {
      ++p_;
    } else {
      while (p_ != end_ && is_digit(*p_)) ++p_;
    }
    const std::size_t integer_digits = static_cast<std::size_t>(p_ - start) - (negative ? 1 : 0);
    bool exponent = false;
    if (p_ != end_ && *p_ == '.') {
      ++p_;
      if (p_ == end_ || !is_digit(*p_)) return syntax();
      while (p_ != end_ && is_digit(*p_)) ++p_;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      exponent = true;
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || !is_digit(*p_)) return syntax();
      while (p_ != end_ && is_digit(*p_)) ++p_;
    }
    // Without an exponent only an integer part past DBL_MAX's 309 digits can
    // overflow; anything else that might is converted to be sure.
    if (!exponent && integer_digits <= 308) return true;
    const double value = c_strtod(std::string(start, p_));
    if (!std::isfinite(value)) return syntax();
    return true;
  }

  const char* p_;
  const char* const end_;
  const std::size_t max_depth_;
  JsonReadError error_ = JsonReadError::Syntax;
  // Keys of the objects still open, innermost last; views into the text or
  // into decoded_keys_.
  std::vector<std::string_view> keys_;
  std::deque<std::string> decoded_keys_;
};

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::expected<CheckedJson, JsonReadError> check_json(std::string text, std::size_t max_depth) {
  if (std::string_view(text).starts_with(kByteOrderMark)) return std::unexpected(JsonReadError::Syntax);
  replace_lone_surrogate_escapes(text);
  Scanner scanner(text, max_depth);
  if (auto error = scanner.run()) return std::unexpected(*error);
  return CheckedJson(std::move(text));
}

}  // namespace korvane::common
