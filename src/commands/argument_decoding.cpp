/*
 * Turns the JSON text of a command call into the values its signature declares, or into one
 * message naming the argument at fault. decode_arguments parses the text, then walks the signature
 * and hands each member to decode_value, which recurses through decode_list and decode_record for
 * nested types. A failure travels back up as a Reason whose path gains a step at each level, and
 * becomes the final message only at the top. Arguments may hold passwords, so the parsed tree is
 * wiped on exit, and the arguments already decoded are wiped when a later one fails.
 */
#include "commands/argument_decoding.h"

#include <algorithm>

#include <cstdint>
#include <limits>
#include <optional>

#include "common/json_reader.h"
#include "crypto/secure_bytes.h"

namespace korvane::commands {

namespace {

using nlohmann::json;

// Why a value could not be read, and where inside its argument ("" for the
// argument itself, else e.g. "items[0].quantity").
struct Reason {
  std::string text;
  std::string path;
};

// An index attaches without a dot, a field name with one: "items" and "[0].quantity" give
// "items[0].quantity", while "[0]" and "quantity" give "[0].quantity". An empty rest leaves the
// step as it is.
std::string join_path(std::string_view step, const std::string& rest) {
  std::string path(step);
  if (!rest.empty() && rest.front() != '[') path += '.';
  path += rest;
  return path;
}

// The path starts empty, meaning the value itself; decode_list and decode_record put their steps
// in front as the error passes through them.
std::unexpected<Reason> failure(std::string text) { return std::unexpected(Reason{std::move(text), {}}); }

// Kinds only, never the value: arguments carry passwords.
std::string_view found_name(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return "an integer";
    case json::value_t::number_float:
      return "a floating-point number";
    case json::value_t::string:
      return "a string";
    case json::value_t::array:
      return "an array";
    case json::value_t::object:
      return "an object";
    // nlohmann's binary and discarded kinds end up here.
    default:
      return "an unsupported value";
  }
}

std::string choice_list(std::span<const std::string_view> choices) {
  std::string list = "one of ";
  for (std::size_t i = 0; i < choices.size(); ++i) {
    if (i > 0) list += ", ";
    list += '`';
    list += choices[i];
    list += '`';
  }
  return list;
}

std::string expected_name(const ValueType& type) {
  switch (type.kind) {
    case ValueKind::Text:
      return "a string";
    case ValueKind::Boolean:
      return "a boolean";
    case ValueKind::Integer:
      return "an integer";
    case ValueKind::Number:
      return "a number";
    case ValueKind::Any:
      return "any JSON value";
    case ValueKind::TextList:
      return "an array of strings";
    case ValueKind::Choice:
      return choice_list(type.choices);
    case ValueKind::Record:
      return "struct " + std::string(type.record->name);
    case ValueKind::RecordList:
      return "an array of " + std::string(type.record->name) + " objects";
  }
  // Without a default case a compiler can warn when a new ValueKind is missing above; this line
  // answers for such a value at run time.
  return "a value";
}

// A string given where a number is declared reads "invalid type: a string, expected a number".
std::unexpected<Reason> mismatch(const ValueType& type, const json& value) {
  return failure("invalid type: " + std::string(found_name(value)) + ", expected " + expected_name(type));
}

// Declared ahead because lists and records decode their members through it, while it decodes lists
// and records through them.
std::expected<json, Reason> decode_value(const ValueType& type, const json& value);

// `element` is the type each item must have; `list` only words the mismatch when the value is no
// array. The first item that fails ends the decoding, and an empty array gives an empty array.
std::expected<json, Reason> decode_list(const ValueType& element, const ValueType& list, const json& value) {
  if (!value.is_array()) return mismatch(list, value);
  json decoded = json::array();
  for (std::size_t i = 0; i < value.size(); ++i) {
    auto item = decode_value(element, value[i]);
    if (!item) {
      // Appended, not "[" + text: GCC 12 at -O3 reads the insert at the front
      // as a copy past the largest object.
      std::string step = "[";
      step += std::to_string(i);
      step += ']';
      item.error().path = join_path(step, item.error().path);
      return std::unexpected(std::move(item.error()));
    }
    decoded.push_back(std::move(*item));
  }
  return decoded;
}

// A record as an object of its declared fields; the array form must give
// every field it carries, in declared order.
std::expected<json, Reason> decode_record(const ValueType& type, const json& value) {
  const RecordShape& shape = *type.record;
  const bool as_array = value.is_array();
  if (!value.is_object() && !as_array) return mismatch(type, value);
  // A non-zero array_fields shortens the array form. With five declared fields and array_fields at
  // 3, an array must hold exactly three elements, and the last two fields count as not given, so
  // they have to be optional.
  const std::size_t array_length = shape.array_fields != 0 ? shape.array_fields : shape.fields.size();
  // Too few and too many elements are both refused, and only the wording differs. With three
  // expected, two elements get this message; four get it only when names_count_when_too_long is
  // set, else the one below.
  if (as_array && (value.size() < array_length ||
                   (value.size() > array_length && shape.names_count_when_too_long))) {
    return failure("invalid length " + std::to_string(value.size()) + ", expected struct " + std::string(shape.name) +
                   " with " + std::to_string(array_length) + " elements");
  }
  if (as_array && value.size() > array_length) {
    return failure("invalid length " + std::to_string(value.size()) + ", expected fewer elements in array");
  }

  json decoded = json::object();
  // Walks the declared fields rather than the given members, so an undeclared member of an object
  // is dropped without an error.
  for (std::size_t i = 0; i < shape.fields.size(); ++i) {
    const FieldShape& field = shape.fields[i];
    const json* given = nullptr;
    if (as_array) {
      if (i < array_length) given = &value[i];
    } else if (auto found = value.find(field.key); found != value.end()) {
      given = &*found;
    }
    // An optional field that is absent or null is stored as null, so a finished record has each
    // declared key. A null for a required field goes on to decode_value, which refuses it unless
    // the kind is Any.
    if (given == nullptr || (given->is_null() && field.optional)) {
      if (!field.optional) return failure("missing field `" + std::string(field.key) + "`");
      decoded[std::string(field.key)] = nullptr;
      continue;
    }
    auto member = decode_value(field.type, *given);
    if (!member) {
      member.error().path = join_path(field.key, member.error().path);
      return std::unexpected(std::move(member.error()));
    }
    decoded[std::string(field.key)] = std::move(*member);
  }
  return decoded;
}

std::expected<json, Reason> decode_value(const ValueType& type, const json& value) {
  switch (type.kind) {
    case ValueKind::Text:
      if (!value.is_string()) return mismatch(type, value);
      return value;
    case ValueKind::Boolean:
      if (!value.is_boolean()) return mismatch(type, value);
      return value;
    case ValueKind::Integer:
      // True for signed and unsigned storage alike, but not for a number written as 1.0, which
      // nlohmann holds as floating-point.
      if (!value.is_number_integer()) return mismatch(type, value);
      // 9223372036854775808 is one above the signed maximum and fits only the unsigned form;
      // without this check the conversion below would make it negative.
      if (value.is_number_unsigned() &&
          value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return failure("invalid value: integer out of range, expected a 64-bit signed integer");
      }
      return json(value.get<std::int64_t>());
    case ValueKind::Number:
      if (!value.is_number()) return mismatch(type, value);
      return value;
    case ValueKind::Any:
      return value;
    case ValueKind::TextList:
      return decode_list(ValueType{ValueKind::Text}, type, value);
    case ValueKind::Choice: {
      // The tagged form gives the choice as the sole key of an object, with null as its value:
      // {"x":null} is decoded as "x". Both forms therefore yield a plain string, and as a string
      // is no object, the recursion goes one step deep.
      if (type.accepts_tagged_form && value.is_object() && value.size() == 1 && value.begin().value().is_null()) {
        return decode_value(ValueType{ValueKind::Choice, type.choices}, json(value.begin().key()));
      }
      if (!value.is_string()) return mismatch(type, value);
      const auto& text = value.get_ref<const std::string&>();
      for (std::string_view choice : type.choices) {
        if (choice == text) return value;
      }
      return failure("unknown variant `" + text + "`, expected " + choice_list(type.choices));
    }
    case ValueKind::Record:
      return decode_record(type, value);
    case ValueKind::RecordList:
      // The list type carries the shape of its items, so a Record type is built around that shape
      // for each of them.
      return decode_list(ValueType{ValueKind::Record, {}, type.record}, type, value);
  }
  return mismatch(type, value);
}

std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason) {
  std::string text = "invalid args `";
  text += key;
  text += "` for command `";
  text += command;
  text += "`: ";
  text += reason;
  return text;
}

