#include "shell/page_call.h"

#include <nlohmann/json.hpp>

#include "common/json_reader.h"
#include "common/json_surrogates.h"

namespace korvane::shell {

namespace {

constexpr std::string_view kRepeatedKey = "A command message must not repeat a key.";
constexpr std::string_view kNoCommand = "A command message must name its command.";
constexpr std::string_view kUnreadable = "A command message could not be parsed as JSON.";
constexpr std::string_view kBrokenCharacter =
    "The text holds a broken character (half of an emoji or symbol). Remove it and try again.";

std::optional<std::uint64_t> id_of(const nlohmann::json& message) {
  if (!message.is_object()) return std::nullopt;
  auto id = message.find("id");
  if (id == message.end() || !id->is_number_unsigned()) return std::nullopt;
  const auto value = id->get<std::uint64_t>();
  if (value > kMaxPageCallId) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::uint64_t> page_call_id(std::string_view text) {
  // Lenient on purpose: a repeated key keeps its last value here.
  auto parsed = nlohmann::json::parse(text, nullptr, false);
  if (parsed.is_discarded()) return std::nullopt;
  return id_of(parsed);
}

std::expected<PageCall, PageCallRefusal> read_page_call(std::string_view text) {
  // Text the user typed or pasted can end inside an emoji; the page then
  // sends half of it. A change made of such text is refused here, where the
  // call can still be answered, rather than stored with a character lost.
  if (common::has_lone_surrogate_escape(text)) {
    std::string readable(text);
    common::replace_lone_surrogate_escapes(readable);
    return std::unexpected(PageCallRefusal{page_call_id(readable), std::string(kBrokenCharacter)});
  }
  auto read = common::read_json(text);
  if (!read) {
    const std::string_view why = read.error() == common::JsonReadError::DuplicateKey ? kRepeatedKey : kUnreadable;
    return std::unexpected(PageCallRefusal{page_call_id(text), std::string(why)});
  }
  const nlohmann::json& message = *read;
  const auto id = id_of(message);
  if (!id) return std::unexpected(PageCallRefusal{std::nullopt, "A command message must carry its call id."});
  auto command = message.find("cmd");
  if (command == message.end() || !command->is_string()) {
    return std::unexpected(PageCallRefusal{id, std::string(kNoCommand)});
  }
  PageCall call{*id, command->get<std::string>(), "{}"};
  // The arguments go on as the page wrote them; the dispatcher decodes them.
  if (auto args = message.find("args"); args != message.end()) call.args_json = args->dump();
  return call;
}

std::string page_reply_text(const CommandReply& reply) {
  std::string text = reply.ok ? R"({"ok":true,"value":)" : R"({"ok":false,"error":)";
  text.reserve(text.size() + reply.json.size() + 1);
  text += reply.json.empty() ? std::string_view("null") : std::string_view(reply.json);
  text += '}';
  return text;
}

CommandReply error_reply(std::string_view message) { return {false, nlohmann::json(std::string(message)).dump()}; }

}  // namespace korvane::shell
