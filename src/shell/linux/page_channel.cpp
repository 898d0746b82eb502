#include "shell/linux/page_channel.h"

#include <glib.h>

#include <mutex>
#include <string>
#include <utility>

#include "shell/linux/bridge_script.h"
#include "shell/page_call.h"

// How replies reach the page, and why this way.
//
// The page posts each call, with an id, through a plain script-message
// handler; the handler copies the message out as text before it returns. The
// reply goes back by calling the bridge's reply function in the page with
// webkit_web_view_call_async_javascript_function(), the id and the reply text
// passed as plain GVariant arguments. The shell never holds a JavaScriptCore
// value past the signal handler that received it, and never makes one.
//
// The earlier channel used the handler "with reply" and answered through
// webkit_script_message_reply_return_value() with a JSCValue built by
// jsc_value_new_string() in a private jsc_context_new() context, often from a
// later turn of the main loop. That corrupted the web engine's heap (the app
// died after about a thousand calls, or a minute of one call a second, in the
// engine's allocator). The engine's documentation and its own code say why:
//  - jsc_context_new() makes its context "in a new JSCVirtualMachine": a
//    second JavaScript heap on the main thread, beside the one the engine uses
//    for script messages.
//  - The UI process keeps one shared JSC context of its own for script
//    messages: the message value arrives in it, and a reply value is
//    serialised on the assumption that it belongs to it (debug builds of the
//    engine assert exactly that). Handing it a value of another virtual
//    machine serialises one VM's cells under the other's assumptions.
//  - That shared context is dropped after ten idle seconds and made afresh on
//    the next message. So even a reply value made in the message's own
//    context is only sound within the message's turn: a reply sent 12 s
//    later (a cloud call timing out) carries a value of a context the engine
//    has already let go, which is why moving the value into the message's
//    context stopped the crashes of immediate replies but not of late ones.
// Passing the reply as text to a function call in the page leaves every
// JavaScript value to the engine, made and used within one call, whatever the
// rate, size or lateness of the replies.

namespace korvane::shell::linux_gtk {

namespace {

constexpr std::string_view kNoReply = "The command ended without a reply.";
constexpr std::string_view kBadText = "The command's reply is not valid UTF-8 text.";

}  // namespace

struct ReplyDelivery {
  PageChannel* channel;
  std::uint64_t generation;
  std::uint64_t id;
  CommandReply reply;
};

namespace {

gboolean deliver_on_main_thread(gpointer data) {
  std::unique_ptr<ReplyDelivery> delivery(static_cast<ReplyDelivery*>(data));
  delivery->channel->deliver(delivery->generation, delivery->id, delivery->reply);
  return G_SOURCE_REMOVE;
}

// Sends the first answer it is given and ignores the rest. If it is dropped
// unanswered (a command that forgot its reply or whose task died), the page
// still gets an error instead of a promise that never settles.
class ReplyOnce {
 public:
  ReplyOnce(PageChannel* channel, std::uint64_t generation, std::uint64_t id)
      : channel_(channel), generation_(generation), id_(id) {}
  ReplyOnce(const ReplyOnce&) = delete;
  ReplyOnce& operator=(const ReplyOnce&) = delete;
  ~ReplyOnce() { send(error_reply(kNoReply)); }

  void send(CommandReply reply) {
    {
      std::lock_guard guard(mutex_);
      if (sent_) return;
      sent_ = true;
    }
    auto* delivery = new ReplyDelivery{channel_, generation_, id_, std::move(reply)};
    // Runs at once when called on the main thread inside its loop; from any
    // other thread it is queued to the main loop.
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, deliver_on_main_thread, delivery, nullptr);
  }

 private:
  std::mutex mutex_;
  bool sent_ = false;
  PageChannel* channel_;
  std::uint64_t generation_;
  std::uint64_t id_;
};

// The reply text as a GVariant string that borrows the text's own buffer
// (replies can be megabytes). The text must be valid UTF-8 without NULs.
GVariant* text_variant(std::string text) {
  auto* owned = new std::string(std::move(text));
  return g_variant_new_from_data(G_VARIANT_TYPE_STRING, owned->c_str(), owned->size() + 1, TRUE,
                                 [](gpointer data) { delete static_cast<std::string*>(data); }, owned);
}

}  // namespace

void PageChannel::attach(WebKitWebView* view) { view_ = view; }

ReplySink PageChannel::reply_slot(std::uint64_t id) {
  auto once = std::make_shared<ReplyOnce>(this, generation_, id);
  return [once](CommandReply reply) { once->send(std::move(reply)); };
}

void PageChannel::deliver(std::uint64_t generation, std::uint64_t id, const CommandReply& reply) {
  if (view_ == nullptr || generation != generation_) return;
  std::string text = page_reply_text(reply);
  // JSON text holds no raw NUL; the writer escapes control characters.
  if (!g_utf8_validate_len(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    text = page_reply_text(error_reply(kBadText));
  }
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&arguments, "{sv}", "id", g_variant_new_double(static_cast<double>(id)));
  g_variant_builder_add(&arguments, "{sv}", "reply", text_variant(std::move(text)));
  // The engine only borrows the arguments (it does not sink a floating
  // reference): they are ours to release, or every reply would stay in memory.
  GVariant* owned = g_variant_ref_sink(g_variant_builder_end(&arguments));
  const std::string body(REPLY_CALL_BODY);
  // Nothing is awaited: the page settles its own promise; a page that has gone
  // meanwhile simply does not run the call.
  webkit_web_view_call_async_javascript_function(view_, body.c_str(), static_cast<gssize>(body.size()), owned,
                                                 nullptr, nullptr, nullptr, nullptr, nullptr);
  g_variant_unref(owned);
}

}  // namespace korvane::shell::linux_gtk
