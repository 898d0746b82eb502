#include "common/json_reader.h"

#include <string>
#include <vector>

#include "common/json_surrogates.h"

namespace korvane::common {

namespace {

using nlohmann::json;

// Builds the value through nlohmann's SAX interface so that duplicate keys
// and excessive nesting stop the parse at once instead of being merged or
// built first.
class StrictBuilder {
 public:
  explicit StrictBuilder(std::size_t max_depth) : max_depth_(max_depth) {}

  json take() { return std::move(root_); }
  [[nodiscard]] JsonReadError error() const { return error_; }

  bool null() { return put(json(nullptr)); }
  bool boolean(bool value) { return put(json(value)); }
  bool number_integer(json::number_integer_t value) { return put(json(value)); }
  bool number_unsigned(json::number_unsigned_t value) { return put(json(value)); }
  bool number_float(json::number_float_t value, const json::string_t& /*text*/) {
    return put(json(value));
  }
  bool string(json::string_t& value) { return put(json(std::move(value))); }
  bool binary(json::binary_t& /*value*/) { return fail(JsonReadError::Syntax); }

  bool start_object(std::size_t /*size*/) { return open(json::object()); }
  bool key(json::string_t& name) {
    json& object = *stack_.back();
    if (object.contains(name)) return fail(JsonReadError::DuplicateKey);
    pending_member_ = &object[std::move(name)];
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t /*size*/) { return open(json::array()); }
  bool end_array() { return close(); }

  bool parse_error(std::size_t /*position*/, const std::string& /*last_token*/,
                   const nlohmann::detail::exception& /*ex*/) {
    return fail(JsonReadError::Syntax);
  }

 private:
  // Places a finished scalar or a new container where the parse stands and
  // answers where it went.
  json* place(json&& value) {
    if (stack_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    json& parent = *stack_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    *pending_member_ = std::move(value);
    return pending_member_;
  }

  bool put(json&& value) {
    place(std::move(value));
    return true;
  }

  bool open(json&& container) {
    if (stack_.size() >= max_depth_) return fail(JsonReadError::TooDeep);
    stack_.push_back(place(std::move(container)));
    return true;
  }

  bool close() {
    stack_.pop_back();
    return true;
  }

  bool fail(JsonReadError error) {
    error_ = error;
    return false;
  }

  std::size_t max_depth_;
  json root_;
  // Containers still open; pointers stay valid because a parent only grows
  // after the child on top of it has been closed.
  std::vector<json*> stack_;
  json* pending_member_ = nullptr;
  JsonReadError error_ = JsonReadError::Syntax;
};

// Walks the text without building it, keeping only the keys of the objects
// still open, and stops at the first key an object already holds.
class DuplicateFinder {
 public:
  std::vector<std::string> take() { return std::move(found_); }

  bool null() { return value(); }
  bool boolean(bool /*value*/) { return value(); }
  bool number_integer(json::number_integer_t /*value*/) { return value(); }
  bool number_unsigned(json::number_unsigned_t /*value*/) { return value(); }
  bool number_float(json::number_float_t /*value*/, const json::string_t& /*text*/) { return value(); }
  bool string(json::string_t& /*value*/) { return value(); }
  bool binary(json::binary_t& /*value*/) { return false; }

  bool start_object(std::size_t /*size*/) {
    frames_.push_back(Frame{true, {}, {}, 0});
    return true;
  }
  bool key(json::string_t& name) {
    Frame& object = frames_.back();
    for (const std::string& seen : object.keys) {
      if (seen == name) {
        for (std::size_t i = 0; i + 1 < frames_.size(); ++i) found_.push_back(step(frames_[i]));
        found_.push_back(name);
        return false;
      }
    }
    object.keys.push_back(name);
    object.current = std::move(name);
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t /*size*/) {
    frames_.push_back(Frame{false, {}, {}, 0});
    return true;
  }
  bool end_array() { return close(); }
  bool parse_error(std::size_t /*position*/, const std::string& /*last_token*/,
                   const nlohmann::detail::exception& /*ex*/) {
    return false;
  }

 private:
  struct Frame {
    bool object;
    std::vector<std::string> keys;
    std::string current;  // the member being read
    std::size_t index;    // the element being read
  };

  static std::string step(const Frame& frame) {
    if (frame.object) return frame.current;
    // Appended, not "[" + text: GCC 12 at -O3 reads the insert at the front
    // as a copy past the largest object.
    std::string text = "[";
    text += std::to_string(frame.index);
    text += ']';
    return text;
  }

  // One value of the enclosing array is done.
  bool value() {
    if (!frames_.empty() && !frames_.back().object) ++frames_.back().index;
    return true;
  }
  bool close() {
    frames_.pop_back();
    return value();
  }

  std::vector<Frame> frames_;
  std::vector<std::string> found_;
};

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::expected<nlohmann::json, JsonReadError> read_json(std::string_view text,
                                                       std::size_t max_depth) {
  // nlohmann skips a leading byte-order mark; JSON text on its own must not
  // carry one.
  if (text.starts_with(kByteOrderMark)) return std::unexpected(JsonReadError::Syntax);
  // The parser refuses a lone surrogate; it is read as U+FFFD instead.
  std::string patched;
  if (has_lone_surrogate_escape(text)) {
    patched.assign(text);
    replace_lone_surrogate_escapes(patched);
    text = patched;
  }
  StrictBuilder builder(max_depth);
  try {
    const char* begin = text.data();
    if (!json::sax_parse(begin, begin + text.size(), &builder)) {
      return std::unexpected(builder.error());
    }
  } catch (const json::exception&) {
    return std::unexpected(JsonReadError::Syntax);
  }
  // nlohmann stops at a NUL byte as if the text ended there; whatever
  // follows it must not be dropped unread.
  if (text.find('\0') != std::string_view::npos) return std::unexpected(JsonReadError::Syntax);
  return builder.take();
}

std::vector<std::string> locate_duplicate_key(std::string_view text) {
  DuplicateFinder finder;
  try {
    const char* begin = text.data();
    json::sax_parse(begin, begin + text.size(), &finder);
  } catch (const json::exception&) {
    return {};
  }
  return finder.take();
}

}  // namespace korvane::common
