// The long soak of the command channel (scripts/soak, never scripts/test): the
// real executable, driven from inside its own page at the rate of the busiest
// screen (boards every 10 s, messages every 5 s, cloud health every 60 s) plus
// a burst every minute (hundreds of calls at once and a 1 MB reply). Prints a
// line per report interval and a summary: calls sent and answered, and the
// proportional set size (PSS) of the app and of its web-engine processes at
// the start and at the end. Exits non-zero if the app died or a call went
// unanswered.
//
//   KORVANE_EXECUTABLE=build/korvane-erp-desktop KORVANE_SAMPLE_CLOUD=build/tests/korvane-sample-cloud \
//   KORVANE_E2E_CLOUD_PORT=48181 scripts/with-test-session node tests/soak/channel-soak.mjs --minutes 60
import { parseArgs } from "node:util";
import { startDesktopApp } from "../e2e/support/desktop-app.mjs";
import { childPids, findAppPid, memoryKiB } from "../e2e/support/process-memory.mjs";
import { startSampleCloud, apiBaseUrl } from "../e2e/support/sample-cloud.mjs";

const { values: options } = parseArgs({
  options: {
    minutes: { type: "string", default: "60" },
    "report-seconds": { type: "string", default: "60" },
  },
});
const minutes = Number(options.minutes);
const reportSeconds = Number(options["report-seconds"]);
if (!(minutes > 0) || !(reportSeconds > 0)) throw new Error("--minutes and --report-seconds must be positive numbers");

const BOARD_MS = 10_000;
const MESSAGES_MS = 5_000;
const HEALTH_MS = 60_000;
const BURST_MS = 60_000;
const BURST_CALLS = 300;
const LARGE_REPLY_BYTES = 1 << 20;
const DRAIN_LIMIT_MS = 30_000;

// Runs in the page: starts the timers and keeps its tallies on a page global.
const START_POLLING = `
  const [plan] = arguments;
  const ipc = window.__KORVANE_IPC__;
  const stats = { sent: 0, answered: 0, wrong: [], byKind: {} };
  window.__KORVANE_SOAK__ = stats;
  const call = (kind, cmd, args, isRight) => {
    stats.sent += 1;
    const tally = (stats.byKind[kind] ??= { sent: 0, answered: 0 });
    tally.sent += 1;
    const settle = (reply) => {
      stats.answered += 1;
      tally.answered += 1;
      if (isRight && !isRight(reply) && stats.wrong.length < 20) {
        stats.wrong.push(kind + ": " + JSON.stringify(reply).slice(0, 200));
      }
    };
    ipc.invoke(cmd, args).then((value) => settle({ ok: true, value }), (error) => settle({ ok: false, error }));
  };
  const api = plan.apiBaseUrl;
  const boards = () => {
    call("boards", "load_operational_snapshot", { apiBaseUrl: api, area: "FRONT_DESK" });
    call("boards", "load_production_orders", { apiBaseUrl: api, outlet: "RESTAURANT" });
    call("boards", "get_desktop_outbox", {});
  };
  const messages = () => {
    call("messages", "load_communication_conversations", { apiBaseUrl: api });
    call("messages", "load_communication_messages", { apiBaseUrl: api, conversationId: "soak" });
  };
  const health = () => {
    call("health", "check_cloud_health", { apiBaseUrl: api }, (reply) => reply.ok && typeof reply.value.state === "string");
    call("health", "get_desktop_status", {}, (reply) => reply.ok);
  };
  let bursts = 0;
  const burst = () => {
    bursts += 1;
    for (let i = 0; i < plan.burstCalls; i++) {
      const name = "no_such_command_" + bursts + "_" + i;
      if (i % 3 === 0) call("burst", name, {}, (reply) => !reply.ok && reply.error === "Command " + name + " not found");
      else if (i % 3 === 1) call("burst", "get_desktop_status", {}, (reply) => reply.ok);
      else call("burst", "plugin:app|name", {}, (reply) => reply.ok && reply.value === "Korvane ERP Desktop");
    }
    const large = "x".repeat(plan.largeReplyBytes) + bursts;
    call("large", large, {}, (reply) => !reply.ok && reply.error === "Command " + large + " not found");
  };
  boards(); messages(); health(); burst();
  stats.timers = [
    setInterval(boards, plan.boardMs),
    setInterval(messages, plan.messagesMs),
    setInterval(health, plan.healthMs),
    setInterval(burst, plan.burstMs),
  ];`;

