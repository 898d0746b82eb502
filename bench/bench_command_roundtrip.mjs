// The page -> backend -> page round trip of a command through the real
// executable's channel, against the shell's own read-only built-in command
// ("plugin:app|name") as the floor: same page, same channel, no dispatcher.
//
// The page's clock only ticks in whole milliseconds, so single calls cannot be
// timed: the calls run back to back in batches, ours and the floor's batches
// alternating, and the figure is the median over the batches of the mean time
// per call.
//
//   KORVANE_EXECUTABLE=build-bench-app/korvane-erp-desktop \
//     scripts/with-test-session node bench/bench_command_roundtrip.mjs
import { startDesktopApp } from "../tests/e2e/support/desktop-app.mjs";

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
// awaited before the next; answers the mean milliseconds per call of every batch.
const PAGE_SCRIPT = `
  const [ours, floor, calls, batch, warmUp] = arguments;
  const done = arguments[arguments.length - 1];
  const ipc = window.__KORVANE_IPC__;
  const call = (c) => ipc.invoke(c.command, c.args).then(() => true, () => false);
  const run = async (c, n) => {
    const start = performance.now();
    for (let i = 0; i < n; i++) await call(c);
    return (performance.now() - start) / n;
  };
  (async () => {
    await run(ours, warmUp);
    await run(floor, warmUp);
    const result = { ours: [], floor: [] };
    for (let made = 0; made < calls; made += batch) {
      result.ours.push(await run(ours, batch));
      result.floor.push(await run(floor, batch));
    }
    return result;
  })().then(done, (error) => done({ error: String(error) }));`;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

const app = await startDesktopApp();
let failed = false;
try {
  const { session } = app;
  await session.wait(async () => (await session.getTitle()) === "Korvane ERP Desktop", 15_000);
  await session.manage().setTimeouts({ script: 600_000 });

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
    console.log(
      `bench ${comparison.name} ours=${ours.toFixed(1)}us floor=${floor.toFixed(1)}us ` +
        `ratio=${(ours / floor).toFixed(2)} goal<=${comparison.goal.toFixed(1)}`,
    );
  }
} catch (error) {
  console.error(`bench_command_roundtrip: ${error.message}`);
  failed = true;
} finally {
  await app.stop();
}
process.exit(failed ? 1 : 0);
