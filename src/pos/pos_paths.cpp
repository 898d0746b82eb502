/*
 * Builds the request paths from an outlet root such as "pos/BAR" plus a fixed tail, with no
 * leading slash. Only the history window's two values are encoded here; order ids are inserted
 * unchanged, so callers must encode or check them first.
 */
#include "pos/pos_paths.h"


namespace korvane::pos {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Plain ASCII ranges, so the result does not depend on the locale.
bool is_unreserved(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

// The high four bits come first: "+" is 0x2B, which gives "%2B".
void append_escaped(std::string& out, unsigned char byte) {
  out.push_back('%');
  out.push_back(kHex[byte >> 4]);
  out.push_back(kHex[byte & 0x0F]);
}

std::string outlet_root(PosOutlet outlet) { return "pos/" + std::string(pos_outlet_text(outlet)); }

}  // namespace

// Works byte by byte, so a character of several UTF-8 bytes becomes several escapes. "08:00+02:00"
// becomes "08:00%2B02:00".
std::string encode_query_value(std::string_view text) {
  std::string value;
  // Only a starting size: an escaped byte takes three characters, so the string may still grow.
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
