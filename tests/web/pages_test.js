// The programs' pages in headless Chromium (Debian's, driven over the DevTools protocol by
// cdp.js), served from the web build on the loopback:  node pages_test.js CASE|--list
// Environment: WEB_BUILD (the web build folder) and WEB_REFERENCE (the web_reference program,
// which finds the headless kit's frame that draws the page's picture); WEB_WAITS=asyncify runs
// the pages' .asyncify builds, as a browser without JavaScript promise integration does.
'use strict';
const assert = require('assert');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const {spawnSync} = require('child_process');
const cdp = require('./cdp.js');
const {licences, missing} = require('./licences.js');

const root = process.env.WEB_BUILD;
const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm'};
const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));

function serve() {
  const server = http.createServer((request, response) => {
    const file = path.join(root, path.normalize(decodeURIComponent(request.url.split('?')[0])));
    fs.readFile(file, (error, data) => {
      response.writeHead(error ? 404 : 200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream'});
      response.end(error ? '' : data);
    });
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Opens a program's page, in the build the browser asks for; its console messages and errors are
// kept, and any error fails the test at the end.
async function open(session, program, viewport = {width: 1400, height: 1200}, query = '') {
  const page = await session.browser.newPage();
  await page.setViewport(viewport);
  page.on('console', m => session.console.push(m));
  page.on('pageerror', message => session.errors.push(message));
  page.on('requestfailed', request => session.errors.push('request failed: ' + request));
  await page.goto(`http://127.0.0.1:${session.server.address().port}/${program}.html${query}`);
  // Shown: the canvas's first picture is opaque.
  await page.waitForFunction(() => {
    const c = document.getElementById('canvas');
    return c.width > 300 && c.getContext('2d').getImageData(0, 0, 1, 1).data[3] === 255;
  }, {timeout: 10000});
  assert.strictEqual(await page.evaluate(() => typeof Asyncify !== 'undefined'), process.env.WEB_WAITS === 'asyncify',
                     'the page runs the build its browser asks for');
  return page;
}

// The page canvas's RGBA bytes.
async function picture(page) {
  const base64 = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const bytes = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  });
  return Buffer.from(base64, 'base64');
}

// The frame of the program on the headless kit whose picture is this one, byte for byte.
function referenceFrame(program, rgba, maxFrames) {
  const file = path.join(os.tmpdir(), `web-${program}-${process.pid}.rgba`);
  fs.writeFileSync(file, rgba);
  const run = spawnSync(process.env.WEB_REFERENCE, [program, file, String(maxFrames)], {encoding: 'utf8'});
  fs.unlinkSync(file);
  assert.strictEqual(run.status, 0, `${program}: the page's picture is no headless frame: ${run.stdout}${run.stderr}`);
  return Number(/frame (\d+)/.exec(run.stdout)[1]);
}

// The box round the pixels of one colour, in a width-wide RGBA picture.
function boundsOf(rgba, width, [r, g, b]) {
  const box = {left: Infinity, top: Infinity, right: -1, bottom: -1};
  for (let i = 0; i < rgba.length; i += 4) {
    if (rgba[i] !== r || rgba[i + 1] !== g || rgba[i + 2] !== b) continue;
    const x = (i / 4) % width, y = Math.floor(i / 4 / width);
    box.left = Math.min(box.left, x);
    box.top = Math.min(box.top, y);
    box.right = Math.max(box.right, x);
    box.bottom = Math.max(box.bottom, y);
  }
  return box;
}
const green = [0, 128, 0];
const QUESTION = 'Функция main() не завершена. Программа все еще работает. Прервать?    ';

// The close question's words as the page has them in text, and the element with the focus.
function dialogWords(page) {
  return page.evaluate(() => {
    const dialog = document.getElementById('dialog');
    const text = id => document.getElementById(id).textContent;
    const focus = document.activeElement;
    return {
      shown: !dialog.hidden, role: dialog.getAttribute('role'),
      label: text(dialog.getAttribute('aria-labelledby')), description: text(dialog.getAttribute('aria-describedby')),
      buttons: [...dialog.querySelectorAll('button:not(#dialog-close)')].map(b => b.textContent),
      focus: focus.id || focus.textContent,
    };
  });
}

// Whether the times measured (ms) keep to bound as far as a loaded machine lets them: a share of
// them may pass it (the machine held the browser back), none may pass most.
function keepsTo(measured, bound, share, most, what) {
  const over = measured.filter(ms => ms > bound);
  assert.ok(over.length <= measured.length * share && over.every(ms => ms <= most),
            `${what}: ${over.length} of ${measured.length} over ${bound} ms: ` +
            over.slice(0, 8).map(ms => ms.toFixed(1)).join(', '));
}

// The selector of the close question's button that reads label.
async function buttonReading(page, label) {
  const index = (await dialogWords(page)).buttons.indexOf(label);
  assert.ok(index >= 0, `no button reads ${label}`);
  return `#dialog-buttons button:nth-child(${index + 1})`;
}

// From now on the page keeps, in its own time (ms): each picture the kit puts on the canvas with
// the red byte of pixel (320, 220) in it (-1 when its rows leave that out), Space's presses and
// releases (the effect they should show: 255 or 0), and when the close question showed.
function probe(page) {
  return page.evaluate(() => {
    const p = window.probe = {pictures: [], keys: [], clicks: [], asked: []};
    const context = document.getElementById('canvas').getContext('2d');
    const put = context.putImageData.bind(context);
    context.putImageData = (image, x, y) => {
      put(image, x, y);
      const row = 220 - y;
      p.pictures.push([performance.now(), row >= 0 && row < image.height ? image.data[(row * image.width + 320) * 4] : -1]);
    };
    for (const [type, shows] of [['keydown', 255], ['keyup', 0]])
      window.addEventListener(type, e => e.code === 'Space' && !e.repeat && p.keys.push([e.timeStamp, shows]), true);
    document.getElementById('close').addEventListener('click', e => p.clicks.push(e.timeStamp), true);
    const dialog = document.getElementById('dialog');
    new MutationObserver(() => dialog.hidden || p.asked.push(performance.now()))
      .observe(dialog, {attributes: true, attributeFilter: ['hidden']});
  });
}

// The RGBA pixels of an 8-bit RGB or RGBA PNG, not interlaced, as the kit writes them.
function decodePng(bytes) {
  assert.strictEqual(bytes.subarray(0, 8).toString('binary'), '\x89PNG\r\n\x1a\n');
  let width = 0, height = 0, channels = 0;
  const data = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at), type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      [width, height] = [body.readUInt32BE(0), body.readUInt32BE(4)];
      assert.ok(body[8] === 8 && (body[9] === 2 || body[9] === 6) && body[12] === 0, 'an 8-bit PNG, not interlaced');
      channels = body[9] === 2 ? 3 : 4;
    }
    if (type === 'IDAT') data.push(body);
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data)), stride = width * channels;
  const rgba = Buffer.alloc(width * height * 4);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)], row = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const left = i >= channels ? row[i - channels] : 0, up = previous[i], corner = i >= channels ? previous[i - channels] : 0;
      const p = left + up - corner, pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - corner);
      const predicted = [0, left, up, (left + up) >> 1, pa <= pb && pa <= pc ? left : pb <= pc ? up : corner][filter];
      row[i] = (row[i] + predicted) & 255;
    }
    for (let x = 0; x < width; ++x) {
      row.copy(rgba, (y * width + x) * 4, x * channels, x * channels + 3);
      rgba[(y * width + x) * 4 + 3] = channels === 4 ? row[x * channels + 3] : 255;
    }
    previous = row;
  }
  return {width, height, rgba};
}

