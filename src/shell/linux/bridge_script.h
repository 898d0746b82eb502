#pragma once
#include <string_view>

namespace korvane::shell::linux_gtk {

// The name of the script-message handler that carries the page's calls.
inline constexpr std::string_view CHANNEL_HANDLER_NAME = "korvane";

// Injected into the top frame before the page's own scripts: the page's only
// route to the backend, `window.__KORVANE_IPC__.invoke(cmd, args)`. Each call
// is posted as {id, cmd, args} text and waits in `pending` until the shell
// calls `__KORVANE_IPC_REPLY__(id, reply)` with {"ok":bool,"value"|"error":…}
// text; the promise then rejects with the command's own error value. The
// entry is removed as the call settles, so nothing stays behind. Ids start at
// a random point so that a late reply meant for a page that has since been
// reloaded cannot settle a call of the new one.
inline constexpr std::string_view BRIDGE_SCRIPT = R"js((() => {
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.korvane;
  if (!channel) return;
  const pending = new Map();
  let nextId = Math.floor(Math.random() * 2 ** 40);
  const invoke = (cmd, args) => {
    const id = nextId++;
    let message;
    try {
      message = JSON.stringify({ id, cmd: String(cmd), args: args === undefined ? {} : args });
    } catch (error) {
      return Promise.reject("Command arguments could not be serialised: " + String(error));
    }
    return new Promise((resolve, reject) => {
      pending.set(id, { resolve, reject });
      try {
        channel.postMessage(message);
      } catch (error) {
        pending.delete(id);
        reject("The command could not be sent: " + String(error));
      }
    });
  };
  const settle = (id, raw) => {
    const call = pending.get(id);
    if (call === undefined) return;
    pending.delete(id);
    let reply;
    try {
      reply = JSON.parse(raw);
    } catch (error) {
      call.reject("The command's reply could not be read: " + String(error));
      return;
    }
    if (reply.ok) call.resolve(reply.value);
    else call.reject(reply.error);
  };
  Object.defineProperty(window, "__KORVANE_IPC__", {
    value: Object.freeze({ invoke }),
    writable: false,
    configurable: false,
  });
  Object.defineProperty(window, "__KORVANE_IPC_REPLY__", {
    value: settle,
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();)js";

// The function the shell calls in the page for each reply; `id` and `reply`
// are its arguments.
inline constexpr std::string_view REPLY_CALL_BODY = "window.__KORVANE_IPC_REPLY__(id, reply);";

}  // namespace korvane::shell::linux_gtk
