#pragma once
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "commands/command_table.h"

namespace korvane::commands {

// A raw byte payload in place of JSON arguments; no command reads one.
struct BytesPayload {
  std::vector<std::uint8_t> bytes;
};

// A call's arguments as the channel carries them: JSON text (normally an
// object keyed by argument name) or raw bytes.
using CallPayload = std::variant<std::string, BytesPayload>;

// Reads the arguments of `signature` from `payload` in its declared order. The first
// argument that cannot be read ends the decoding with the call's rejection
// text: "invalid args `KEY` for command `NAME`: REASON". A command without
// arguments never looks at the payload. The store is not decoded here.
[[nodiscard]] std::expected<CommandArguments, std::string> decode_arguments(const CommandSignature& signature,
                                                                            const CallPayload& payload);

// Clears the texts of decoded arguments (a password among them) once the
// body is done with them.
void wipe_arguments(CommandArguments& arguments) noexcept;

// The rejection of a store command called before the store was registered.
[[nodiscard]] std::string state_not_managed_message(std::string_view command);

}  // namespace korvane::commands
