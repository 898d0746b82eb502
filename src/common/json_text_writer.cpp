/*
 * Builds compact JSON by appending to one string, with a single flag deciding the commas. Keys and
 * values first pass through before_value; opening a container or writing a key clears the flag,
 * and a finished value or container sets it, so no stack of nesting levels is kept. Bad UTF-8 does
 * not stop the writing: it is remembered and makes finish answer nullopt.
 */
#include "common/json_text_writer.h"

#include "common/utf8.h"

namespace korvane::common {

// For [1,2] the flag is cleared by the bracket, so 1 gets no comma and sets it; 2 then gets one.
void JsonTextWriter::before_value() {
  if (need_comma_) out_.push_back(',');
  need_comma_ = true;
}

void JsonTextWriter::begin_object() {
  before_value();
  out_.push_back('{');
  need_comma_ = false;
}

void JsonTextWriter::end_object() {
  out_.push_back('}');
  need_comma_ = true;
}

void JsonTextWriter::begin_array() {
  before_value();
  out_.push_back('[');
  need_comma_ = false;
}

void JsonTextWriter::end_array() {
  out_.push_back(']');
  need_comma_ = true;
}

void JsonTextWriter::key(std::string_view name) {
  before_value();
  quoted(name);
  out_.push_back(':');
  need_comma_ = false;  // the member's value follows without a comma
}

void JsonTextWriter::string(std::string_view text) {
  before_value();
  quoted(text);
}

void JsonTextWriter::integer(std::int64_t value) {
  before_value();
  out_ += std::to_string(value);
}

void JsonTextWriter::null() {
  before_value();
  out_ += "null";
}

void JsonTextWriter::string_or_null(const std::optional<std::string>& text) {
  if (text) {
    string(*text);
  } else {
    null();
  }
}

void JsonTextWriter::checked(const CheckedJson& value) {
  before_value();
  out_ += value.text();
}

// The escapes nlohmann writes: the two-character forms for quote, backslash
// and \b \f \n \r \t, \u00xx (lower-case hex) for other control characters,
// everything else (UTF-8 included) as it is.
void JsonTextWriter::quoted(std::string_view text) {
  if (!is_valid_utf8(text)) valid_ = false;
  static constexpr char kHex[] = "0123456789abcdef";
  out_.push_back('"');
  // Start of the run not yet copied. Bytes that need no escape are appended in one piece when an
  // escape or the end is reached.
  std::size_t plain_from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out_.append(text.substr(plain_from, i - plain_from));
    plain_from = i + 1;
    switch (c) {
      case '"': out_ += "\\\""; break;
      case '\\': out_ += "\\\\"; break;
      case '\b': out_ += "\\b"; break;
      case '\f': out_ += "\\f"; break;
      case '\n': out_ += "\\n"; break;
      case '\r': out_ += "\\r"; break;
      case '\t': out_ += "\\t"; break;
      default:
        out_ += "\\u00";
        out_.push_back(kHex[c >> 4]);
        out_.push_back(kHex[c & 0xF]);
        break;
    }
  }
  out_.append(text.substr(plain_from));
  out_.push_back('"');
}

// Nothing parses the text again here, so its form rests on the caller's balanced calls.
std::optional<CheckedJson> JsonTextWriter::finish() && {
  if (!valid_) return std::nullopt;
  return CheckedJson(std::move(out_));
}

}  // namespace korvane::common
