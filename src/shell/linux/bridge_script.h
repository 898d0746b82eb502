#pragma once
#include <string_view>

namespace korvane::shell::linux_gtk {

// The name of the script-message handler that carries the command channel.
inline constexpr std::string_view CHANNEL_HANDLER_NAME = "korvane";

// Injected into the top frame before the page's own scripts: the page's only
// route to the backend, `window.__KORVANE_IPC__.invoke(cmd, args)`. Replies
// arrive as {"ok":bool,"value"|"error":…} text and are unwrapped here, so the
// promise rejects with the command's own error value.
inline constexpr std::string_view BRIDGE_SCRIPT = R"js((() => {
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.korvane;
  if (!channel) return;
  const invoke = (cmd, args) => {
    let message;
    try {
      message = JSON.stringify({ cmd: String(cmd), args: args === undefined ? {} : args });
    } catch (error) {
      return Promise.reject("Command arguments could not be serialised: " + String(error));
    }
    return channel.postMessage(message).then((raw) => {
      const reply = JSON.parse(raw);
      if (reply.ok) return reply.value;
      throw reply.error;
    });
  };
  Object.defineProperty(window, "__KORVANE_IPC__", {
    value: Object.freeze({ invoke }),
    writable: false,
    configurable: false,
  });
})();)js";

}  // namespace korvane::shell::linux_gtk