const READ_STATS = `const s = window.__KORVANE_SOAK__; return { sent: s.sent, answered: s.answered, wrong: s.wrong, byKind: s.byKind };`;
const STOP_POLLING = `for (const timer of window.__KORVANE_SOAK__.timers) clearInterval(timer);`;

// The app (the UI process) alone and with its web-engine processes.
function memory(pid) {
  const app = memoryKiB(pid);
  const total = { ...app };
  for (const child of childPids(pid)) {
    try {
      const engine = memoryKiB(child);
      total.pss += engine.pss;
      total.private += engine.private;
    } catch {
      // gone meanwhile
    }
  }
  const toMiB = (kib) => kib / 1024;
  return {
    appMiB: toMiB(app.pss),
    appPrivateMiB: toMiB(app.private),
    totalMiB: toMiB(total.pss),
    totalPrivateMiB: toMiB(total.private),
  };
}

const describe = (m) =>
  `app PSS ${mib(m.appMiB)} (private ${mib(m.appPrivateMiB)}), with engine PSS ${mib(m.totalMiB)} ` +
  `(private ${mib(m.totalPrivateMiB)})`;
// More than this growth of the app's own private memory over the run is
// reported as a failure: well above what caches and the allocator account for.
const growthLimitMiB = (start) => Math.max(16, start * 0.25);

const mib = (value) => `${value.toFixed(1)} MiB`;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const cloud = await startSampleCloud();
const app = await startDesktopApp();
let failed = false;
try {
  const { session } = app;
  await session.wait(async () => (await session.getTitle()) === "Korvane ERP Desktop", 15_000);
  const pid = findAppPid(app.dataHome);
  await session.executeScript(START_POLLING, {
    apiBaseUrl,
    boardMs: BOARD_MS,
    messagesMs: MESSAGES_MS,
    healthMs: HEALTH_MS,
    burstMs: BURST_MS,
    burstCalls: BURST_CALLS,
    largeReplyBytes: LARGE_REPLY_BYTES,
  });
  // The first burst has run: the engine's caches are warm.
  await sleep(5_000);
  const start = memory(pid);
  const began = Date.now();
  console.log(`soak: ${minutes} min, app pid ${pid}, at start: ${describe(start)}`);

  const end = began + minutes * 60_000;
  while (Date.now() < end) {
    await sleep(Math.min(reportSeconds * 1000, end - Date.now()));
    if (app.exitStatus() !== null) throw new Error(`the app ended with status ${app.exitStatus()}`);
    const stats = await session.executeScript(READ_STATS);
    const now = memory(pid);
    const elapsed = ((Date.now() - began) / 60_000).toFixed(1);
    console.log(
      `soak: ${elapsed} min sent=${stats.sent} answered=${stats.answered} in-flight=${stats.sent - stats.answered} ` +
        describe(now),
    );
  }

  await session.executeScript(STOP_POLLING);
  const drainUntil = Date.now() + DRAIN_LIMIT_MS;
  let stats = await session.executeScript(READ_STATS);
  while (stats.answered < stats.sent && Date.now() < drainUntil) {
    await sleep(500);
    stats = await session.executeScript(READ_STATS);
  }
  const finish = memory(pid);
  const check = await session.executeAsyncScript(`const done = arguments[arguments.length - 1];
    window.__KORVANE_IPC__.invoke("get_desktop_status", {}).then((v) => done(Boolean(v.deviceId)), () => done(false));`);

  console.log(`soak: calls sent ${stats.sent}, answered ${stats.answered}, by kind ${JSON.stringify(stats.byKind)}`);
  console.log(`soak: memory at start: ${describe(start)}`);
  console.log(`soak: memory at end:   ${describe(finish)}`);
  const growth = finish.appPrivateMiB - start.appPrivateMiB;
  console.log(
    `soak: app PSS ${(finish.appMiB - start.appMiB).toFixed(1)} MiB, app private ${growth.toFixed(1)} MiB ` +
      `(limit ${growthLimitMiB(start.appPrivateMiB).toFixed(1)} MiB)`,
  );
  if (stats.answered !== stats.sent) throw new Error(`${stats.sent - stats.answered} calls were never answered`);
  if (stats.wrong.length > 0) throw new Error(`wrong answers: ${stats.wrong.join("; ")}`);
  if (!check) throw new Error("the app no longer answers");
  if (growth > growthLimitMiB(start.appPrivateMiB)) throw new Error(`the app's private memory grew by ${growth.toFixed(1)} MiB`);
  console.log("soak: ok");
} catch (error) {
  console.error(`soak: FAILED: ${error.message}`);
  failed = true;
} finally {
  await app.stop();
  await cloud.stop();
}
process.exit(failed ? 1 : 0);
