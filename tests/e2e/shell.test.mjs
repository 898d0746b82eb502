import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { startDesktopApp, invokeFromPage } from "./support/desktop-app.mjs";

let app;

before(async () => {
  app = await startDesktopApp();
});

after(async () => {
  await app?.stop();
});

test("the window shows the embedded front end", async () => {
  const { session } = app;
  await session.wait(async () => (await session.getTitle()) === "Korvane ERP Desktop", 15_000);
  // The bundle is a module script: it renders after the document has loaded.
  await session.wait(
    () => session.executeScript(() => (document.getElementById("root")?.childElementCount ?? 0) > 0),
    15_000,
  );
  const page = await session.executeScript(() => ({
    url: location.href,
    lang: document.documentElement.lang,
    themeColor: document.querySelector('meta[name="theme-color"]')?.content,
    rendered: document.getElementById("root")?.childElementCount ?? 0,
    bundle: document.querySelector('script[type="module"]')?.getAttribute("src"),
    font: getComputedStyle(document.body).fontFamily,
    secure: window.isSecureContext,
  }));
  assert.equal(page.url, "korvane://app/index.html");
  assert.equal(page.lang, "en");
  assert.equal(page.themeColor, "#0b2a3d");
  assert.ok(page.rendered > 0, "the React root rendered");
  assert.match(page.bundle, /^\/assets\/index-[\w-]+\.js$/);
  assert.match(page.font, /Geist Variable/);
  assert.equal(page.secure, true);
});

test("the page cannot reach the network and cannot run inline script", async () => {
  const { session } = app;
  const outcome = await session.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    const inline = document.createElement("script");
    inline.textContent = "window.__inlineRan = true";
    document.head.appendChild(inline);
    fetch("http://127.0.0.1:9/").then(() => done({ fetched: true, inline: !!window.__inlineRan }),
                                     () => done({ fetched: false, inline: !!window.__inlineRan }));`);
  assert.deepEqual(outcome, { fetched: false, inline: false });
});

test("the command channel answers from the backend", async () => {
  const { session } = app;
  const unknown = await invokeFromPage(session, "no_such_command", {});
  assert.deepEqual(unknown, { ok: false, error: "Command no_such_command not found" });

  const title = await invokeFromPage(session, "plugin:window|title");
  assert.deepEqual(title, { ok: true, value: "Korvane ERP Desktop" });

  const resize = await invokeFromPage(session, "plugin:window|set_size", { width: 10, height: 10 });
  assert.deepEqual(resize, { ok: false, error: "Command plugin:window|set_size not allowed by ACL" });
});

test("a hand-made message that repeats a key is refused before any command runs", async () => {
  // The page's own call goes out with a second "cmd" slipped in on the way.
  const reply = await app.session.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    const handler = window.webkit.messageHandlers.korvane;
    handler.postMessage = function (text) {
      delete handler.postMessage;
      return handler.postMessage(text.replace('"cmd":', '"cmd":"get_desktop_outbox","cmd":'));
    };
    window.__KORVANE_IPC__.invoke("get_desktop_status", {})
      .then((value) => done({ value }), (error) => done({ error }));`);
  assert.deepEqual(reply, { error: "A command message must not repeat a key." });
});

test("closing the window ends the app with status 0 and leaves the store", async () => {
  assert.ok(existsSync(app.storeFile), "the store file was created");
  await app.session.close();
  assert.equal(await app.waitForExit(), 0);
});
