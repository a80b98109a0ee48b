// Flashcards in Chromium against the headless shell, with the page's clock fixed on Monday 2 March
// 2026: a deck made by pasting a list, reviewed with the keys, and the streak that the reviews light.
// The tests run in order on one data folder: each builds on the last.
import assert from "node:assert/strict";
import { test } from "node:test";
import { navButton, useApp } from "./support/app-page.mjs";
import { eventually } from "./support/program.mjs";

const TODAY = "2026-03-02T09:00:00";
const LIST = [
  "Dopamine :: Reward, motivation and movement",
  "Mitochondria - Site of cellular respiration",
  "Osmosis; Water across a membrane",
  "Neuron\tSignals\tby action potentials",
  "X-ray",
].join("\n");

let s;
let page;

useApp(
  {
    clock: TODAY,
    // Four reviews make a streak day, so that one short session lights it.
    seed: ["INSERT INTO settings (key, value) VALUES ('streak', '{\"minMinutes\":10,\"minCards\":4}')"],
    onboard: true,
  },
  (opened) => ({ session: s, page } = opened),
);

const nav = (label) => navButton(page, label);
const streak = () => page.getByRole("region", { name: "Daily streak" });

test("a deck is made and filled by pasting a list", async () => {
  await nav("Flashcards").click();
  await page.getByText("No flashcards yet").waitFor();
  await streak().getByText("0-day streak").waitFor();
  await page.getByRole("button", { name: "New deck" }).click();
  const dialog = page.getByRole("dialog", { name: "New deck" });
  await dialog.getByLabel("Title").fill("Neuro basics");
  await dialog.getByRole("button", { name: "Create" }).click();
  await page.locator("main h1", { hasText: "Neuro basics" }).waitFor();

  await page.getByRole("button", { name: "Paste a list" }).click();
  const paste = page.getByRole("dialog", { name: "Paste a list of cards" });
  await paste.getByLabel("Cards, one per line").fill(LIST);
  await paste.getByText("4 cards found.").waitFor();
  await paste.getByRole("button", { name: "Add 4 cards" }).click();
  await page.getByText("Added 4 cards", { exact: true }).waitFor();
  await page.locator(".card-row").nth(3).waitFor();
  assert.deepEqual(await s.select("SELECT front, back, phase FROM flashcards ORDER BY id"), [
    { front: "Dopamine", back: "Reward, motivation and movement", phase: "new" },
    { front: "Mitochondria", back: "Site of cellular respiration", phase: "new" },
    { front: "Osmosis", back: "Water across a membrane", phase: "new" },
    { front: "Neuron", back: "Signals by action potentials", phase: "new" },
  ]);
});

test("the deck is reviewed with the keys, with interval labels, to “Session complete”", async () => {
  await page.getByRole("button", { name: "Study", exact: true }).click();
  const question = page.getByRole("region", { name: "Question" });
  await question.getByText("Dopamine").waitFor();
  await page.getByText("4 left · New card").waitFor();

  await page.keyboard.press("Space");
  const ratings = page.getByRole("group", { name: "How well did you remember?" });
  await ratings.waitFor();
  assert.deepEqual(await ratings.getByRole("button").allInnerTexts(), ["Again\n1 min", "Hard\n6 min", "Good\n10 min", "Easy\n16 d"]);

  // Again: back after the next cards, within this session.
  await page.keyboard.press("1");
  await question.getByText("Mitochondria").waitFor();
  for (const front of ["Osmosis", "Neuron"]) {
    await page.keyboard.press("Enter");
    await ratings.waitFor();
    await page.keyboard.press("4");
    await question.getByText(front).waitFor();
  }
  await page.keyboard.press("Space");
  await page.keyboard.press("4");
  // Dopamine again, now learning: its Again is the first learning step.
  await question.getByText("Dopamine").waitFor();
  await page.getByText("1 left · Learning").waitFor();
  await page.keyboard.press("Space");
  await ratings.getByRole("button", { name: /^Easy/ }).waitFor();
  await page.keyboard.press("4");

  await page.getByText("Session complete").waitFor();
  await page.getByText("4 cards reviewed, 75% remembered on the first try. Each one is scheduled for just before you’d forget it.").waitFor();
  const reviews = await s.select("SELECT rating, phase, review_day FROM flashcard_reviews ORDER BY id");
  assert.deepEqual(
    reviews.map((r) => `${r.rating} ${r.phase} ${r.review_day}`),
    ["1 new 2026-03-02", "4 new 2026-03-02", "4 new 2026-03-02", "4 new 2026-03-02", "4 learning 2026-03-02"],
  );
  const cards = await s.select("SELECT front, phase, due_at FROM flashcards ORDER BY id");
  assert.deepEqual(cards.map((c) => c.phase), ["review", "review", "review", "review"]);
  // Easy on a new card: the first stability for Easy, 15.69 days, rounds to 16 at 90 % retention.
  assert.equal(cards[1].due_at, new Date(new Date(TODAY).getTime() + 16 * 86_400_000).toISOString());
});

test("the streak card lights once today counts", async () => {
  await streak().getByText("1-day streak").waitFor();
  await streak().getByText("Today counts. Nice work!").waitFor();
  await page.getByRole("button", { name: "Done" }).click();
  await page.getByText("All caught up").waitFor();
  await streak().getByText("1-day streak").waitFor();
  const chip = page.locator("main h1 .streak-chip");
  assert.equal(await chip.getAttribute("title"), "Today counts");
  await eventually(async () => (await page.getByText("Reviewed 5 today.", { exact: false }).count()) > 0, 10_000, "today's count");
  assert.deepEqual(s.errors, []);
});
