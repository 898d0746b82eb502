// Starts the real executable through WebKitWebDriver, each test with its own
// data folder, and hands back a selenium session on its one window.
import { spawn } from "node:child_process";
import { mkdtempSync, mkdirSync, readFileSync, existsSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { Builder } from "selenium-webdriver";

const here = dirname(fileURLToPath(import.meta.url));

// Where screenshots and other files worth keeping from a run go.
export const artefactsDir =
  process.env.KORVANE_E2E_ARTEFACTS ?? join(here, "..", "..", "..", "build", "test-artefacts");

export const executable = process.env.KORVANE_EXECUTABLE;
if (!executable) throw new Error("KORVANE_EXECUTABLE must name the test build of korvane-erp-desktop");

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function waitForDriver(port, limitMs) {
  const deadline = Date.now() + limitMs;
  while (Date.now() < deadline) {
    try {
      const response = await fetch(`http://127.0.0.1:${port}/status`);
      if (response.ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error("WebKitWebDriver did not start");
}

export async function startDesktopApp({ dataHome } = {}) {
  const root = mkdtempSync(join(tmpdir(), "korvane-e2e-"));
  const home = dataHome ?? join(root, "data");
  const exitFile = join(root, "exit-status");
  const port = await freePort();
  const driver = spawn("WebKitWebDriver", [`--port=${port}`], {
    env: { ...process.env, XDG_DATA_HOME: home, KORVANE_EXECUTABLE: executable, KORVANE_EXIT_FILE: exitFile },
    stdio: ["ignore", "ignore", "inherit"],
  });
  await waitForDriver(port, 10_000);
  const session = await new Builder()
    .usingServer(`http://127.0.0.1:${port}`)
    .withCapabilities({
      browserName: "Korvane ERP Desktop",
      "webkitgtk:browserOptions": { binary: join(here, "record-exit.sh"), args: [] },
    })
    .build();

  return {
    session,
    dataHome: home,
    storeFile: join(home, "com.tavorendiquist.korvane.erp", "vardeliqo-desktop.sqlite3"),
    // The app's exit status once it has ended, or null.
    exitStatus() {
      return existsSync(exitFile) ? Number(readFileSync(exitFile, "utf8").trim()) : null;
    },
    async waitForExit(limitMs = 10_000) {
      const deadline = Date.now() + limitMs;
      while (Date.now() < deadline) {
        const status = this.exitStatus();
        if (status !== null) return status;
        await new Promise((r) => setTimeout(r, 50));
      }
      return null;
    },
    async stop() {
      try {
        await session.quit();
      } catch {
        // the window may already be gone
      }
      // Ending the session ends the app; its files are let go once it is gone.
      await this.waitForExit();
      driver.kill("SIGTERM");
      rmSync(root, { recursive: true, force: true, maxRetries: 5 });
    },
  };
}

// Calls one command through the page's real command channel. Resolves with
// {ok: true, value} or {ok: false, error}.
export async function invokeFromPage(session, command, args = {}) {
  return session.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     window.__KORVANE_IPC__.invoke(arguments[0], arguments[1])
       .then((value) => done({ ok: true, value }), (error) => done({ ok: false, error }));`,
    command,
    args,
  );
}

// Writes what the window shows to `<artefacts>/<name>.png` and answers the path.
export async function saveScreenshot(session, name) {
  // The window's pixels can trail the page by a second or more under Xvfb;
  // once the page has drawn a few frames they show what the DOM holds.
  await session.executeAsyncScript(`const done = arguments[arguments.length - 1];
    requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(() => done())));`);
  mkdirSync(artefactsDir, { recursive: true });
  const path = join(artefactsDir, `${name}.png`);
  writeFileSync(path, Buffer.from(await session.takeScreenshot(), "base64"));
  return path;
}
