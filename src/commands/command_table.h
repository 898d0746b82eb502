#pragma once
#include <array>
#include <cstddef>
#include <expected>
#include <functional>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "auth/desktop_auth_error.h"
#include "common/json_reader.h"

namespace korvane::database {
struct Database;
}

namespace korvane::commands {

struct AppState;

enum class CommandMode {
  Sync,   // runs inside the dispatch call, on the event-loop thread
  Async,  // runs as one detached task on the worker pool
};

// The queue an asynchronous command's task waits in.
enum class TaskQueue {
  Shared,    // the worker pool's own: a worker for each task, up to the pool's maximum
  Printing,  // the print server's: a few at a time, so a print server that never
             // answers holds only printing, never the other commands
};

// How a command's failures reach the page.
enum class ErrorForm {
  AuthError,  // a {"code", "message"} object
  BareText,   // a JSON string
};

enum class ValueKind {
  Text,        // JSON string
  Boolean,     // JSON true or false
  Integer,     // JSON integer within 64-bit signed range (2.0 is not one)
  Number,      // any JSON number
  Any,         // any JSON value, null included
  TextList,    // array of strings
  Choice,      // one of a fixed set of texts, compared exactly
  Record,      // object (or array of exactly its field count)
  RecordList,  // array of records
};

struct RecordShape;

struct ValueType {
  ValueKind kind = ValueKind::Text;
  std::span<const std::string_view> choices = {};  // Choice
  const RecordShape* record = nullptr;             // Record, RecordList
  // Choice: also accept {"NAME": null}, the tagged form some callers write
  // for a kind that carries no data.
  bool accepts_tagged_form = false;
};

struct FieldShape {
  std::string_view key;
  ValueType type;
  bool optional = false;  // may be absent or null
};

struct RecordShape {
  std::string_view name;
  std::span<const FieldShape> fields;  // declared order: also the order of the array form
  // An array form that is too long names the expected count as a short one
  // does ("with N elements"), instead of asking for fewer elements.
  bool names_count_when_too_long = false;
  // The array form's length when it gives only the first fields (the later
  // ones optional, taken from the object form alone); 0: every field.
  std::size_t array_fields = 0;
};

// One argument of a command: always required; an explicit null only passes
// for ValueKind::Any.
struct ArgumentShape {
  std::string_view key;
  ValueType type;
};

struct CommandSignature {
  std::string_view name;
  CommandMode mode;
  std::span<const ArgumentShape> arguments;  // decoding order
  bool uses_store;                           // the store is decoded after the arguments
  ErrorForm error_form;
  TaskQueue queue = TaskQueue::Shared;       // asynchronous commands only
};

// Name lengths that can name a command at all; command_table.cpp checks at
// compile time that they are the shortest and longest names of the interface.
inline constexpr std::size_t kShortestCommandName = 13;
inline constexpr std::size_t kLongestCommandName = 33;

// The whole command interface: every command the page may call, with its
// arguments, whether or not its body is built yet.
[[nodiscard]] std::span<const CommandSignature> command_signatures();

// The signature of `name` (byte comparison, nothing trimmed), or nullptr.
[[nodiscard]] const CommandSignature* find_command_signature(std::string_view name);

// ---------------------------------------------------------------------------
// Bodies.

// A command's decoded arguments, in its declared order. Records come as objects
// holding exactly their declared fields (absent optional ones as null); any
// JSON values come unchanged.
struct CommandArguments {
  std::vector<std::pair<std::string_view, nlohmann::json>> values;

  // The argument `key` of the command's signature; asking for another key is a
  // programming error.
  [[nodiscard]] const nlohmann::json& value(std::string_view key) const;
  [[nodiscard]] const std::string& text(std::string_view key) const;
  [[nodiscard]] bool flag(std::string_view key) const;
};

// What a body gets: its arguments, the store when its signature takes it, and the
// rest of the managed state (the credential vault).
struct CommandInput {
  const CommandArguments& arguments;
  database::Database* database;  // non-null exactly when the signature uses the store
  AppState& state;
};

// A failure in one of the two forms; a body answers the form of its signature.
using CommandError = std::variant<auth::DesktopAuthError, std::string>;

// A success value: a value the body built (records keep their declared key
// order; held JSON converted from nlohmann::json keeps its ascending key
// order), or JSON text the strict reader has checked (a cloud reply the
// command answers as it came), written into the reply without being parsed
// again.
using CommandValue = std::variant<nlohmann::ordered_json, common::CheckedJson>;
using CommandResult = std::expected<CommandValue, CommandError>;

// A cloud call's answer as the command's reply: the checked text unchanged,
// or its DesktopAuthError.
[[nodiscard]] CommandResult carried_reply(std::expected<common::CheckedJson, auth::DesktopAuthError> answer);
using CommandBody = std::function<CommandResult(const CommandInput&)>;

struct CommandEntry {
  const CommandSignature* signature = nullptr;
  CommandBody body;
};

// The commands that can be dispatched: the signatures that have a body. Lookup is
// by name length first, then whole-name byte comparison within that length.
struct CommandTable {
  std::array<std::vector<CommandEntry>, kLongestCommandName + 1> by_length;
};

// Registers `body` for the command `name`. False (and nothing registered)
// when `name` has no signature or already has a body. Register everything before
// the table serves its first call.
[[nodiscard]] bool register_command(CommandTable& table, std::string_view name, CommandBody body);

// As register_command, for an area's registration function: a name without
// a signature, or registered twice, is a programming error and ends the
// process at start-up with the name on standard error.
void add_command(CommandTable& table, std::string_view name, CommandBody body);

// The registered command called `name`, or nullptr: names of other lengths
// are refused without a comparison.
[[nodiscard]] const CommandEntry* find_command(const CommandTable& table, std::string_view name);

}  // namespace korvane::commands