std::string_view read_error_reason(common::JsonReadError error) {
  switch (error) {
    case common::JsonReadError::DuplicateKey:
      return "the arguments give one key twice";
    case common::JsonReadError::TooDeep:
      return "the arguments nest arrays and objects too deeply";
    case common::JsonReadError::Syntax:
      break;
  }
  return "the arguments are not one well-formed JSON value";
}

struct DuplicateMember {
  std::string argument;  // the argument the repeated member belongs to
  std::string reason;
};

// A member given twice is reported against the argument that holds it, as
// "duplicate field `key`" and where inside the argument it sits.
std::optional<DuplicateMember> duplicate_member(std::string_view text) {
  // The steps lead from the argument down to the repeated key. For "order", "items", "[0]", "sku"
  // the argument is "order" and the reason reads "duplicate field `sku` at `items[0]`". A single
  // step means the argument itself is repeated, and no place is added.
  std::vector<std::string> steps = common::locate_duplicate_key(text);
  // A path that starts with an index lies in a top-level array, where no argument can be named;
  // the caller then falls back to its general message.
  if (steps.empty() || steps.front().starts_with('[')) return std::nullopt;
  DuplicateMember member{steps.front(), "duplicate field `" + steps.back() + "`"};
  std::string inside;
  for (std::size_t i = 1; i + 1 < steps.size(); ++i) inside = inside.empty() ? steps[i] : join_path(inside, steps[i]);
  if (!inside.empty()) member.reason += " at `" + inside + "`";
  return member;
}

