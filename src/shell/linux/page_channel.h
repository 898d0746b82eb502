#pragma once
#include <webkit2/webkit2.h>

#include <cstdint>
#include <memory>

#include "shell/command_channel.h"

namespace korvane::shell::linux_gtk {

// The shell's side of the command channel: where replies go back into the
// page. One per web view; it lives as long as the process.
class PageChannel {
 public:
  PageChannel() = default;
  PageChannel(const PageChannel&) = delete;
  PageChannel& operator=(const PageChannel&) = delete;

  // The view whose page gets the replies; set once, on the main thread.
  void attach(WebKitWebView* view);

  // A new document was committed: replies to the calls of the old one are
  // dropped, since their promises went with it. Main thread only.
  void page_changed() { ++generation_; }

  // The one reply slot of the call `id` of the current document (made on the
  // main thread). The slot may be called from any thread; the first answer is sent on the main thread, later
  // ones are ignored, and a slot dropped without an answer sends an error.
  [[nodiscard]] ReplySink reply_slot(std::uint64_t id);

  // Hands one reply to the page if it still belongs to the current document.
  // Main thread only; reply slots queue their answers to it.
  void deliver(std::uint64_t generation, std::uint64_t id, const CommandReply& reply);

 private:

  WebKitWebView* view_ = nullptr;
  std::uint64_t generation_ = 0;  // main thread only
};

}  // namespace korvane::shell::linux_gtk
