// The URL Standard's host parser: domains (through UTS #46 processing),
// IPv4 in its numeric forms, IPv6 and the opaque hosts of other schemes.
#include <idn2.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include "common/url_detail.h"

namespace korvane::common::url_detail {
namespace {

bool is_forbidden_host_code_point(char c) {
  switch (c) {
    case '\0': case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':':
    case '<': case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
      return true;
    default:
      return false;
  }
}

// The host rule plus the remaining control bytes, DEL and "%". A "%" still present after
// percent-decoding ("a%zz", or "%2525", which decodes to "%25") makes a domain fail, whereas an
// opaque host may keep its "%".
bool is_forbidden_domain_code_point(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return is_forbidden_host_code_point(c) || byte < 0x20 || c == '%' || byte == 0x7F;
}

bool is_ascii(std::string_view text) {
  // The cast matters where char is signed: bytes from 0x80 up would be negative and pass the
  // comparison.
  return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Returns at least one part, so callers may use back() unchecked: "" gives one empty part and
// "1.2." gives "1", "2" and "". The parts are views into `text`, which must outlive them.
std::vector<std::string_view> split_on_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, dot - start));
    start = dot + 1;
  }
}

struct Idn2Free {
  void operator()(uint8_t* p) const { idn2_free(p); }
};

// UTS #46 ToASCII, non-transitional, through libidn2. libidn2 is stricter than
// the standard's settings in places (symbols IDNA2008 disallows, "--" in the
// third and fourth place, leading or trailing hyphens, DNS length limits):
// such non-ASCII hosts fail here.
std::optional<std::string> domain_to_ascii(std::string_view domain) {
  // An ASCII domain is only lower-cased: the standard's data accepts A-labels
  // such as "xn--" that IDNA would refuse, and libidn2's DNS length limits
  // must not reach names the standard takes.
  if (is_ascii(domain)) {
    std::string lowered(domain);
    std::ranges::transform(lowered, lowered.begin(), ascii_lower);
    return lowered;
  }
  // NUL is a forbidden domain code point; it would also cut the C string.
  if (domain.find('\0') != std::string_view::npos) return std::nullopt;
  // The copy supplies the terminating NUL that a string_view does not guarantee.
  const std::string input(domain);
  uint8_t* raw = nullptr;
  const int rc = idn2_lookup_u8(reinterpret_cast<const uint8_t*>(input.c_str()), &raw,
                                IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL);
  // Takes ownership before `rc` is looked at, so the buffer is released on the failing path too.
  const std::unique_ptr<uint8_t, Idn2Free> output(raw);
  if (rc != IDN2_OK || output == nullptr) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(output.get()));
}

// An IPv4 number in decimal, octal ("0" prefix) or hexadecimal ("0x"). Values
// beyond 32 bits are capped: they fail the range checks all the same.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
  // An empty part is no number, which makes "1..2" fail as an address. A bare "0x" does count, as
  // zero, because the loop below then has no digits to refuse.
  if (input.empty()) return std::nullopt;
  int radix = 10;
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    input.remove_prefix(2);
    // The prefix fixes the radix before any digit is read, so "010" is 8 and "08" fails on its
    // last digit. A lone "0" is too short for either prefix and stays decimal.
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    input.remove_prefix(1);
    radix = 8;
  }
  // The cap lies above the largest limit in parse_ipv4, 2^32, so a capped value is still refused
  // there. It is also low enough that cap * 16 + 15 fits in 64 bits, so the multiplication cannot
  // wrap however long the input is.
  constexpr std::uint64_t kCap = std::uint64_t{1} << 40;
  std::uint64_t value = 0;
  for (const char c : input) {
    int digit = -1;
    if (radix == 16 && is_ascii_hex_digit(c)) digit = hex_value(c);
    if (radix == 10 && c >= '0' && c <= '9') digit = c - '0';
    if (radix == 8 && c >= '0' && c <= '7') digit = c - '0';
    if (digit < 0) return std::nullopt;
    value = std::min(kCap, value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit));
  }
  return value;
}

