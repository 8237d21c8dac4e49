// The web tests that play: each game card opens its game and a loss shows the result card, a whole
// Play-All run reaches its chart, and the card's share button hands the screenshot to the
// browser (the Web Share API, or a download where there is none). The page runs four game steps a
// refresh (?pace=4), so careless play loses in a few seconds.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const d = require('./page_driver.cjs');

const kPace = 4;
// The game cards' centres on the menu, in design units, and the Play-All card's.
const kCardY = 869;
const kCardX = { 1: 208, 2: 424, 3: 640, 4: 856, 5: 1072 };
const kPlayAll = { x: 640, y: 1085 };
const kGameNames = { 1: 'Stick Bridge', 2: 'Color Wheel', 3: 'Move Floor', 4: 'Ping Pong', 5: 'Jump Wall' };
// The share button's colour on the card (UtilitiesColor::rainbowBlue).
const kShareBlue = [102, 189, 242];

// The card is up with its buttons: its share button is drawn where the game says it is. A band
// across the button below its icon must be mostly the button's blue.
async function assertCardOnCanvas(page, what) {
  const state = await d.waitForState(page, what + ': the card with its buttons', (s) => s.card && s.share);
  await d.sleep(400); // the buttons' slide-in
  const centre = await d.windowToPage(page, (await d.gameState(page)).share);
  const blue = await d.shareOfColour(page, { x: centre.x - 20, y: centre.y + 26, width: 40, height: 6 }, kShareBlue);
  assert.ok(blue > 0.8, `${what}: the share button is drawn at ${JSON.stringify(centre)} (${(blue * 100).toFixed(0)} % of the band is its blue)`);
  return state;
}

const cases = {
  // Every card of the menu opens its own game; tapping now and then loses it, and the result card
  // shows its score; the back key goes home to the menu for the next card.
  async everyGameCardOpensItsGameAndALossShowsTheCard(browser, base) {
    const context = await browser.createBrowserContext();
    const log = [];
    const page = await d.openGame(context, base, log, { pace: kPace });
    for (const id of Object.keys(kCardX).map(Number)) {
      const name = kGameNames[id];
      await d.waitForState(page, name + ': the menu', (s) => s.screen === 'menu' && !s.transition);
      await d.sleep(300); // the cards' entrance
      await d.tap(page, kCardX[id], kCardY);
      await d.waitForState(page, name + ': its game', (s) => s.screen === 'game' && s.game === id && !s.transition);
      await d.playCarelessly(page, kPace, (s) => s.status >= 4);
      const card = await assertCardOnCanvas(page, name);
      assert.equal(card.game, id, name + ': the card is its own');
      assert.equal(card.playAll, 0, name + ': not a Play-All run');
      await d.canvasShot(page, 'card-' + id);
      await page.keyboard.press('Escape');
      console.log(`  ${name}: lost at ${card.score}, the card shown`);
    }
    await d.waitForState(page, 'the menu after the last card', (s) => s.screen === 'menu');
    await context.close();
  },

  // The Play-All card starts a run of the five games; each loss moves on to the next, and the
  // fifth game's card draws the run's chart.
  async aPlayAllRunReachesItsChart(browser, base) {
    const context = await browser.createBrowserContext();
    const log = [];
    const page = await d.openGame(context, base, log, { pace: kPace });
    await d.waitForState(page, 'the menu', (s) => s.screen === 'menu' && !s.transition);
    await d.sleep(300);
    await d.tap(page, kPlayAll.x, kPlayAll.y);
    const games = new Set();
    await d.playCarelessly(page, kPace, (s) => {
      if (s.screen === 'game' && s.playAll > 0) games.add(s.game);
      return s.chart && s.card;
    }, 90000);
    assert.equal(games.size, 5, 'the run played all five games: ' + [...games]);
    const end = await assertCardOnCanvas(page, 'the run');
    assert.equal(end.playAll, 5, 'the chart is on the fifth game\'s card');
    await d.sleep(2000); // the chart's stars land
    await d.canvasShot(page, 'play-all-chart');
    console.log(`  the run: games ${[...games].join(', ')}, the chart drawn`);
    await context.close();
  },

  // The card's share button: where the browser has the Web Share API the screenshot goes to
  // navigator.share as a JPEG file with the text; where it has none the JPEG is downloaded.
  async shareUsesTheWebShareApiOrADownload(browser, base) {
    const variants = [
      { name: 'the Web Share API', share: true },
      { name: 'a download', share: false },
    ];
    for (const variant of variants) {
      const context = await browser.createBrowserContext();
      const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'qv-web-share-'));
      const session = await browser.target().createCDPSession();
      await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads,
        browserContextId: context.id, eventsEnabled: true });
      const log = [];
      const page = await d.openGame(context, base, log, {
        pace: kPace,
        beforeLoadArg: variant.share,
        beforeLoad: (withShare) => {
          if (!withShare) {
            Object.defineProperty(Navigator.prototype, 'share', { value: undefined, configurable: true });
            return;
          }
          window.sharedForTest = [];
          Navigator.prototype.canShare = () => true;
          Navigator.prototype.share = async (data) => {
            const files = await Promise.all((data.files || []).map(async (file) => {
              const bytes = new Uint8Array(await file.arrayBuffer());
              const bitmap = await createImageBitmap(file);
              return { name: file.name, type: file.type, size: file.size, head: [bytes[0], bytes[1], bytes[2]],
                width: bitmap.width, height: bitmap.height };
            }));
            window.sharedForTest.push({ text: data.text, files });
          };
        },
      });
      await d.waitForState(page, 'the menu', (s) => s.screen === 'menu' && !s.transition);
      await d.sleep(300);
      await d.tap(page, kCardX[1], kCardY);
      await d.waitForState(page, 'Stick Bridge', (s) => s.screen === 'game' && !s.transition);
      await d.playCarelessly(page, kPace, (s) => s.status >= 4);
      const card = await assertCardOnCanvas(page, variant.name);
      const at = await d.windowToPage(page, card.share);
      await page.mouse.click(at.x, at.y);
      if (variant.share) {
        const shared = await page.waitForFunction('window.sharedForTest.length > 0 && window.sharedForTest', { timeout: 10000 });
        const [first] = await shared.jsonValue();
        assert.ok(first.text.length > 0, 'the share text: ' + JSON.stringify(first));
        assert.equal(first.files.length, 1, 'one picture shared');
        const picture = first.files[0];
        assert.equal(picture.type, 'image/jpeg');
        assert.deepEqual(picture.head, [0xff, 0xd8, 0xff], 'a JPEG');
        assert.deepEqual([picture.width, picture.height], card.window, 'the picture is the game\'s frame');
        console.log(`  shared "${first.text}" with a ${picture.width} x ${picture.height} JPEG of ${picture.size} bytes`);
      } else {
        const file = path.join(downloads, 'quorvale.jpg');
        const until = Date.now() + 10000;
        while (!fs.existsSync(file) && Date.now() < until) await d.sleep(100);
        assert.ok(fs.existsSync(file), 'the screenshot is downloaded: ' + fs.readdirSync(downloads));
        const bytes = fs.readFileSync(file);
        assert.deepEqual([...bytes.subarray(0, 3)], [0xff, 0xd8, 0xff], 'a JPEG is downloaded');
        console.log(`  downloaded quorvale.jpg, ${bytes.length} bytes`);
      }
      await session.detach();
      fs.rmSync(downloads, { recursive: true, force: true });
      await context.close();
    }
  },
};

module.exports = cases;
