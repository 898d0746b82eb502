// The command channel under steady, heavy use from inside the real page: long
// runs of calls one after another, rounds of hundreds at once, megabyte
// replies, replies that come back seconds late from a cloud that never
// answers, and a quiet spell after all that. The app must answer every call
// exactly once, with its own answer, and still be alive at the end.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "node:net";
import { startDesktopApp, invokeFromPage } from "./support/desktop-app.mjs";

const SEQUENTIAL_CALLS = 20_000;
const CONCURRENT_ROUNDS = 20;
const CONCURRENT_CALLS = 300;
const LARGE_REPLIES = 8;
const LARGE_NAME_BYTES = 1 << 20;
// Late replies: health probes give up after their 5 s time-out, sign-ins
// after the request layer's 12 s; the app's worker threads take them in waves.
const LATE_PROBES = 24;
const LATE_SIGN_INS = 8;
// Longer than the engine's own idle clean-up of its script context (10 s).
const IDLE_MS = 12_000;

// A "cloud" that takes every connection and never says a word, on the port
// the test build's page names when one is given: the app sends a sign-in to
// its own cloud only, and answers any other address at once.
async function startSilentCloud() {
  const port = Number(process.env.KORVANE_E2E_CLOUD_PORT ?? 0);
  const sockets = new Set();
  const server = createServer((socket) => {
    sockets.add(socket);
    socket.on("error", () => {});
    socket.on("close", () => sockets.delete(socket));
  });
  // The sample cloud of the tests before this one binds with SO_REUSEPORT, so
  // the connections it closed last block a plain bind of its port until their
  // TIME_WAIT ends (a minute): try again for a little longer than that.
  const deadline = Date.now() + 90_000;
  for (;;) {
    try {
      await new Promise((resolve, reject) => {
        server.once("error", reject);
        server.listen(Number.isInteger(port) ? port : 0, "127.0.0.1", () => {
          server.off("error", reject);
          resolve();
        });
      });
      break;
    } catch (error) {
      if (error.code !== "EADDRINUSE" || Date.now() > deadline) throw error;
      await new Promise((resolve) => setTimeout(resolve, 1_000));
    }
  }
  return {
    baseUrl: `http://127.0.0.1:${server.address().port}/api/v1`,
    async stop() {
      for (const socket of sockets) socket.destroy();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}

// Runs in the page. Answers what went wrong (an empty list when nothing did)
// and how many calls were answered.
const SOAK_SCRIPT = `
  const [plan, done] = [arguments[0], arguments[arguments.length - 1]];
  const ipc = window.__KORVANE_IPC__;
  const settle = (promise) => promise.then((value) => ({ ok: true, value }), (error) => ({ ok: false, error }));
  const problems = [];
  let answered = 0;
  const phases = {};
  let phaseStart = performance.now();
  const phase = (name) => {
    const now = performance.now();
    phases[name] = Math.round(now - phaseStart);
    phaseStart = now;
  };
  const expect = (what, condition, detail) => {
    answered += 1;
    if (!condition && problems.length < 20) problems.push(what + ": " + JSON.stringify(detail).slice(0, 300));
  };

  (async () => {
    // The late ones go out first and come back while the rest runs.
    const late = [];
    for (let i = 0; i < plan.lateProbes; i++) {
      late.push(settle(ipc.invoke("check_cloud_health", { apiBaseUrl: plan.silentCloud })).then((reply) =>
        expect("late probe", reply.ok && reply.value.state === "UNREACHABLE", reply)));
    }
    for (let i = 0; i < plan.lateSignIns; i++) {
      late.push(settle(ipc.invoke("login_desktop", {
        apiBaseUrl: plan.silentCloud, email: "night@harbourview.test", password: "wrong-" + i, rememberDevice: false,
      })).then((reply) => expect("late sign-in", !reply.ok && typeof reply.error.code === "string", reply)));
    }

    let deviceId = null;
    for (let i = 0; i < plan.sequential; i++) {
      const reply = await settle(ipc.invoke("get_desktop_status", {}));
      deviceId ??= reply.ok ? reply.value.deviceId : null;
      expect("sequential call " + i, reply.ok && reply.value.deviceId === deviceId, reply);
    }
    phase("sequentialMs");

    // Every call of a round has a name of its own, so an answer paired with
    // the wrong call shows.
    for (let round = 0; round < plan.rounds; round++) {
      const calls = [];
      for (let i = 0; i < plan.concurrent; i++) {
        const name = "no_such_command_" + round + "_" + i;
        switch (i % 4) {
          case 0:
            calls.push(settle(ipc.invoke(name, {})).then((reply) =>
              expect(name, !reply.ok && reply.error === "Command " + name + " not found", reply)));
            break;
          case 1:
            calls.push(settle(ipc.invoke("get_desktop_status", {})).then((reply) =>
              expect("status in round " + round, reply.ok && reply.value.deviceId === deviceId, reply)));
            break;
          case 2:
            calls.push(settle(ipc.invoke("plugin:app|name")).then((reply) =>
              expect("app name in round " + round, reply.ok && reply.value === "Korvane ERP Desktop", reply)));
            break;
          default:
            calls.push(settle(ipc.invoke("retry_desktop_operation", { operationId: i })).then((reply) =>
              expect("bad argument in round " + round,
                !reply.ok && String(reply.error).startsWith("invalid args \`operationId\` for command \`retry_desktop_operation\`"),
                reply)));
        }
      }
      await Promise.all(calls);
    }
    phase("concurrentMs");

    // Replies of a megabyte and more: the "not found" answer repeats the name.
    for (let i = 0; i < plan.largeReplies; i++) {
      const name = String.fromCharCode(97 + i).repeat(plan.largeNameBytes * (i === 0 ? 5 : 1));
      const reply = await settle(ipc.invoke(name, {}));
      expect("large reply " + i, !reply.ok && reply.error === "Command " + name + " not found",
        { ok: reply.ok, length: String(reply.error ?? "").length });
    }

    phase("largeMs");
    await Promise.all(late);
    phase("lateWaitMs");
    return { problems, answered, phases };
  })().then(done, (error) => done({ problems: ["the soak itself failed: " + String(error)], answered, phases }));`;

let app;
let silentCloud;

before(async () => {
  silentCloud = await startSilentCloud();
  app = await startDesktopApp();
  await app.session.wait(async () => (await app.session.getTitle()) === "Korvane ERP Desktop", 15_000);
});

after(async () => {
  await app?.stop();
  await silentCloud?.stop();
});

test("the channel answers every call of a long, busy session exactly once and the app lives on", async (t) => {
  const { session } = app;
  await session.manage().setTimeouts({ script: 300_000 });
  const plan = {
    silentCloud: silentCloud.baseUrl,
    lateProbes: LATE_PROBES,
    lateSignIns: LATE_SIGN_INS,
    sequential: SEQUENTIAL_CALLS,
    rounds: CONCURRENT_ROUNDS,
    concurrent: CONCURRENT_CALLS,
    largeReplies: LARGE_REPLIES,
    largeNameBytes: LARGE_NAME_BYTES,
  };
  const outcome = await session.executeAsyncScript(SOAK_SCRIPT, plan);
  t.diagnostic(`phases: ${JSON.stringify(outcome.phases)}`);
  assert.deepEqual(outcome.problems, []);
  const expected =
    LATE_PROBES + LATE_SIGN_INS + SEQUENTIAL_CALLS + CONCURRENT_ROUNDS * CONCURRENT_CALLS + LARGE_REPLIES;
  assert.equal(outcome.answered, expected);

  // A quiet spell, then the app must still be there and answering.
  await new Promise((resolve) => setTimeout(resolve, IDLE_MS));
  assert.equal(app.exitStatus(), null, "the app ended during the quiet spell");
  const status = await invokeFromPage(session, "get_desktop_status", {});
  assert.equal(status.ok, true, JSON.stringify(status));
  assert.deepEqual(await invokeFromPage(session, "plugin:app|name"), { ok: true, value: "Korvane ERP Desktop" });
  assert.equal(app.exitStatus(), null);
});