// Decides whether a domain must be an IPv4 address. After a yes there is no way back to a domain:
// "foo.1" then fails in parse_ipv4 and the host is refused. One trailing dot is ignored.
bool ends_in_a_number(std::string_view input) {
  auto parts = split_on_dots(input);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  if (!last.empty() && std::ranges::all_of(last, [](char c) { return c >= '0' && c <= '9'; })) {
    return true;
  }
  return parse_ipv4_number(last).has_value();
}

std::optional<std::uint32_t> parse_ipv4(std::string_view input) {
  auto parts = split_on_dots(input);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (const std::string_view part : parts) {
    const auto number = parse_ipv4_number(part);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  // The last number fills all the bytes the earlier ones leave. "1.2.3" has three numbers, so the
  // last may go up to 2^16 - 1 and the address is 1.2.0.3. With one to four numbers, as ensured
  // above, the shift is between 8 and 32.
  const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) return std::nullopt;
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(address);
}

std::string serialize_ipv4(std::uint32_t address) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xFF);
    if (shift > 0) out.push_back('.');
  }
  return out;
}

using Ipv6Address = std::array<std::uint16_t, 8>;

// Fills the pieces from left to right, noting in `compress` the index after "::", and moves the
// pieces behind it to the end once the input is used up. Expects the text without its brackets.
std::optional<Ipv6Address> parse_ipv6(std::string_view input) {
  Ipv6Address address{};
  std::size_t piece_index = 0;
  std::optional<std::size_t> compress;
  std::size_t pointer = 0;
  // Reading past the end yields NUL, which matches no character tested here, so looking ahead
  // needs no length check.
  const auto at = [&](std::size_t i) { return i < input.size() ? input[i] : '\0'; };
  const auto at_end = [&] { return pointer >= input.size(); };

  if (at(pointer) == ':') {
    if (at(pointer + 1) != ':') return std::nullopt;
    pointer += 2;
    // "::" uses up one piece, left at zero, so it stands for at least one zero piece.
    compress = ++piece_index;
  }
  while (!at_end()) {
    // Input left over after eight pieces is an error; the check also keeps the writes to `address`
    // within the array.
    if (piece_index == 8) return std::nullopt;
    // The colon after a piece is consumed with that piece, so a colon seen here is the second of a
    // "::". Only one "::" is allowed, since two would leave their lengths ambiguous.
    if (at(pointer) == ':') {
      if (compress) return std::nullopt;
      ++pointer;
      compress = ++piece_index;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    while (length < 4 && !at_end() && is_ascii_hex_digit(at(pointer))) {
      value = value * 0x10 + static_cast<unsigned>(hex_value(at(pointer)));
      ++pointer;
      ++length;
    }
    if (!at_end() && at(pointer) == '.') {
      if (length == 0) return std::nullopt;
      // The digits before the dot were read as hexadecimal; step back to read them again as
      // decimal. The dotted form fills two pieces, so it can start at piece 6 at the latest.
      pointer -= length;
      if (piece_index > 6) return std::nullopt;
      int numbers_seen = 0;
      while (!at_end()) {
        std::optional<unsigned> ipv4_piece;
        if (numbers_seen > 0) {
          if (at(pointer) == '.' && numbers_seen < 4) {
            ++pointer;
          } else {
            return std::nullopt;
          }
        }
        if (at_end() || at(pointer) < '0' || at(pointer) > '9') return std::nullopt;
        while (!at_end() && at(pointer) >= '0' && at(pointer) <= '9') {
          const unsigned number = static_cast<unsigned>(at(pointer) - '0');
          if (!ipv4_piece) {
            ipv4_piece = number;
          } else if (*ipv4_piece == 0) {
            // A leading zero is refused: "0" passes, "01" does not.
            return std::nullopt;
          } else {
            ipv4_piece = *ipv4_piece * 10 + number;
          }
          // Checked after each digit, so a long run of digits cannot overflow.
          if (*ipv4_piece > 255) return std::nullopt;
          ++pointer;
        }
        // Two numbers share a piece, the first in the high byte: 192 then 168 gives 0xC0A8. The
        // index therefore moves on only after the second and fourth.
        address[piece_index] = static_cast<std::uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    }
    if (!at_end() && at(pointer) == ':') {
      ++pointer;
      // A single colon may not end the address: "1:" fails here, while "1::" goes on to the
      // compression branch.
      if (at_end()) return std::nullopt;
    } else if (!at_end()) {
      return std::nullopt;
    }
    address[piece_index] = static_cast<std::uint16_t>(value);
    ++piece_index;
  }
  if (compress) {
    // Swaps the pieces after "::" with the zeros at the end, last one first. For "1::2:3"
    // `compress` is 2 and `piece_index` 4, so two swaps move pieces 3 and 2 to 7 and 6, giving
    // 1:0:0:0:0:0:2:3.
    std::size_t swaps = piece_index - *compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[*compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    return std::nullopt;
  }
  return address;
}

std::string serialize_ipv6(const Ipv6Address& address) {
  // The first longest run of two or more zero pieces becomes "::".
  std::optional<std::size_t> compress;
  // Starting at 1 keeps a lone zero piece written as "0"; the strict comparison below keeps the
  // first of equally long runs.
  std::size_t best_length = 1;
  for (std::size_t i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < 8 && address[end] == 0) ++end;
    if (end - i > best_length) {
      best_length = end - i;
      compress = i;
    }
    i = end;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "[";
  for (std::size_t i = 0; i < 8; ++i) {
    if (compress && i == *compress) {
      // The piece before the run has already written its colon, so one more completes "::". Only a
      // run at the very start has to write both.
      out += i == 0 ? "::" : ":";
      // The loop's own increment steps over the last zero of the run.
      i += best_length - 1;
      continue;
    }
    const std::uint16_t piece = address[i];
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned digit = (piece >> shift) & 0xF;
      // Skips leading zeros but keeps the last digit, so 0x0DB8 becomes "db8" and 0 becomes "0".
      if (digit != 0 || started || shift == 0) {
        out.push_back(kHex[digit]);
        started = true;
      }
    }
    if (i != 7) out.push_back(':');
  }
  out.push_back(']');
  return out;
}

// Nothing is decoded or lower-cased: "%41" stays as it is, and bytes outside printable ASCII are
// encoded, "é" becoming "%C3%A9".
std::optional<UrlHost> parse_opaque_host(std::string_view input) {
  if (std::ranges::any_of(input, is_forbidden_host_code_point)) return std::nullopt;
  UrlHost host{UrlHostKind::Opaque, {}};
  append_percent_encoded(host.text, input, EncodeSet::C0Control);
  return host;
}

}  // namespace

// Brackets are tested first, for opaque hosts as well, because "[" and ":" are forbidden in the
// other forms. A failure at any stage refuses the whole host.
std::optional<UrlHost> parse_host(std::string_view input, bool is_opaque) {
  if (!input.empty() && input.front() == '[') {
    if (input.back() != ']' || input.size() < 2) return std::nullopt;
    const auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::nullopt;
    return UrlHost{UrlHostKind::Ipv6, serialize_ipv6(*address)};
  }
  if (is_opaque) return parse_opaque_host(input);
  const std::string domain = to_well_formed_utf8(percent_decode(input));
  const auto ascii_domain = domain_to_ascii(domain);
  if (!ascii_domain || ascii_domain->empty()) return std::nullopt;
  // Has to follow decoding and IDNA mapping, which can bring forbidden characters in: "a%2Fb" is
  // harmless as written but decodes to "a/b".
  if (std::ranges::any_of(*ascii_domain, is_forbidden_domain_code_point)) return std::nullopt;
  if (ends_in_a_number(*ascii_domain)) {
    const auto address = parse_ipv4(*ascii_domain);
    if (!address) return std::nullopt;
    return UrlHost{UrlHostKind::Ipv4, serialize_ipv4(*address)};
  }
  return UrlHost{UrlHostKind::Domain, *ascii_domain};
}

}  // namespace korvane::common::url_detail
