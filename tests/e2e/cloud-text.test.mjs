// Names from the cloud that could upset a screen, in the real window: a hotel
// and a user whose names carry right-to-left overrides and unclosed isolates
// and run to 2,000 characters, guests and rooms with the same, on the
// overview and the front desk; then a hotel time zone the workstation does
// not know ("WAT"). Every name stays in its own place (the app's words around
// it keep their order), long ones wrap inside the window, and the overview
// says which zone it uses instead of failing. The sample cloud renames the
// hotel and the user through its profile control route and answers the
// front desk's read with its own data, names changed.
process.env.TZ = "Africa/Lagos";
process.env.LANG = "C.UTF-8";
delete process.env.LC_ALL;
delete process.env.LANGUAGE;

import { test } from "node:test";
import assert from "node:assert/strict";
import { By, until } from "selenium-webdriver";
import { useSampleCloudAndApp } from "./support/cloud-and-app.mjs";
import { saveScreenshot } from "./support/desktop-app.mjs";
import { apiBaseUrl, clearCloudFaults, cloudAccessCookie, cloudPort, manager, setCloudFault } from "./support/sample-cloud.mjs";
import {
  assertFits,
  click,
  clickInView,
  literal,
  signIn,
  waitForSignIn,
  waitForWorkspace,
  SCREEN_LIMIT_MS,
} from "./support/workspace-ui.mjs";

const running = useSampleCloudAndApp();

const RLO = "\u202E"; // right-to-left override, never closed
const RLI = "\u2067"; // right-to-left isolate, never closed
const LONG = "Harbour".repeat(286); // 2,002 characters without a break

async function setProfile(change) {
  const reply = await fetch(`http://127.0.0.1:${cloudPort}/__control/profile`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ email: manager.email, ...change }),
  });
  assert.equal(reply.status, 200, await reply.text());
}

async function cloudGet(path) {
  const reply = await fetch(`${apiBaseUrl}/${path}`, { headers: { Cookie: await cloudAccessCookie(manager) } });
  assert.equal(reply.ok, true, `GET ${path} answered ${reply.status}`);
  return reply.json();
}

async function openScreen(session, label) {
  const button = await session.wait(
    until.elementLocated(By.xpath(`//nav[@aria-label='Desktop operations']//button[normalize-space(.)=${literal(label)}]`)),
    SCREEN_LIMIT_MS,
    `no ${label} navigation`,
  );
  await clickInView(session, button, label);
}

// Each line the selector finds is drawn in the order it is written: every
// piece of it (the app's words and each isolated name) starts to the right of
// the one before. A name's override that leaked would draw the words after it
// to its left.
async function assertDrawnInOrder(session, selector, what) {
  const lines = await session.executeScript((css) => {
    const pieces = (line) =>
      [...line.childNodes]
        .map((node) => {
          if (node.nodeType === Node.TEXT_NODE) {
            if (node.textContent.trim() === "") return null;
            const range = document.createRange();
            range.selectNodeContents(node);
            return { text: node.textContent, left: range.getBoundingClientRect().left };
          }
          return { text: node.textContent, left: node.getBoundingClientRect().left };
        })
        .filter((piece) => piece !== null);
    return [...document.querySelectorAll(css)].map((line) => ({ text: line.textContent, pieces: pieces(line) }));
  }, selector);
  assert.ok(lines.length > 0, `no ${what} on screen`);
  for (const line of lines) {
    for (let index = 1; index < line.pieces.length; index++) {
      assert.ok(
        line.pieces[index].left >= line.pieces[index - 1].left,
        `${what}: "${line.pieces[index].text}" is drawn before "${line.pieces[index - 1].text}" in "${line.text}"`,
      );
    }
  }
}

