// Large replies served from the sealed cache while the cloud is down, page ->
// backend -> parsed reply on the page, against the same bytes echoed through
// the same channel (the automation build's "plugin:bench|hold"/"plugin:bench|echo",
// see gtk_shell.cpp) as the floor.
//
// The sample cloud runs with its hotel grown (--large: 2,500 reservations and
// stays, 300 menu items per outlet); the manager signs in, each command is
// called once online so its reply is sealed into the cache, then the cloud
// goes off the network (connections refused) and every timed call is a cache hit.
//
// The front end's command wrappers (invoke + zod schema) are bundled and not
// reachable from the page, so both sides end at the bridge's JSON.parse of the
// reply text. Timed in alternating batches (see bench-support.mjs).
//
//   KORVANE_EXECUTABLE=... KORVANE_SAMPLE_CLOUD=... KORVANE_E2E_CLOUD_PORT=48181 \
//     scripts/with-test-session node bench/bench_cached_replies.mjs
import { startDesktopApp } from "../tests/e2e/support/desktop-app.mjs";
import { apiBaseUrl, manager, startSampleCloud } from "../tests/e2e/support/sample-cloud.mjs";
import { signIn, waitForWorkspace } from "../tests/e2e/support/workspace-ui.mjs";
import { appWindowReady, benchLine, median, TIME_BATCHES_SOURCE } from "./bench-support.mjs";

const CALLS = Number(process.env.KORVANE_BENCH_CALLS ?? 100);
const BATCH = 10;
const WARM_UP = 10;

const COMPARISONS = [
  {
    name: "front_desk_snapshot_from_cache",
    command: "load_operational_snapshot",
    args: { apiBaseUrl, area: "FRONT_DESK" },
    size: (reply) => (reply.data?.reservations?.length ?? 0) + (reply.data?.stays?.length ?? 0),
    least: 2000,
    goal: 2.0,
  },
  {
    name: "pos_bootstrap_from_cache",
    command: "load_pos_bootstrap",
    args: { apiBaseUrl, outlet: "RESTAURANT" },
    size: (reply) => JSON.stringify(reply).match(/"bench-RESTAURANT-item-/g)?.length ?? 0,
    least: 200,
    goal: 2.0,
  },
];

const invokeScript = `
  const [command, args] = arguments;
  const done = arguments[arguments.length - 1];
  window.__KORVANE_IPC__.invoke(command, args).then(done, (error) => done({ error: error }));`;

// Holds the reply as the echo's bytes, then times alternating batches.
const PAGE_SCRIPT = `
  const [ours, calls, batch, warmUp] = arguments;
  const done = arguments[arguments.length - 1];
  const ipc = window.__KORVANE_IPC__;
  const echo = { command: "plugin:bench|echo", args: {} };
  ${TIME_BATCHES_SOURCE}
  (async () => {
    const reply = await ipc.invoke(ours.command, ours.args);
    await ipc.invoke("plugin:bench|hold", reply);
    const echoed = await ipc.invoke(echo.command, echo.args);
    // The held text is the channel's re-reading of the argument (keys in
    // ascending order): the same value, compared key order aside.
    const sorted = (v) => Array.isArray(v) ? v.map(sorted) : v && typeof v === "object"
      ? Object.fromEntries(Object.keys(v).sort().map((k) => [k, sorted(v[k])])) : v;
    if (JSON.stringify(sorted(echoed)) !== JSON.stringify(sorted(reply))) throw new Error("the echo differs from the reply");
    const timings = await timeBatches(
      () => ipc.invoke(ours.command, ours.args), () => ipc.invoke(echo.command, echo.args), calls, batch, warmUp);
    return { ...timings, bytes: JSON.stringify(reply).length };
  })().then(done, (error) => done({ error: String(error) }));`;

const cloud = await startSampleCloud({ large: true });
const app = await startDesktopApp();
let failed = false;
try {
  const { session } = app;
  await appWindowReady(session);
  await signIn(session, manager);
  await waitForWorkspace(session);

  // Online: each reply comes from the cloud and is sealed into the cache.
  for (const comparison of COMPARISONS) {
    const reply = await session.executeAsyncScript(invokeScript, comparison.command, comparison.args);
    if (reply.error || reply.source !== "CLOUD") throw new Error(`${comparison.command} online: ${JSON.stringify(reply).slice(0, 300)}`);
  }
  await cloud.goOffline();

  for (const comparison of COMPARISONS) {
    const reply = await session.executeAsyncScript(invokeScript, comparison.command, comparison.args);
    if (reply.error || reply.source !== "CACHE") throw new Error(`${comparison.command} offline: ${JSON.stringify(reply).slice(0, 300)}`);
    const size = comparison.size(reply);
    if (size < comparison.least) throw new Error(`${comparison.command}: only ${size} records in the reply`);
    const timings = await session.executeAsyncScript(PAGE_SCRIPT, comparison, CALLS, BATCH, WARM_UP);
    if (timings.error) throw new Error(timings.error);
    const ours = median(timings.ours);
    const floor = median(timings.floor);
    console.error(`${comparison.name}: ${size} records, ${timings.bytes} bytes`);
    console.log(benchLine(comparison.name, ours, floor, "ms", 2, comparison.goal));
  }
} catch (error) {
  console.error(`bench_cached_replies: ${error.message}`);
  failed = true;
} finally {
  await app.stop();
  await cloud.stop();
}
process.exit(failed ? 1 : 0);