// Strings of parsed arguments may be passwords; clear them before the memory
// goes back.
void wipe_strings(json& value) noexcept {
  if (value.is_string()) {
    crypto::wipe(value.get_ref<std::string&>());
  } else if (value.is_structured()) {
    for (auto& element : value) wipe_strings(element);
  }
}

// Wipes the value on each way out of the scope, early error returns included. It holds a
// reference, so the value must be declared before it in order to be destroyed after it.
struct WipeOnExit {
  json& value;
  ~WipeOnExit() { wipe_strings(value); }
};

}  // namespace

std::expected<CommandArguments, std::string> decode_arguments(const CommandSignature& signature,
                                                              const CallPayload& payload) {
  CommandArguments decoded;
  // A command without arguments accepts whatever payload comes, bytes included, since it is not
  // looked at.
  if (signature.arguments.empty()) return decoded;

  const ArgumentShape& first = signature.arguments.front();
  if (std::holds_alternative<BytesPayload>(payload)) {
    return std::unexpected(invalid_args(first.key, signature.name,
                                        "command " + std::string(signature.name) + " expected a value for key " +
                                            std::string(first.key) + " but the IPC call used a bytes payload"));
  }

  // std::get throws when the variant holds another alternative, so the bytes form has to be dealt
  // with first.
  const std::string& text = std::get<std::string>(payload);
  auto parsed = common::read_json(text);
  if (!parsed && parsed.error() == common::JsonReadError::DuplicateKey) {
    if (auto duplicate = duplicate_member(text)) {
      // A repeated key the command does not take is still a payload it cannot
      // read; it is reported, as every unreadable payload is, against the first argument.
      const bool takes_it = std::ranges::any_of(
          signature.arguments, [&](const ArgumentShape& argument) { return argument.key == duplicate->argument; });
      return std::unexpected(
          invalid_args(takes_it ? duplicate->argument : std::string(first.key), signature.name, duplicate->reason));
    }
  }
  if (!parsed) return std::unexpected(invalid_args(first.key, signature.name, read_error_reason(parsed.error())));
  WipeOnExit wipe{*parsed};

  decoded.values.reserve(signature.arguments.size());
  for (const ArgumentShape& argument : signature.arguments) {
    const json* given = nullptr;
    // Well-formed JSON that is no object finds no key at all, so the first argument is reported as
    // missing. An explicit null is found and left to decode_value to judge.
    if (parsed->is_object()) {
      if (auto found = parsed->find(argument.key); found != parsed->end()) given = &*found;
    }
    if (given == nullptr) {
      // The guard above covers only the parsed tree; the values decoded so far are separate and
      // need their own wipe.
      wipe_arguments(decoded);
      return std::unexpected(invalid_args(
          argument.key, signature.name,
          "command " + std::string(signature.name) + " missing required key " + std::string(argument.key)));
    }
    auto value = decode_value(argument.type, *given);
    if (!value) {
      wipe_arguments(decoded);
      std::string reason = std::move(value.error().text);
      // The path leaves out the argument's name, which invalid_args gives already. It is empty
      // when the argument itself is at fault, and then no place is added.
      if (!value.error().path.empty()) reason += " at `" + value.error().path + "`";
      return std::unexpected(invalid_args(argument.key, signature.name, reason));
    }
    // Values are stored in the order of the signature, whatever order the payload gave them in.
    decoded.values.emplace_back(argument.key, std::move(*value));
  }
  return decoded;
}

// The entries stay in the list, and values other than strings keep their content.
void wipe_arguments(CommandArguments& arguments) noexcept {
  for (auto& [key, value] : arguments.values) wipe_strings(value);
}

std::string state_not_managed_message(std::string_view command) {
  std::string text = "state not managed for field `database` on command `";
  text += command;
  text += "`. You must call `.manage()` before using this command";
  return text;
}

}  // namespace korvane::commands