test("names with bidi controls and 2,000 characters keep to their place on the overview and the front desk", async (t) => {
  const { session } = running.app;
  t.after(() => clearCloudFaults());
  await setProfile({ firstName: `${RLO}Ama ${LONG}`, propertyName: `${RLI}Harbour View ${LONG}` });

  // Today's arrival and the guest in house, named with overrides; a room with an unclosed isolate.
  const desk = await cloudGet("stays/front-desk-bootstrap");
  const arrival = desk.reservations.find((entry) => entry.confirmationCode === "HV-240101");
  arrival.primaryGuest.firstName = `${RLO}Adaeze`;
  arrival.primaryGuest.lastName = `Obi ${LONG}`;
  const inHouse = desk.stays.find((entry) => entry.status === "IN_HOUSE");
  inHouse.primaryGuest.firstName = `${RLO}Grace`;
  inHouse.room.number = `${RLI}204`;
  desk.rooms[0].roomType.name = `${RLO}Standard`;
  desk.rooms[0].number = `${RLI}101`;
  await setCloudFault({ method: "GET", path: "stays/front-desk-bootstrap", fault: "fail", status: 200, body: desk, times: -1 });

  await signIn(session, manager);
  await waitForWorkspace(session);
  await session.wait(
    () => session.executeScript(() => document.querySelector("h1")?.textContent.includes("Harbour")),
    SCREEN_LIMIT_MS,
    "the overview never greeted the renamed user",
  );
  await session.wait(until.elementLocated(By.xpath("//section[@aria-label='Today’s front desk queue']//li")), SCREEN_LIMIT_MS, "no queue");
  console.log(`# screenshot of the overview: ${await saveScreenshot(session, "cloud-text-01-overview")}`);
  await assertFits(session, "main, h1, section", "overview");

  await openScreen(session, "Front desk");
  await session.wait(until.elementLocated(By.xpath("//article[@role='listitem']")), SCREEN_LIMIT_MS, "no arrivals");
  console.log(`# screenshot of the arrivals: ${await saveScreenshot(session, "cloud-text-02-arrivals")}`);
  await assertFits(session, "main, [role='list'] article", "arrival row");
  await assertDrawnInOrder(session, "article[role='listitem'] > div > p:nth-of-type(2)", "an arrival's line");

  const openTab = async (tab) => {
    const button = await session.findElement(By.xpath(`//div[@aria-label='Front desk queues']/button[.//span[normalize-space(.)=${literal(tab)}]]`));
    await clickInView(session, button, `${tab} tab`);
  };

  await openTab("in house");
  await session.wait(until.elementLocated(By.xpath("//article[@role='listitem'][contains(@aria-label, 'Grace')]")), SCREEN_LIMIT_MS);
  console.log(`# screenshot of the guests in house: ${await saveScreenshot(session, "cloud-text-03-in-house")}`);
  await assertDrawnInOrder(session, "article[role='listitem'] > div > p:nth-of-type(2)", "an in-house line");

  await openTab("rooms");
  await session.wait(until.elementLocated(By.css("[aria-label='Rooms'] article")), SCREEN_LIMIT_MS);
  console.log(`# screenshot of the rooms: ${await saveScreenshot(session, "cloud-text-04-rooms")}`);
  await assertDrawnInOrder(session, "[aria-label='Rooms'] article p.text-lg", "a room card's title");
  await assertFits(session, "main, [aria-label='Rooms'] article", "room card");

  await openTab("calendar");
  await session.wait(until.elementLocated(By.css("table[aria-label='Room calendar']")), SCREEN_LIMIT_MS);
  console.log(`# screenshot of the calendar: ${await saveScreenshot(session, "cloud-text-05-calendar")}`);
  await assertDrawnInOrder(session, "table[aria-label='Room calendar'] th[scope='row'] > span:first-child", "a calendar row's room");
});

test("a hotel time zone the workstation does not know: the overview uses its own and says so once", async () => {
  const { session } = running.app;
  await clearCloudFaults();
  await setProfile({ firstName: "Ama", propertyName: "Harbour View Hotel", timezone: "WAT" });
  await click(session, "Sign out");
  await waitForSignIn(session);
  await signIn(session, manager);
  await waitForWorkspace(session);
  const notice = await session.wait(
    until.elementLocated(By.xpath("//p[contains(., 'is unknown to this workstation')]")),
    SCREEN_LIMIT_MS,
    "the overview never said which time zone it uses",
  );
  assert.equal(
    (await notice.getText()).replace(/[\u2066-\u2069]/g, ""),
    "The hotel’s time zone “WAT” is unknown to this workstation; days and times here use the workstation’s own.",
  );
  assert.equal((await session.findElements(By.xpath("//*[contains(., 'could not be displayed')]"))).length, 0);
  assert.match(await (await session.findElement(By.css("h1"))).getText(), /^Good (morning|afternoon|evening), Ama$/);
  console.log(`# screenshot of the overview: ${await saveScreenshot(session, "cloud-text-06-unknown-zone")}`);
  await setProfile({ timezone: "Africa/Lagos" });
});