async function holding(page, keys, ms) {
  for (const k of keys) await page.keyboard.down(k);
  await sleep(ms);
  for (const k of keys.slice().reverse()) await page.keyboard.up(k);
  await sleep(250);  // the last frame shown
}

// The box of the program's green trail once it satisfies holds, or after ms: how far the program
// gets in a given time depends on the machine's load, what it draws does not.
async function trailUntil(page, holds, ms) {
  const end = Date.now() + ms;
  let box;
  do {
    await sleep(50);
    box = boundsOf(await picture(page), 1000, green);
  } while (!holds(box) && Date.now() < end);
  return box;
}

// The trail's box once it satisfies holds, or after ms, with keys held; the first is the one that
// runs the program (driftpad's Ctrl), held in short spells and the trail looked at between them,
// while the program stands still: a state that holds for only a few frames is not missed however
// long a look takes. Returns with the keys let go, after the last frame is shown.
async function holdingUntil(page, keys, holds, ms) {
  const [runs, ...others] = keys;
  for (const k of others) await page.keyboard.down(k);
  const end = Date.now() + ms;
  let box;
  do {
    await page.keyboard.down(runs);
    await sleep(40);
    await page.keyboard.up(runs);
    await sleep(30);
    box = boundsOf(await picture(page), 1000, green);
  } while (!holds(box) && Date.now() < end);
  for (const k of others.reverse()) await page.keyboard.up(k);
  await sleep(250);
  return box;
}

async function endsWith(page, code) {
  await page.waitForFunction(() => document.body.dataset.exitCode !== undefined, {timeout: 5000});
  assert.strictEqual(await page.evaluate(() => document.body.dataset.exitCode), String(code));
  const status = await page.evaluate(() => document.getElementById('status').textContent);
  assert.match(status, new RegExp(`ended with exit code ${code}\\b`));
}

