// Staff communications on the hotel model: the directory, the caller's
// conversations with unread counts, messages (idempotent by the sender's
// client reference) and read marks. Only participants see a conversation.
// A new conversation may carry a clientReference (a UUID): the same user
// creating again under it gets the first conversation back (200), whatever
// the rest of the body says, so a creation whose answer was lost is not made
// twice.
#include <algorithm>
#include <variant>

#include "support/fake_cloud/hotel_json.h"
#include "support/fake_cloud/route_table.h"

namespace korvane::testing {

namespace {

// Handlers read and change the Conversation records held by the caller's hotel and answer through
// the JSON builders above them. The routes that name a conversation go through
// request_conversation first, which hands back either a pointer into the model or a finished
// refusal. send_message appends messages, and read_upto holds, per user, how many messages from
// the start have been read. Unread counts are worked out from that mark while a conversation is
// rendered, so reordering or removing stored messages would make them wrong.
constexpr std::size_t kMessageLimit = 4000;
// Counts the people besides the creator, so a conversation created here holds at most 20. The
// refusal text in create_conversation spells out 19 by itself and has to change along with this.
constexpr std::size_t kParticipantLimit = 19;

bool participates(const Conversation& conversation, const std::string& user_id) {
  return std::find(conversation.participant_ids.begin(), conversation.participant_ids.end(), user_id) !=
         conversation.participant_ids.end();
}

// Counts characters instead of bytes by skipping UTF-8 continuation bytes, which have the form
// 10xxxxxx. An "é" is the bytes C3 A9: C3 is counted, A9 masks to 80 and is skipped, so the length
// is 1.
std::size_t code_points(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

nlohmann::json message_json(const CloudState& state, const Conversation& conversation, const StaffMessage& message) {
  // The sender is looked up at render time. If no user is found, sender is null while senderId
  // still tells who wrote the message.
  const CloudUser* sender = state.find_user_by_id(message.sender_id);
  return {{"id", message.id},
          {"conversationId", conversation.id},
          {"body", message.body},
          {"senderId", message.sender_id},
          {"clientReference", message.client_reference},
          {"createdAt", message.created_at},
          {"sender", sender != nullptr ? staff_member_json(*sender) : nlohmann::json(nullptr)}};
}

// Renders the conversation as one viewer sees it: the title of a direct conversation and the
// unread count both depend on the viewer, so the result for one user must not be reused for
// another.
nlohmann::json conversation_json(const CloudState& state, const Conversation& conversation, const std::string& viewer) {
  nlohmann::json participants = nlohmann::json::array();
  std::string title = conversation.title.value_or("");
  for (const std::string& id : conversation.participant_ids) {
    const CloudUser* user = state.find_user_by_id(id);
    if (user == nullptr) continue;
    participants.push_back(staff_member_json(*user));
    // A direct conversation is titled with the other person's name.
    if (conversation.type == "DIRECT" && id != viewer) title = user->first_name + " " + user->last_name;
  }
  const auto read = conversation.read_upto.find(viewer);
  // The mark is a count, and so also the index of the first unread message. A viewer without an
  // entry has read nothing yet.
  const std::size_t seen = read != conversation.read_upto.end() ? read->second : 0;
  std::size_t unread = 0;
  // With 5 messages and a mark of 3, indexes 3 and 4 are looked at; if the viewer wrote number 3,
  // the unread count is 1.
  for (std::size_t i = seen; i < conversation.messages.size(); ++i) {
    if (conversation.messages[i].sender_id != viewer) ++unread;
  }
  const StaffMessage* last = conversation.messages.empty() ? nullptr : &conversation.messages.back();
  return {{"id", conversation.id},
          {"type", conversation.type},
          {"title", title},
          {"participants", participants},
          {"lastMessage", last != nullptr ? message_json(state, conversation, *last) : nlohmann::json(nullptr)},
          {"lastMessageAt", last != nullptr ? nlohmann::json(last->created_at) : nlohmann::json(nullptr)},
          {"unreadCount", unread}};
}

// The caller's conversation named by the path, or the refusal.
std::variant<Conversation*, Reply> request_conversation(Caller& caller, const httplib::Request& request) {
  Conversation* conversation = caller.hotel.conversation(request.matches[1].str());
  // An outsider gets the same answer as for an unknown id, so the reply does not reveal that the
  // conversation exists.
  if (conversation == nullptr || !participates(*conversation, caller.user.id)) {
    return not_found("COMMUNICATIONS_CONVERSATION_NOT_FOUND", "This conversation does not exist.");
  }
  return conversation;
}

Reply staff(Caller& caller, const httplib::Request&) {
  nlohmann::json members = nlohmann::json::array();
  for (const CloudUser& user : caller.state.hotel.users) {
    // The user list is filtered by property here, and the caller is left out just as
    // create_conversation drops them from the chosen participants.
    if (user.property_id == caller.hotel.property_id && user.id != caller.user.id) {
      members.push_back(staff_member_json(user));
    }
  }
  return ok(members);
}

Reply conversations(Caller& caller, const httplib::Request&) {
  // These point into hotel.conversations, so that vector must not grow or shrink before the answer
  // is built.
  std::vector<const Conversation*> mine;
  for (const Conversation& conversation : caller.hotel.conversations) {
    if (participates(conversation, caller.user.id)) mine.push_back(&conversation);
  }
  // The most recent activity first; conversations without messages last.
  std::stable_sort(mine.begin(), mine.end(), [](const Conversation* a, const Conversation* b) {
    // The timestamps are compared as text, which gives time order as long as they share one ISO
    // format. Equal keys keep their stored order because the sort is stable.
    const std::string left = a->messages.empty() ? "" : a->messages.back().created_at;
    const std::string right = b->messages.empty() ? "" : b->messages.back().created_at;
    return left > right;
  });
  nlohmann::json listed = nlohmann::json::array();
  for (const Conversation* conversation : mine) listed.push_back(conversation_json(caller.state, *conversation, caller.user.id));
  return ok(listed);
}

Reply messages(Caller& caller, const httplib::Request& request) {
  auto found = request_conversation(caller, request);
  if (auto* refused = std::get_if<Reply>(&found)) return *refused;
  const Conversation& conversation = *std::get<Conversation*>(found);
  nlohmann::json items = nlohmann::json::array();
  for (const StaffMessage& message : conversation.messages) items.push_back(message_json(caller.state, conversation, message));
  // The whole history goes out in one answer, in stored order, so there is no further page to
  // point to.
  return ok({{"items", items}, {"nextCursor", nullptr}});
}

Reply create_conversation(Caller& caller, const httplib::Request& request) {
  HotelModel& hotel = caller.hotel;
  const auto body = object_body(request);
  const auto ids = body ? body->find("participantIds") : nlohmann::json::const_iterator{};
  // The test of body has to come first: without a body, ids belongs to no object and body->end()
  // must not be evaluated.
  if (!body || ids == body->end() || !ids->is_array()) return invalid("participantIds must be a list.");
  std::string reference;
  if (const auto given = body->find("clientReference"); given != body->end() && !given->is_null()) {
    if (!given->is_string() || !canonical_uuid(given->get<std::string>())) return invalid("clientReference must be a UUID.");
    reference = given->get<std::string>();
    for (const Conversation& conversation : hotel.conversations) {
      // The creator is part of the match, so two users who send the same reference do not get each
      // other's conversation. The lookup runs ahead of the participant and title checks, so a
      // repeat is not refused by them.
      if (conversation.created_by == caller.user.id && conversation.client_reference == reference) {
        return ok(conversation_json(caller.state, conversation, caller.user.id));
      }
    }
  }
  std::vector<std::string> others;
  for (const nlohmann::json& id : *ids) {
    // A non-string, a malformed id, an unknown user and a user of another property all end in the
    // same refusal below.
    const auto canonical = id.is_string() ? canonical_uuid(id.get<std::string>()) : std::nullopt;
    const CloudUser* user = canonical ? caller.state.find_user_by_id(*canonical) : nullptr;
    if (user == nullptr || user->property_id != hotel.property_id) {
      return refuse(422, "COMMUNICATIONS_PARTICIPANT_NOT_FOUND", "A chosen staff member does not exist.");
    }
    // The caller and duplicates are dropped silently: a caller A who sends A, B, B ends up with
    // just B, which counts as one other person below.
    if (user->id != caller.user.id && std::find(others.begin(), others.end(), user->id) == others.end()) {
      others.push_back(user->id);
    }
  }
  // Checked after the dropping above, so a list that names just the caller is refused as empty.
  if (others.empty() || others.size() > kParticipantLimit) {
    return invalid("Choose between 1 and 19 other staff members.");
  }
  std::optional<std::string> title;
  if (const auto given = body->find("title"); given != body->end() && !given->is_null()) {
    // The length is taken from the trimmed title, the form that is stored, so one letter
    // surrounded by spaces is too short.
    if (!given->is_string() || code_points(trimmed(given->get<std::string>())) < 2 ||
        code_points(trimmed(given->get<std::string>())) > 120) {
      return invalid("Group names must be between 2 and 120 characters.");
    }
    title = trimmed(given->get<std::string>());
  }
  // A title makes even a two-person conversation a group. Such a request skips this search and
  // gets a new conversation, even if the pair already has a direct one.
  if (others.size() == 1 && !title) {
    // One direct conversation per pair: starting it again opens it.
    for (const Conversation& conversation : hotel.conversations) {
      if (conversation.type == "DIRECT" && participates(conversation, caller.user.id) &&
          participates(conversation, others.front())) {
        return ok(conversation_json(caller.state, conversation, caller.user.id));
      }
    }
  } else if (!title) {
    return invalid("A group conversation needs a name.");
  }
  Conversation conversation;
  conversation.id = new_record_id();
  conversation.type = others.size() == 1 && !title ? "DIRECT" : "GROUP";
  conversation.title = title;
  conversation.created_by = caller.user.id;
  conversation.client_reference = reference;
  // The creator is added separately because others excludes them; participates relies on this
  // entry to let them in.
  conversation.participant_ids.push_back(caller.user.id);
  conversation.participant_ids.insert(conversation.participant_ids.end(), others.begin(), others.end());
  hotel.conversations.push_back(conversation);
  return created(conversation_json(caller.state, hotel.conversations.back(), caller.user.id));
}

Reply send_message(Caller& caller, const httplib::Request& request) {
  auto found = request_conversation(caller, request);
  if (auto* refused = std::get_if<Reply>(&found)) return *refused;
  Conversation& conversation = *std::get<Conversation*>(found);
  const auto body = object_body(request);
  const auto text = body ? text_member(*body, "body") : std::nullopt;
  const auto reference = body ? text_member(*body, "clientReference") : std::nullopt;
  // The reference is checked and looked up before the text, so a repeat is answered with the first
  // message even if its text now differs or is missing.
  if (!reference || !canonical_uuid(*reference)) return invalid("clientReference must be a UUID.");
  for (const StaffMessage& message : conversation.messages) {
    // The match is limited to this conversation and this sender; the same reference used elsewhere
    // makes a new message.
    if (message.sender_id == caller.user.id && message.client_reference == *reference) {
      return ok(message_json(caller.state, conversation, message));
    }
  }
  if (!text || trimmed(*text).empty() || code_points(trimmed(*text)) > kMessageLimit) {
    return invalid("A message needs 1 to 4000 characters.");
  }
  conversation.messages.push_back(
      {new_record_id(), caller.user.id, trimmed(*text), iso_utc(now_instant()), *reference});
  // The sender has read everything up to their own message.
  conversation.read_upto[caller.user.id] = conversation.messages.size();
  return created(message_json(caller.state, conversation, conversation.messages.back()));
}

Reply mark_read(Caller& caller, const httplib::Request& request) {
  auto found = request_conversation(caller, request);
  if (auto* refused = std::get_if<Reply>(&found)) return *refused;
  Conversation& conversation = *std::get<Conversation*>(found);
  // Marks by count, so calling it again changes nothing until a new message arrives, which then
  // lands past the mark and is unread.
  conversation.read_upto[caller.user.id] = conversation.messages.size();
  return ok({{"conversationId", conversation.id}, {"unreadCount", 0}, {"readAt", iso_utc(now_instant())}});
}

}  // namespace

// Binds the handlers to their paths and permissions. request_conversation reads the id from the
// first capture group, so a group added ahead of it in a pattern would shift the id. Marking as
// read needs just the view permission, as it changes nothing for the other participants.
void add_messages_routes(RouteTable& routes) {
  CloudState& state = routes.state();
  routes.get("communications/staff", model_route(state, {"communications.view"}, staff));
  routes.get("communications/conversations", model_route(state, {"communications.view"}, conversations));
  routes.get("communications/conversations/([^/]+)/messages", model_route(state, {"communications.view"}, messages));
  routes.post("communications/conversations", model_route(state, {"communications.send"}, create_conversation));
  routes.post("communications/conversations/([^/]+)/messages", model_route(state, {"communications.send"}, send_message));
  routes.post("communications/conversations/([^/]+)/read", model_route(state, {"communications.view"}, mark_read));
}

}  // namespace korvane::testing
