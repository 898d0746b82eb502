// The page -> backend -> page round trip of a command through the real
// executable's channel, against the shell's own read-only built-in command
// ("plugin:app|name") as the floor: same page, same channel, no dispatcher.
//
// Timed in alternating batches from the page (see bench-support.mjs).
//
//   KORVANE_EXECUTABLE=build-bench-app/korvane-erp-desktop \
//     scripts/with-test-session node bench/bench_command_roundtrip.mjs
import { startDesktopApp } from "../tests/e2e/support/desktop-app.mjs";
import { appWindowReady, benchLine, median, TIME_BATCHES_SOURCE } from "./bench-support.mjs";

const CALLS = 1000;
const BATCH = 100;
const WARM_UP = 200;

const ECHO = { command: "plugin:app|name", args: {} };
const COMPARISONS = [
  { name: "command_roundtrip_get_desktop_status", command: "get_desktop_status", args: {}, goal: 2.0 },
  // The dispatcher's shortest answer: a name it does not know.
  { name: "command_roundtrip_dispatch_not_found", command: "no_such_command_x", args: {}, goal: 2.0 },
];

// Runs in the page: alternating batches of `ours` and `floor`, each call
// awaited before the next; a rejected call (the unknown name) counts like any.
const PAGE_SCRIPT = `
  const [ours, floor, calls, batch, warmUp] = arguments;
  const done = arguments[arguments.length - 1];
  const ipc = window.__KORVANE_IPC__;
  const call = (c) => () => ipc.invoke(c.command, c.args).then(() => true, () => false);
  ${TIME_BATCHES_SOURCE}
  timeBatches(call(ours), call(floor), calls, batch, warmUp).then(done, (error) => done({ error: String(error) }));`;

const app = await startDesktopApp();
let failed = false;
try {
  const { session } = app;
  await appWindowReady(session);

  // Both sides must really answer what they are expected to, or the timing means nothing.
  const check = await session.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     Promise.all([window.__KORVANE_IPC__.invoke("get_desktop_status", {}), window.__KORVANE_IPC__.invoke("plugin:app|name")])
       .then(([status, name]) => done({ deviceId: status.deviceId, name }), (error) => done({ error: String(error) }));`,
  );
  if (!check.deviceId || check.name !== "Korvane ERP Desktop") throw new Error(`unexpected answers: ${JSON.stringify(check)}`);

  for (const comparison of COMPARISONS) {
    const timings = await session.executeAsyncScript(PAGE_SCRIPT, comparison, ECHO, CALLS, BATCH, WARM_UP);
    if (timings.error) throw new Error(timings.error);
    const ours = median(timings.ours) * 1000;
    const floor = median(timings.floor) * 1000;
    console.log(benchLine(comparison.name, ours, floor, "us", 1, comparison.goal));
  }
} catch (error) {
  console.error(`bench_command_roundtrip: ${error.message}`);
  failed = true;
} finally {
  await app.stop();
}
process.exit(failed ? 1 : 0);
