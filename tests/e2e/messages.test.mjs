// Staff messages in the real window against the local sample cloud: a
// manager starts a direct conversation, sends with Enter, sees a reply that
// reaches the cloud within the message poll, and the conversation is marked
// read once; a group whose answer a failing gateway lost is made once when
// started again; with the cloud stopped the banner shows until it is back.
// The tests run in order on one workstation.
import { test } from "node:test";
import assert from "node:assert/strict";
import { randomUUID } from "node:crypto";
import { By, Key, until } from "selenium-webdriver";
import { useSampleCloudAndApp } from "./support/cloud-and-app.mjs";
import { saveScreenshot } from "./support/desktop-app.mjs";
import {
  apiBaseUrl,
  clearCloudFaults,
  cloudAccessCookie,
  cloudRequests,
  manager,
  setCloudFault,
} from "./support/sample-cloud.mjs";
import {
  alertText,
  click,
  clickInView,
  literal,
  signIn,
  typeInto,
  waitForAlert,
  waitForWorkspace,
  SCREEN_LIMIT_MS,
} from "./support/workspace-ui.mjs";

const bartender = { email: "bartender@harbourview.test", password: "harbour-bar-2024" };

const running = useSampleCloudAndApp();
let conversationId;

async function waitForBubble(session, text) {
  return session.wait(
    until.elementLocated(By.xpath(`//div[@aria-live="polite"]//p[normalize-space(.)=${literal(text)}]`)),
    SCREEN_LIMIT_MS,
    `no message "${text}"`,
  );
}

test("a manager starts a direct conversation, sends with Enter and sees the reply", async () => {
  const { session } = running.app;
  await signIn(session, manager);
  await waitForWorkspace(session);
  await click(session, "Messages");
  await session.wait(until.elementLocated(By.xpath('//h1[normalize-space(.)="Staff messages"]')), SCREEN_LIMIT_MS);
  await session.wait(until.elementLocated(By.xpath('//button[.//span[normalize-space(.)="Morning briefing"]]')), SCREEN_LIMIT_MS);

  await click(session, "New conversation");
  const dialog = await session.wait(until.elementLocated(By.css('[role="dialog"]')), SCREEN_LIMIT_MS);
  const person = await session.wait(
    until.elementLocated(By.xpath('//label[.//span[normalize-space(.)="Rui Costa"]]//input[@type="checkbox"]')),
    SCREEN_LIMIT_MS,
    "the directory does not list Rui Costa",
  );
  await person.click();
  assert.equal((await dialog.findElements(By.id("compose-group-name"))).length, 0, "no group name for one person");
  console.log(`# screenshot of the compose dialog: ${await saveScreenshot(session, "messages-compose")}`);
  await click(session, "Start conversation");
  await session.wait(until.elementLocated(By.xpath('//h2[normalize-space(.)="Rui Costa"]')), SCREEN_LIMIT_MS, "the new conversation did not open");
  assert.equal((await session.findElements(By.css('[role="dialog"]'))).length, 0);

  const created = (await cloudRequests("/api/v1/communications/conversations")).filter((r) => r.method === "POST");
  assert.equal(created.length, 1);
  assert.equal(JSON.parse(created[0].body).title, null, "a direct conversation carries no title");
  const mine = await fetch(`${apiBaseUrl}/communications/conversations`, { headers: { Cookie: await cloudAccessCookie(bartender) } });
  conversationId = (await mine.json()).find((c) => c.title === "Marta Silva" && c.type === "DIRECT").id;

  const composer = await session.findElement(By.css('textarea[aria-label="Message"]'));
  await composer.sendKeys("  Could you restock the lime juice before lunch?  ", Key.ENTER);
  await waitForBubble(session, "Could you restock the lime juice before lunch?");
  await session.wait(async () => (await composer.getAttribute("value")) === "", SCREEN_LIMIT_MS, "the composer kept the text");
  const sent = (await cloudRequests(`/api/v1/communications/conversations/${conversationId}/messages`)).filter(
    (r) => r.method === "POST",
  );
  assert.equal(sent.length, 1);
  assert.equal(JSON.parse(sent[0].body).body, "Could you restock the lime juice before lunch?");

  // The bartender answers from another device; the open conversation's poll brings it in.
  const reply = await fetch(`${apiBaseUrl}/communications/conversations/${conversationId}/messages`, {
    method: "POST",
    headers: { "Content-Type": "application/json", Cookie: await cloudAccessCookie(bartender) },
    body: JSON.stringify({ body: "On it, two crates by noon.", clientReference: randomUUID() }),
  });
  assert.equal(reply.status, 201);
  await waitForBubble(session, "On it, two crates by noon.");
  console.log(`# screenshot of the conversation: ${await saveScreenshot(session, "messages-conversation")}`);

  const marks = (await cloudRequests(`/api/v1/communications/conversations/${conversationId}/read`)).filter(
    (r) => r.method === "POST",
  );
  assert.equal(marks.length, 1, "opening marks read once; polls and the reload after sending do not");
});

