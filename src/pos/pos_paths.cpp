#include "pos/pos_paths.h"


namespace korvane::pos {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool is_unreserved(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

void append_escaped(std::string& out, unsigned char byte) {
  out.push_back('%');
  out.push_back(kHex[byte >> 4]);
  out.push_back(kHex[byte & 0x0F]);
}

// "." and ".." after undoing "%2e"/"%2E" escapes, as the URL parser counts
// dot segments.
bool is_dot_segment(std::string_view text) {
  std::string dots;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '.') {
      dots.push_back('.');
      ++i;
    } else if (text.substr(i, 3) == "%2e" || text.substr(i, 3) == "%2E") {
      dots.push_back('.');
      i += 3;
    } else {
      return false;
    }
  }
  return dots == "." || dots == "..";
}

std::string outlet_root(PosOutlet outlet) { return "pos/" + std::string(pos_outlet_text(outlet)); }

}  // namespace

std::optional<std::string> encode_path_segment(std::string_view text) {
  if (text.empty() || is_dot_segment(text)) return std::nullopt;
  std::string segment;
  segment.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (is_unreserved(byte)) {
      segment.push_back(c);
    } else {
      append_escaped(segment, byte);
    }
  }
  return segment;
}

std::string encode_query_value(std::string_view text) {
  std::string value;
  value.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (is_unreserved(byte) || byte == ':') {
      value.push_back(c);
    } else {
      append_escaped(value, byte);
    }
  }
  return value;
}

std::string pos_bootstrap_path(PosOutlet outlet) { return outlet_root(outlet) + "/bootstrap"; }

std::string pos_orders_path(PosOutlet outlet) { return outlet_root(outlet) + "/orders"; }

std::string pos_history_path(PosOutlet outlet, std::string_view from, std::string_view to) {
  return outlet_root(outlet) + "/orders/history?from=" + encode_query_value(from) + "&to=" + encode_query_value(to);
}

std::string pos_complete_path(PosOutlet outlet, std::string_view order_segment) {
  return outlet_root(outlet) + "/orders/" + std::string(order_segment) + "/complete";
}

std::string pos_void_path(PosOutlet outlet, std::string_view order_id) {
  return outlet_root(outlet) + "/orders/" + std::string(order_id) + "/void";
}

std::string pos_production_status_path(PosOutlet outlet, std::string_view order_id) {
  return outlet_root(outlet) + "/orders/" + std::string(order_id) + "/production-status";
}

}  // namespace korvane::pos
