// The dispatcher's argument decoding. Input: "command name\narguments"; a
// name with no signature picks one by its bytes, and a first byte 0x00 makes
// the arguments a bytes payload. Whatever the payload, the call decodes to
// exactly the signature's arguments in order, or is refused with the
// "invalid args" text naming one of them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "commands/argument_decoding.h"
#include "commands/command_table.h"
#include "fuzz_check.h"

namespace {

using namespace korvane::commands;

const CommandSignature& pick_signature(std::string_view name) {
  if (const CommandSignature* found = find_command_signature(name)) return *found;
  const auto signatures = command_signatures();
  std::size_t index = 0;
  for (const char c : name) index = index * 31 + static_cast<unsigned char>(c);
  return signatures[index % signatures.size()];
}

bool names_an_argument(const CommandSignature& signature, std::string_view error) {
  const std::string tail = "` for command `" + std::string(signature.name) + "`: ";
  for (const auto& argument : signature.arguments) {
    if (error.starts_with("invalid args `" + std::string(argument.key) + tail)) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (command_signatures().empty()) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = input.find('\n');
  const std::string_view name = newline == std::string_view::npos ? std::string_view() : input.substr(0, newline);
  const std::string_view args = newline == std::string_view::npos ? input : input.substr(newline + 1);
  const CommandSignature& signature = pick_signature(name);

  const bool as_bytes = !args.empty() && args.front() == '\0';
  const CallPayload payload = as_bytes ? CallPayload(BytesPayload{{args.begin(), args.end()}})
                                       : CallPayload(std::string(args));

  auto decoded = decode_arguments(signature, payload);
  if (!decoded) {
    FUZZ_CHECK(!signature.arguments.empty());
    FUZZ_CHECK(names_an_argument(signature, decoded.error()));
    return 0;
  }
  FUZZ_CHECK(signature.arguments.empty() || !as_bytes);
  FUZZ_CHECK(decoded->values.size() == signature.arguments.size());
  for (std::size_t i = 0; i < decoded->values.size(); ++i) {
    FUZZ_CHECK(decoded->values[i].first == signature.arguments[i].key);
    FUZZ_CHECK(!decoded->values[i].second.is_discarded());
  }

  // Decoding is a pure function of the payload.
  auto twice = decode_arguments(signature, payload);
  FUZZ_CHECK(twice.has_value() && twice->values == decoded->values);

  wipe_arguments(*decoded);
  wipe_arguments(*twice);
  return 0;
}
