#pragma once
// The command channel's wire form between the page's bridge and the shell.
// The page posts one message per call, {"id": n, "cmd": name, "args": value},
// and the shell answers it later by handing the page the call's id and the
// reply text {"ok": true, "value": …} or {"ok": false, "error": …}.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "shell/command_channel.h"

namespace korvane::shell {

// Ids are whole numbers the page can hold exactly (below 2^53).
inline constexpr std::uint64_t kMaxPageCallId = (std::uint64_t{1} << 53) - 1;

struct PageCall {
  std::uint64_t id = 0;
  std::string command;
  std::string args_json;  // "{}" when the page sent none
};

// A message that is not a call. With an id, the page is told why (a bare
// text); without one there is no call to answer.
struct PageCallRefusal {
  std::optional<std::uint64_t> id;
  std::string message;
};

// The id of a message, read leniently, so that even a message refused for
// its form is answered.
[[nodiscard]] std::optional<std::uint64_t> page_call_id(std::string_view text);

// Reads one message with the strict JSON reader: a repeated key is refused
// before a lenient parse could keep only one of its values.
[[nodiscard]] std::expected<PageCall, PageCallRefusal> read_page_call(std::string_view text);

// The reply text of one call. A reply whose JSON text is empty answers null.
[[nodiscard]] std::string page_reply_text(const CommandReply& reply);

// A bare-text error reply.
[[nodiscard]] CommandReply error_reply(std::string_view message);

}  // namespace korvane::shell
