/** The command channel that the desktop shell places on the page before any script runs. */
export interface KorvaneIpc {
  invoke(cmd: string, args: object): Promise<unknown>;
}

declare global {
  interface Window {
    __KORVANE_IPC__?: KorvaneIpc;
  }
}

/**
 * Calls a backend command. The promise is the channel's own: it resolves with
 * the command's result and rejects with the command's error value unchanged
 * (a {code, message} record or a bare message text).
 */
export function invokeCommand(name: string, args: object = {}): Promise<unknown> {
  const ipc = typeof window === "undefined" ? undefined : window.__KORVANE_IPC__;
  if (ipc === undefined || typeof ipc.invoke !== "function") {
    return Promise.reject(
      new Error(`The desktop command channel is not available; "${name}" cannot be called.`),
    );
  }
  return ipc.invoke(name, args);
}
