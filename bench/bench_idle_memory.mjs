// Idle memory of the signed-in app against a bare WebKitGTK window showing the
// same front end: the summed proportional set size (PSS) of each UI process
// and its web-engine processes, after sign-in (ours) or load-finished (the
// floor) and a minute idle. Both run at the same time, so the machine's load
// and the shared libraries' page sharing fall on both alike; PSS divides a
// page shared between the two, so each side is charged half of what they
// share, as when either runs next to other GTK programs.
//
// The manager signs in through the page's own form, filled and submitted by
// one script: the driver's element commands (typing key by key, XPath
// lookups, element clicks) leave about 5 MiB of their own in the web
// process, which a clerk's window never holds and the undriven floor does
// not carry either.
//
// Idle is not flat: once a minute the page checks the cloud, replays the
// outbox and redraws its status, and for about ten seconds after each check
// its web process holds a few MiB more. So after the first idle minute both
// sides are sampled together every five seconds through the next minute, and
// the line compares their means.
//
//   KORVANE_EXECUTABLE=build-bench-app/korvane-erp-desktop KORVANE_SAMPLE_CLOUD=.../korvane-sample-cloud \
//   KORVANE_E2E_CLOUD_PORT=48181 KORVANE_BARE_WEBVIEW=build-bench-app/bench/startup_bare_webview \
//   KORVANE_FRONTEND_DIST=build-bench-app/frontend-dist scripts/with-test-session node bench/bench_idle_memory.mjs
import { spawn } from "node:child_process";
import { readFileSync } from "node:fs";
import { createInterface } from "node:readline";
import { startDesktopApp } from "../tests/e2e/support/desktop-app.mjs";
import { childPids, findAppPid, memoryKiB } from "../tests/e2e/support/process-memory.mjs";
import { manager, startSampleCloud } from "../tests/e2e/support/sample-cloud.mjs";
import { benchLine } from "./bench-support.mjs";

const IDLE_SECONDS = Number(process.env.KORVANE_BENCH_IDLE_SECONDS ?? 60);
const SAMPLE_SECONDS = Number(process.env.KORVANE_BENCH_SAMPLE_SECONDS ?? 60);
const SAMPLE_EVERY_SECONDS = 5;
const GOAL = 1.2;
const bare = process.env.KORVANE_BARE_WEBVIEW;
const dist = process.env.KORVANE_FRONTEND_DIST;
if (!bare || !dist) throw new Error("KORVANE_BARE_WEBVIEW and KORVANE_FRONTEND_DIST must be set");

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Fills the sign-in form as setFieldValue does (the input's own value setter,
// then the event the page listens to), presses "Sign in" and waits for the
// workspace, all by script: setFieldValue and the workspace helpers find
// their elements through the driver, which is what leaves memory behind
// (with them the line read 1.20 against 1.16).
async function signInThroughPage(session, { email, password }) {
  const limit = 15_000;
  await session.wait(
    () => session.executeScript("return document.getElementById('email') !== null && document.getElementById('password') !== null"),
    limit,
    "no sign-in form",
  );
  const submitted = await session.executeScript(
    (user, secret) => {
      const fill = (id, value) => {
        const field = document.getElementById(id);
        Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(field, value);
        field.dispatchEvent(new Event("input", { bubbles: true }));
      };
      fill("email", user);
      fill("password", secret);
      const button = [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Sign in");
      button?.click();
      return button !== undefined;
    },
    email,
    password,
  );
  if (!submitted) throw new Error("no Sign in button");
  await session.wait(
    () => session.executeScript("return document.querySelector('section[aria-label=\"Workstation status\"]') !== null"),
    limit,
    "no workspace after sign-in",
  );
}

// A UI process and its web-engine processes (web, network), in KiB.
function treePssKiB(pid) {
  const ui = memoryKiB(pid).pss;
  let total = ui;
  const parts = [`ui ${(ui / 1024).toFixed(1)}`];
  for (const child of childPids(pid)) {
    try {
      const engine = memoryKiB(child).pss;
      total += engine;
      const name = readFileSync(`/proc/${child}/comm`, "utf8").trim();
      parts.push(`${name} ${(engine / 1024).toFixed(1)}`);
    } catch {
      // gone meanwhile
    }
  }
  return { total, processes: parts.length, parts: parts.join(", ") };
}

// The floor: the bare window, started alongside, open until told to end.
function startBareWindow() {
  const child = spawn(bare, [dist, "--stay-open"], { stdio: ["ignore", "pipe", "inherit"] });
  const loaded = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error("the bare window did not load")), 60_000);
    createInterface({ input: child.stdout }).on("line", (line) => {
      if (line === "loaded") {
        clearTimeout(timer);
        resolve();
      }
    });
    child.on("exit", (status) => reject(new Error(`the bare window ended with status ${status}`)));
  });
  return { child, loaded };
}

const cloud = await startSampleCloud();
const floorWindow = startBareWindow();
const app = await startDesktopApp();
let failed = false;
try {
  const { session } = app;
  await session.wait(async () => (await session.getTitle()) === "Korvane ERP Desktop", 15_000);
  await signInThroughPage(session, manager);
  await floorWindow.loaded;
  // The WebDriver session stays attached but sends nothing while idle.
  await sleep(IDLE_SECONDS * 1000);
  if (app.exitStatus() !== null) throw new Error(`the app ended with status ${app.exitStatus()}`);
  const appPid = findAppPid(app.dataHome);
  const oursSamples = [];
  const floorSamples = [];
  for (let elapsed = 0; ; elapsed += SAMPLE_EVERY_SECONDS) {
    const ours = treePssKiB(appPid);
    const floor = treePssKiB(floorWindow.child.pid);
    oursSamples.push(ours.total / 1024);
    floorSamples.push(floor.total / 1024);
    if (elapsed === 0) console.error(`idle_memory: after ${IDLE_SECONDS} s idle, MiB: ours ${ours.parts}; floor ${floor.parts}`);
    if (elapsed + SAMPLE_EVERY_SECONDS > SAMPLE_SECONDS) break;
    await sleep(SAMPLE_EVERY_SECONDS * 1000);
  }
  if (app.exitStatus() !== null) throw new Error(`the app ended with status ${app.exitStatus()}`);
  const mean = (values) => values.reduce((sum, value) => sum + value, 0) / values.length;
  const span = (values) => `${Math.min(...values).toFixed(1)}–${Math.max(...values).toFixed(1)}`;
  console.error(
    `idle_memory: ${oursSamples.length} samples over ${SAMPLE_SECONDS} s, MiB: ours ${span(oursSamples)}; floor ${span(floorSamples)}`,
  );
  console.log(benchLine("idle_memory_signed_in_pss", mean(oursSamples), mean(floorSamples), "MiB", 1, GOAL));
} catch (error) {
  console.error(`bench_idle_memory: ${error.message}`);
  failed = true;
} finally {
  floorWindow.child.kill("SIGTERM");
  await app.stop();
  await cloud.stop();
}
process.exit(failed ? 1 : 0);