const cases = {
  // Keys with text reach typed() in CP1251: Latin, Shift's capital, a Russian letter as a Russian
  // layout types it, the euro sign; a Greek letter, which CP1251 lacks, a dead key by itself and
  // Ctrl with a letter type nothing; Backspace, Tab, Escape and Enter as 8, 9, 27 and 13. The
  // wheel comes in steps, Chromium's 100 pixels a notch, away from the user positive. Enter's
  // sound plays through Web Audio, which the keys before it started.
  async typed_text_the_wheel_and_a_sound(session) {
    const page = await open(session, 'tests/typist');
    const numbers = prefix => session.console.flatMap(m => m.text.split('\n'))
      .filter(l => l.startsWith(prefix + ' ')).map(l => Number(l.split(' ')[1]));
    const key = async (key, code, text, modifiers = 0) => {
      await page.send('Input.dispatchKeyEvent', {type: text ? 'keyDown' : 'rawKeyDown', key, code, text, modifiers});
      await page.send('Input.dispatchKeyEvent', {type: 'keyUp', key, code, modifiers});
    };
    await key('a', 'KeyA', 'a');
    await key('B', 'KeyB', 'B', 8);
    await key('ж', 'Semicolon', 'ж');
    await key('α', 'KeyA', 'α');
    await key('Dead', 'Quote');
    await key('a', 'KeyA', undefined, 2);  // Ctrl+A
    await key('€', 'KeyE', '€');
    await key('Backspace', 'Backspace');
    await key('Tab', 'Tab');
    await key('Escape', 'Escape');
    await key('Enter', 'Enter', '\r');
    const expected = [97, 66, 0xE6, 0x88, 8, 9, 27, 13];
    await page.waitForFunction(() => document.body.dataset.exitCode === undefined);
    for (let i = 0; i < 100 && numbers('typed').length < expected.length; ++i) await sleep(50);
    await sleep(200);
    assert.deepStrictEqual(numbers('typed'), expected);
    assert.deepStrictEqual(numbers('played'), [1]);
    await page.waitForFunction(() => DK.source !== null && DK.audio.state === 'running', {timeout: 5000});
    const at = await page.evaluate(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return {x: r.left + r.width / 2, y: r.top + r.height / 2};
    });
    await page.send('Input.dispatchMouseEvent', {type: 'mouseWheel', ...at, deltaX: 0, deltaY: -200});
    for (let i = 0; i < 100 && numbers('wheel').reduce((a, b) => a + b, 0) !== 2; ++i) await sleep(50);
    await page.send('Input.dispatchMouseEvent', {type: 'mouseWheel', ...at, deltaX: 0, deltaY: 300});
    for (let i = 0; i < 100 && numbers('wheel').reduce((a, b) => a + b, 0) !== -1; ++i) await sleep(50);
    assert.strictEqual(numbers('wheel').filter(n => n > 0).reduce((a, b) => a + b, 0), 2);
    assert.strictEqual(numbers('wheel').reduce((a, b) => a + b, 0), -1);
  },

  // Text that comes with no key of its own (an input method's, an emoji picker's, a phone
  // keyboard's: DevTools' insertText) reaches typed() as on the desktop: its code points in order,
  // once each, those CP1251 holds kept; the page hands every one to the kit, an emoji as one. A
  // composition types only its committed text, at its end; a key it takes counts as held and
  // types nothing. Keys beside it type once. The text target takes the text after Tab, a click
  // on the canvas, the save button and the close question, shows nothing over the canvas, and
  // focus loss still releases the keys.
  async text_from_input_methods_types_once(session) {
    const page = await open(session, 'tests/typist');
    await page.evaluate(() => {
      window.handed = [];
      const push = DK.push;
      DK.push = e => { if (e.type === 11) handed.push(e.a); push(e); };
    });
    const printed = prefix => session.console.flatMap(m => m.text.split('\n')).filter(l => l.startsWith(prefix + ' '))
      .map(l => l.slice(prefix.length + 1));
    const typed = [], keys = [];
    // What the program printed since the last look, once it has at least what is expected and
    // nothing more has come for a while.
    const shows = async (expected, what) => {
      for (let i = 0; i < 100 && printed('typed').length < typed.length + expected.length; ++i) await sleep(20);
      await sleep(150);
      const all = printed('typed').map(Number);
      assert.deepStrictEqual(all.slice(typed.length), expected, what);
      typed.push(...expected);
    };
    const keyShows = async (expected, what) => {
      for (let i = 0; i < 100 && printed('key').length < keys.length + expected.length; ++i) await sleep(20);
      assert.deepStrictEqual(printed('key').slice(keys.length), expected, what);
      keys.push(...expected);
    };
    // DevTools' insertText reaches the text target after the focus left it, where an input
    // method no longer would: the focus itself is checked as well.
    const insert = async text => {
      assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'typing', `the focus for ${text}`);
      await page.send('Input.insertText', {text});
    };
    const compose = text => page.send('Input.imeSetComposition', {text, selectionStart: text.length,
                                                                  selectionEnd: text.length});
    const key = async (type, key, code, extra = {}) => page.send('Input.dispatchKeyEvent', {type, key, code, ...extra});

    const mixed = '日本語 Жé😀ы!';
    await insert(mixed);
    await shows([32, 0xC6, 0xFB, 33], 'a mixed text types its CP1251 characters');
    assert.deepStrictEqual(await page.evaluate(() => handed), Array.from(mixed).map(c => c.codePointAt(0)),
                           'each code point is handed to the kit once, the emoji as one');

    await compose('d');
    await key('rawKeyDown', 'a', 'KeyA', {windowsVirtualKeyCode: 229});
    await compose('da');
    await keyShows(['65 1'], 'a key the composition takes counts as held');
    await key('keyUp', 'a', 'KeyA', {windowsVirtualKeyCode: 229});
    await keyShows(['65 0'], 'and as let go');
    await shows([], 'a composition types nothing until it ends');
    await insert('да');
    await shows([0xE4, 0xE0], 'the committed text types once');

    await key('keyDown', ',', 'Comma', {text: ','});
    await key('keyUp', ',', 'Comma');
    await key('rawKeyDown', 'Tab', 'Tab');
    await key('keyUp', 'Tab', 'Tab');
    await insert('Ё');
    await shows([44, 9, 0xA8], 'a key types once, Tab keeps the focus for the text');

    await page.evaluate(() => document.activeElement.blur());
    await page.click('#canvas');
    await insert('ю');
    await shows([0xFE], 'a click on the canvas gives the text its focus again');

    await page.evaluate(() => { HTMLAnchorElement.prototype.click = () => { window.saved = true; }; });
    await page.click('#save');
    await page.waitForFunction(() => window.saved === true, {timeout: 5000});
    await insert('ф');
    await shows([0xF4], 'after the save button the text has the focus again');

    await page.click('#close');
    await page.waitForFunction(() => !document.getElementById('dialog').hidden, {timeout: 3000});
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => document.getElementById('dialog').hidden, {timeout: 3000});
    await shows([], 'Escape answers the question and types nothing');
    await insert('э');
    await shows([0xFD], 'after the question the text has the focus again');

    // The page as the screen shows it is the canvas's picture, its focus target unseen, unscrolled.
    const box = await page.evaluate(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return {x: r.left, y: r.top, width: r.width, height: r.height, scale: 1, scrolled: scrollX || scrollY};
    });
    assert.strictEqual(box.scrolled, 0, 'the page did not scroll');
    const {data} = await page.send('Page.captureScreenshot', {format: 'png', clip: {...box, scrolled: undefined}});
    assert.ok(decodePng(Buffer.from(data, 'base64')).rgba.equals(await picture(page)),
              'the screen shows the canvas as it is, no caret or box over it');

    await key('rawKeyDown', '2', 'Digit2');
    await key('rawKeyDown', 'd', 'KeyD');
    await keyShows(['50 1', '68 1'], '2 and D held');
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    await keyShows(['50 0', '68 0'], 'focus loss released them');
    await shows([50, 100], 'each typed once');
  },

  // Black at its own size; with Ctrl held the trail runs down-right from (333, 333) as the headless
  // kit draws it, the overlay's grey text included; the text is UTF-8 in the browser's console;
  // nothing moves without Ctrl.
  async driftpad_draws_as_the_headless_kit(session) {
    const page = await open(session, 'driftpad');
    const first = await picture(page);
    assert.strictEqual(first.length, 1000 * 1000 * 4);
    // Black, but for the console's grey text once the program has printed its first message.
    const blackOrGrey = i => first[i + 3] === 255 && [0, 192].includes(first[i]) && first[i + 1] === first[i] &&
                             first[i + 2] === first[i];
    let plain = true;
    for (let i = 0; i < first.length && plain; i += 4) plain = blackOrGrey(i);
    assert.ok(plain, 'the canvas is black at first');
    assert.strictEqual(await page.title(), '/driftpad.html');
    await holding(page, ['Control'], 400);
    const drawn = await picture(page);
    const frames = referenceFrame('driftpad', drawn, 400);
    assert.ok(frames >= 10, `only ${frames} frames in 400 ms`);
    const box = boundsOf(drawn, 1000, green);
    assert.deepStrictEqual([box.left, box.top], [333, 333]);
    await sleep(300);
    assert.ok(drawn.equals(await picture(page)), 'nothing moves without Ctrl');
    // The line is not ended, so the console has it after its quiet second.
    const greeted = () => session.console.some(m => m.type === 'log' && m.text.includes('Тренируйся, чайник!'));
    for (let i = 0; i < 40 && !greeted(); ++i) await sleep(50);
    assert.ok(greeted(), 'the program\'s text reaches the browser\'s console as UTF-8');
  },

  // The corners bounce as the headless kit draws them with musl's rand(), the page's C library's.
  async quadbounce_draws_as_the_headless_kit(session) {
    const page = await open(session, 'quadbounce');
    assert.deepStrictEqual(await page.evaluate(() => [canvas.width, canvas.height]), [800, 600]);
    await sleep(1000);
    const frames = referenceFrame('quadbounce', await picture(page), 200);
    assert.ok(frames >= 10, `only ${frames} frames in a second`);
  },

  // The arrows and the Windows keys reach the program through the virtual-key table: up steers the
  // trail above its start, the left Windows key grows the ellipse (its trail wider than tall by
  // more than the ellipse alone makes it, for the few dozen frames before the trail reaches the
  // canvas's corner and its box turns square). Focus loss releases Ctrl.
  async keys_steer_and_focus_loss_releases_them(session) {
    const steer = [
      {keys: ['Control', 'ArrowUp'], holds: box => box.top < 333 - 10, what: 'Up steers up'},
      {keys: ['Control', 'MetaLeft'], holds: box => (box.right - box.left) - (box.bottom - box.top) > 240,
       what: 'the left Windows key grows the ellipse'},
    ];
    for (const {keys, holds, what} of steer) {
      const page = await open(session, 'driftpad');
      const box = await holdingUntil(page, keys, holds, 10000);
      assert.ok(holds(box), `${what}: trail ${JSON.stringify(box)}`);
      await page.close();
    }
    const page = await open(session, 'driftpad');
    await page.keyboard.down('Control');
    await sleep(200);
    const moving = await picture(page);
    await sleep(100);
    assert.ok(!moving.equals(await picture(page)), 'it moves while Ctrl is held');
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    await sleep(250);
    const released = await picture(page);
    await sleep(300);
    assert.ok(released.equals(await picture(page)), 'focus loss released Ctrl');
  },

  // The close button asks; while it asks the program waits; Cancel goes on, OK ends with 0. The
  // tab's close asks the browser's question while the program runs.
  async close_question_cancel_goes_on_ok_ends(session) {
    const page = await open(session, 'quadbounce');
    await sleep(300);
    const dialogShown = () => page.evaluate(() => !document.getElementById('dialog').hidden);
    await page.click('#close');
    await page.waitForFunction(() => !document.getElementById('dialog').hidden, {timeout: 3000});
    await sleep(200);  // the frame drawn before the question, shown
    const held = await picture(page);
    await sleep(300);
    assert.ok(held.equals(await picture(page)), 'the program waits while the question is open');
    await page.keyboard.press('Escape');
    await sleep(300);
    assert.ok(!(await dialogShown()), 'Cancel takes the question down');
    assert.ok(!held.equals(await picture(page)), 'after Cancel the program goes on');
    // Closing the tab while it runs asks the browser's leave-page question.
    const asked = new Promise(resolve => page.once('dialog', d => resolve(d.type) || d.dismiss()));
    await page.close({runBeforeUnload: true});
    assert.strictEqual(await Promise.race([asked, sleep(3000).then(() => 'no question')]), 'beforeunload');
    await page.click('#close');
    await page.waitForFunction(() => !document.getElementById('dialog').hidden, {timeout: 3000});
    await page.keyboard.press('Enter');
    await endsWith(page, 0);
    assert.ok(session.console.some(m => m.text === 'The program ended with exit code 0.'));
  },

  // driftpad's free play (from level 3) never pauses: the picture follows the ellipse off the
  // canvas, the page still answers, and the close button still asks.
  async a_program_that_never_pauses_leaves_the_page_responsive(session) {
    const page = await open(session, 'driftpad');
    await page.keyboard.down('Control');
    await holding(page, ['Shift'], 1200);
    const corner = box => box.right === 999 && box.bottom === 999;
    const box = await trailUntil(page, corner, 6000);
    assert.ok(corner(box), `the trail reaches the corner: ${JSON.stringify(box)}`);
    const drawn = await picture(page);
    // Level 2, on the way, drew its dark red walls (red, not blue, in the page's RGBA).
    assert.deepStrictEqual([...drawn.subarray((500 * 1000 + 45) * 4, (500 * 1000 + 45) * 4 + 4)], [128, 0, 0, 255]);
    await page.click('#close');
    await page.waitForFunction(() => !document.getElementById('dialog').hidden, {timeout: 3000});
    await page.keyboard.up('Control');
    await page.keyboard.press('Enter');
    await endsWith(page, 0);
  },

  // The frame's save button, and F12, download what the canvas shows, the console's text with it,
  // as a PNG named for the page's program and the time; the page keeps no copy.
  async the_save_button_downloads_the_picture(session) {
    const page = await open(session, 'driftpad');
    await holding(page, ['Control'], 300);  // a trail and the level's message, then still
    await page.evaluate(() => {
      window.downloads = [];
      HTMLAnchorElement.prototype.click = function () {
        const [name, url] = [this.download, this.href];
        window.downloads.push(fetch(url).then(r => r.arrayBuffer()).then(b => {
          const bytes = new Uint8Array(b);
          let text = '';
          for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
          return {name, base64: btoa(text)};
        }));
      };
    });
    const shown = await picture(page);
    await page.click('#save');
    await page.keyboard.press('F12');
    await page.waitForFunction(() => window.downloads.length === 2, {timeout: 5000});
    for (const index of [0, 1]) {
      const file = await page.evaluate(`() => window.downloads[${index}]`);
      assert.match(file.name, /^driftpad-\d{8}-\d{6}\.png$/);
      const png = decodePng(Buffer.from(file.base64, 'base64'));
      assert.deepStrictEqual([png.width, png.height], [1000, 1000]);
      assert.ok(png.rgba.equals(shown), 'the download holds what the canvas shows');
      assert.ok(boundsOf(png.rgba, 1000, green).left === 333 && png.rgba.includes(192), 'the trail and the text');
    }
    assert.ok(session.console.some(m => m.text.includes("saved the window's picture as driftpad-")));
    assert.deepStrictEqual(await page.evaluate(() => FS.readdir('/').filter(n => n.endsWith('.png'))), []);
  },

  // The close question's title, message and button labels are in the page as text, byte for byte,
  // as an accessible dialog; each way of answering does what the button it answers reads: a click
  // on the button that reads Cancel or OK, a screen reader pressing one, Escape, Tab to Cancel
  // and Enter, Enter on OK. The focus starts on OK, follows Tab, and goes back to the program's
  // text target over the canvas.
  async the_close_question_in_words_answered_by_label_every_way(session) {
    const page = await open(session, 'quadbounce');
    const ask = async () => {
      await page.click('#close');
      await page.waitForFunction(() => !document.getElementById('dialog').hidden, {timeout: 3000});
    };
    const goesOn = async way => {
      await page.waitForFunction(() => document.getElementById('dialog').hidden, {timeout: 3000});
      assert.strictEqual((await dialogWords(page)).focus, 'typing', `${way}: the program has the focus back`);
      const shown = await picture(page);
      await sleep(200);
      assert.ok(!shown.equals(await picture(page)), `${way}: the program goes on`);
      assert.strictEqual(await page.evaluate(() => document.body.dataset.exitCode), undefined, way);
    };
    await ask();
    const words = await dialogWords(page);
    assert.deepStrictEqual({...words, focus: undefined}, {
      shown: true, role: 'dialog', label: '/quadbounce.html', description: QUESTION, buttons: ['OK', 'Cancel'],
      focus: undefined});
    assert.ok(Buffer.from(words.description).equals(Buffer.from(QUESTION)), 'the message, byte for byte');
    assert.strictEqual(words.focus, 'OK', 'the default button has the focus');
    await page.click(await buttonReading(page, 'Cancel'));
    await goesOn('a click on Cancel');
    await ask();
    const cancel = await buttonReading(page, 'Cancel');
    await page.evaluate(`() => document.querySelector('${cancel}').click()`);
    await goesOn('a screen reader pressing Cancel');
    await ask();
    await page.keyboard.press('Escape');
    await goesOn('Escape');
    await ask();
    await page.keyboard.press('Tab');
    await sleep(100);
    assert.strictEqual((await dialogWords(page)).focus, 'Cancel', 'Tab moves the focus to Cancel');
    await page.keyboard.press('Enter');
    await goesOn('Tab and Enter');
    await ask();
    await page.keyboard.press('Enter');
    await endsWith(page, 0);
    for (const way of ['click', 'screen reader']) {
      const again = await open(session, 'quadbounce');
      await again.click('#close');
      await again.waitForFunction(() => !document.getElementById('dialog').hidden, {timeout: 3000});
      const ok = await buttonReading(again, 'OK');
      if (way === 'click')
        await again.click(ok);
      else
        await again.evaluate(`() => document.querySelector('${ok}').click()`);
      await endsWith(again, 0);
    }
  },

  // A program that never pauses, frame after frame or with sleep(0) after each: every press and
  // release of Space shows in the picture within 50 ms of the key, and the picture changes at
  // least every 20 ms, in the page's own time. A page that took its turn every 300 ms would show
  // each key 300 ms late or more, and a new picture every 300 ms.
  async a_program_that_never_pauses_answers_at_once(session) {
    for (const mode of ['busy', 'sleep0']) {
      const page = await open(session, 'tests/turns', undefined, `?${mode}`);
      await sleep(300);
      await probe(page);
      for (let i = 0; i < 8; ++i) {
        await page.keyboard.down('Space');
        await sleep(120 + 17 * i);
        await page.keyboard.up('Space');
        await sleep(120 + 13 * i);
      }
      const {pictures, keys} = await page.evaluate(() => window.probe);
      assert.strictEqual(keys.length, 16, `${mode}: the page saw every press and release`);
      const late = keys.map(([at, shows]) => {
        const shown = pictures.find(([when, red]) => when >= at && red === shows);
        return shown ? shown[0] - at : Infinity;
      });
      const gaps = pictures.slice(1).map(([when], i) => when - pictures[i][0]);
      console.log(`${mode}: keys shown after ${late.map(ms => ms.toFixed(1)).join(', ')} ms; ` +
                  `${pictures.length} pictures, the longest gap ${Math.max(...gaps).toFixed(1)} ms`);
      keepsTo(late, 50, 1 / 8, 150, `${mode}: keys shown later than 50 ms`);
      keepsTo(gaps, 20, 1 / 10, 150, `${mode}: gaps between pictures`);
      await page.close();
    }
  },

  // A loop on sleep(0) and nothing else still gives the page its turns: the close button asks
  // within 50 ms, each time, and Escape lets the loop go on. (A sleep(0) that gave no turn left
  // the page unanswered as long as the loop ran.)
  async a_loop_on_sleep_0_alone_leaves_the_page_answering(session) {
    // A page that never answers would hold each request to it for ever.
    let page, timer;
    const timeout = new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error('the page stopped answering')), 20000);
    });
    await Promise.race([timeout, (async () => {
      page = await open(session, 'tests/turns', undefined, '?only0');
      await sleep(300);
      await probe(page);
      for (let i = 0; i < 5; ++i) {
        await page.click('#close');
        await page.waitForFunction(() => !document.getElementById('dialog').hidden, {timeout: 3000});
        await page.keyboard.press('Escape');
        await page.waitForFunction(() => document.getElementById('dialog').hidden, {timeout: 3000});
      }
    })()]).finally(() => clearTimeout(timer));
    const {clicks, asked} = await page.evaluate(() => window.probe);
    assert.strictEqual(clicks.length, 5);
    assert.strictEqual(asked.length, 5);
    const late = clicks.map((at, i) => asked[i] - at);
    console.log(`only0: asked ${late.map(ms => ms.toFixed(1)).join(', ')} ms after the click`);
    keepsTo(late, 50, 1 / 5, 150, 'questions asked later than 50 ms after the click');
  },

  // The gallery links every program and example that needs no command line, each with its
  // picture and the line its page shows under the frame, and the pages' licence notices; each
  // page loads and draws its first frame without an error.
  async the_gallery_links_every_page_and_each_draws(session) {
    const index = await session.browser.newPage();
    index.on('pageerror', message => session.errors.push(message));
    await index.goto(`http://127.0.0.1:${session.server.address().port}/index.html`);
    await index.waitForFunction(() => [...document.images].every(i => i.complete), {timeout: 5000});
    const entries = await index.evaluate(() => [...document.querySelectorAll('li')].map(li => ({
      page: li.querySelector('a').getAttribute('href'), picture: li.querySelector('img').naturalWidth,
      keys: li.querySelector('.keys').textContent})));
    assert.deepStrictEqual(entries.map(e => e.page),
                           ['driftpad', 'quadbounce', 'square', 'sketch', 'paint', 'viewer', 'clock', 'typing'].map(n => `${n}.html`));
    for (const {page: link, picture: width, keys} of entries) {
      assert.ok(width > 0, `${link}: its picture loads`);
      const page = await open(session, link.replace(/\.html$/, ''));
      assert.strictEqual(await page.evaluate(() => document.getElementById('hint').textContent), keys,
                         `${link}: the line under the frame is the gallery's`);
      await page.close();
    }
    assert.match(entries[0].keys, /Ctrl/, 'driftpad\'s page says Ctrl starts it');
    // The index links the pages' licence notices, served beside it: every text a page needs.
    const notices = await index.evaluate(
      () => fetch(document.querySelector('a[href="LICENSE.txt"]').href).then(r => r.ok ? r.text() : ''));
    for (const file of Object.keys(licences))
      assert.deepStrictEqual(missing(notices, file), [], `the gallery's LICENSE.txt holds ${file}'s text`);
    // The viewer's page carries its picture and names it on the command line: it shows it as the
    // README's picture of the viewer does, byte for byte.
    const from = session.console.length;
    const viewer = await open(session, 'viewer');
    const named = () => session.console.slice(from).some(m => m.text === 'docs/quadbounce-icon.png: 256 x 256');
    for (let waited = 0; !named() && waited < 5000; waited += 50) await sleep(50);
    assert.ok(named(), 'the viewer read the picture its command line names');
    await sleep(200);
    const readme = decodePng(fs.readFileSync(path.join(__dirname, '../../docs/viewer.png')));
    assert.ok((await picture(viewer)).equals(readme.rgba), 'the viewer\'s page shows the README\'s picture of it');
  },

  // What a program prints reaches the browser's console a line an entry, however it was written,
  // up to its end: a line in two parts is one entry, a line feed written alone no empty one, and
  // the last line before main returns (without its line feed) or before exit() is there, ahead
  // of the page's word on the end.
  async what_a_program_prints_reaches_the_console_a_line_an_entry_to_its_end(session) {
    const cases = [
      {query: '?return', code: 4,
       logs: ['a line, in two parts', ...Array(150).fill('same'), 'ends', 'return follows']},
      {query: '?exit', code: 5, logs: ['exit follows']},
    ];
    for (const {query, code, logs} of cases) {
      const from = session.console.length;
      const page = await open(session, 'tests/ending', undefined, query);
      await endsWith(page, code);
      await sleep(200);  // anything logged late
      const logged = session.console.slice(from).filter(m => m.type === 'log').map(m => m.text);
      assert.deepStrictEqual(logged, [...logs, `The program ended with exit code ${code}.`], query);
      await page.close();
    }
  },

  // After the end the page says the program ended and offers to start it again: the offer
  // loads the page once more, and the program runs from its start.
  async after_the_end_the_page_offers_to_start_again(session) {
    const page = await open(session, 'quadbounce');
    await page.click('#close');
    await page.waitForFunction(() => !document.getElementById('dialog').hidden, {timeout: 3000});
    await page.keyboard.press('Enter');
    await endsWith(page, 0);
    const offer = await page.evaluate(() => {
      const again = document.querySelector('#status button');
      return again && {text: again.textContent, focused: document.activeElement === again};
    });
    assert.deepStrictEqual(offer, {text: 'Start again', focused: true});
    await page.evaluate(() => { window.before = true; });
    const loaded = new Promise(resolve => page.once('load', resolve));
    await page.click('#status button');
    await loaded;
    await page.waitForFunction(() => document.getElementById('canvas').width === 800, {timeout: 10000});
    assert.deepStrictEqual(await page.evaluate(() => [window.before, document.body.dataset.exitCode].map(v => v === undefined)),
                           [true, true], 'a new page, the program running');
    const shown = await picture(page);
    await sleep(200);
    assert.ok(!shown.equals(await picture(page)), 'the program runs again');
  },

  // The page's turns taken deep in recursion: a flood fill that draws as it goes (a setPixel a
  // cell, Escape asked for every 64th, a pause at its deepest: each may take a turn) reaches a
  // depth of 10000 where the browser suspends the waits, 8000 in the .asyncify build (near what
  // Chromium's stack holds), draws every cell and ends well. One far deeper than the browser's
  // stack stops, and the page says so in its status line and the console.
  async turns_deep_in_recursion_work_and_a_stop_shows(session) {
    const from = session.console.length;
    const depth = process.env.WEB_WAITS === 'asyncify' ? 8000 : 10000;
    const page = await open(session, 'tests/deep', undefined, '?' + depth);
    await endsWith(page, 0);
    assert.ok(session.console.slice(from).some(m => m.text === 'depth ' + depth), 'the fill reached its depth');
    // The cells are the canvas's first rows of 400, filled; the row below is not.
    const rows = depth / 400;
    const rgba = await picture(page);
    const green = y => [0, 133, 399].every(x => rgba[(y * 400 + x) * 4 + 1] === 200);
    assert.deepStrictEqual([0, 10, rows - 1, rows].map(green), [true, true, true, false], 'the fill drew its cells');
    await page.close();

    const deeper = await open(session, 'tests/deep', undefined, '?40000');
    await deeper.waitForFunction(() => /stopped/.test(document.getElementById('status').textContent), {timeout: 10000});
    const status = await deeper.evaluate(() => {
      const line = document.getElementById('status');
      return {text: line.textContent, className: line.className};
    });
    assert.deepStrictEqual(status, {text: 'The program stopped: RangeError: Maximum call stack size exceeded',
                                    className: 'failed'});
    const said = () => session.console.some(m => m.type === 'error' && m.text === status.text);
    for (let waited = 0; !said() && waited < 5000; waited += 50) await sleep(50);
    assert.ok(said(), 'the stop is in the console');
    // The stop is the one error this case expects.
    session.errors.length = 0;
    session.console.splice(0, session.console.length, ...session.console.filter(m => m.type !== 'error'));
  },

  // At a device pixel ratio of 2 the canvas is shown at twice its size, and so is the console:
  // its 80th column keeps the margin it has at ratio 1, twice as wide, where a console laid out
  // at the shown size reached the canvas's right edge.
  async the_console_keeps_its_margin_at_a_device_pixel_ratio_of_2(session) {
    const rightmost = {};
    for (const ratio of [1, 2]) {
      const page = await open(session, 'tests/columns', {width: 1400, height: 1200, deviceScaleFactor: ratio});
      await page.waitForFunction(() => {
        const c = document.getElementById('canvas');
        return c.getContext('2d').getImageData(0, 0, c.width, c.height / 25).data.some(v => v === 192);
      }, {timeout: 10000});
      const width = await page.evaluate(() => canvas.width);
      assert.strictEqual(width, 1000 * ratio);
      const rgba = await picture(page);
      rightmost[ratio] = boundsOf(rgba.subarray(0, width * 4 * (40 * ratio)), width, [192, 192, 192]).right;
      await page.close();
    }
    const margin1 = 999 - rightmost[1], margin2 = 1999 - rightmost[2];
    assert.ok(margin1 >= 20, `the margin at ratio 1 is ${margin1} px`);
    assert.ok(Math.abs(margin2 - 2 * margin1) <= 4, `the margin at ratio 2 is ${margin2} px, at ratio 1 ${margin1} px`);
  },

  // A viewport smaller than the canvas shows the whole frame, the canvas shrunk by the kit's rule.
  async a_small_viewport_shows_the_whole_frame(session) {
    const page = await open(session, 'quadbounce', {width: 640, height: 480});
    const fit = await page.evaluate(() => {
      const box = document.getElementById('window').getBoundingClientRect();
      return {width: canvas.width, height: canvas.height, box: [box.left, box.top, box.right, box.bottom]};
    });
    assert.ok(fit.width < 800 && Math.abs(fit.width / fit.height - 800 / 600) < 0.01, JSON.stringify(fit));
    const [left, top, right, bottom] = fit.box;
    assert.ok(left >= 0 && top >= 0 && right <= 640 && bottom <= 480, `the frame ${fit.box} is in the viewport`);
  },
};

async function main() {
  const name = process.argv[2];
  if (name === '--list') {  // the cases, one a line: the build makes a test of each
    console.log(Object.keys(cases).join('\n'));
    return;
  }
  if (!cases[name]) {
    console.error(`usage: node pages_test.js ${Object.keys(cases).join('|')}`);
    process.exit(2);
  }
  const session = {server: await serve(), console: [], errors: []};
  session.browser = await cdp.launch();
  try {
    await cases[name](session);
    const problems = session.errors.concat(session.console.filter(m => m.type === 'error').map(m => m.text));
    assert.deepStrictEqual(problems, [], 'the pages report no errors');
  } finally {
    await session.browser.close();
    session.server.close();
  }
  console.log(`${name}: passed`);
}

// The benchmark (bench/web_bench.js) opens the pages the same way.
module.exports = {serve, open, picture, referenceFrame, sleep};

if (require.main === module) {
  main().catch(error => {
    console.error(error);
    process.exit(1);
  });
}