test("a group whose creation a failing gateway answered after the cloud made it is made once when started again", async () => {
  const { session } = running.app;
  const path = "/api/v1/communications/conversations";
  const postsBefore = (await cloudRequests(path)).filter((r) => r.method === "POST").length;
  await click(session, "New conversation");
  await session.wait(until.elementLocated(By.css('[role="dialog"]')), SCREEN_LIMIT_MS);
  for (const name of ["Rui Costa", "Ana Pereira"]) {
    const box = await session.wait(
      until.elementLocated(By.xpath(`//label[.//span[normalize-space(.)=${literal(name)}]]//input[@type="checkbox"]`)),
      SCREEN_LIMIT_MS,
      `the directory does not list ${name}`,
    );
    if (!(await box.isSelected())) await clickInView(session, box, name);
  }
  await typeInto(session, "compose-group-name", "Late shift handover");

  await setCloudFault({ method: "POST", path: "communications/conversations", fault: "applied-fail", status: 502 });
  try {
    await click(session, "Start conversation");
    await waitForAlert(session, "The conversation could not be created.");
  } finally {
    await clearCloudFaults();
  }
  console.log(`# screenshot of the lost creation: ${await saveScreenshot(session, "messages-create-lost")}`);
  assert.equal((await session.findElements(By.css('[role="dialog"]'))).length, 1, "the dialog stays with its choices");

  await click(session, "Start conversation");
  await session.wait(
    until.elementLocated(By.xpath('//h2[normalize-space(.)="Late shift handover"]')),
    SCREEN_LIMIT_MS,
    "the group did not open",
  );
  const posts = (await cloudRequests(path)).filter((r) => r.method === "POST").slice(postsBefore);
  assert.equal(posts.length, 2, "pressed twice");
  const [first, second] = posts.map((r) => JSON.parse(r.body));
  assert.match(first.clientReference, /^[0-9a-f-]{36}$/);
  assert.equal(second.clientReference, first.clientReference, "the second press carries the first one's reference");
  const mine = await fetch(`${apiBaseUrl}/communications/conversations`, { headers: { Cookie: await cloudAccessCookie(manager) } });
  const groups = (await mine.json()).filter((c) => c.title === "Late shift handover");
  assert.equal(groups.length, 1, "one group in the cloud");
  console.log(`# screenshot of the one group: ${await saveScreenshot(session, "messages-create-once")}`);
});

test("with the cloud stopped the banner shows, and goes with the first good reload", async () => {
  const { session } = running.app;
  await running.cloud.goOffline();
  try {
    await session.wait(
      async () =>
        ["Conversations could not be loaded.", "Messages could not be loaded."].includes(
          (await alertText(session))?.replace(/\s+$/, ""),
        ),
      SCREEN_LIMIT_MS,
      "no banner while the cloud is away",
    );
    console.log(`# screenshot of the offline banner: ${await saveScreenshot(session, "messages-offline")}`);
  } finally {
    await running.cloud.goOnline();
  }
  await session.wait(async () => (await alertText(session)) === null, SCREEN_LIMIT_MS, "the banner stayed");
});
