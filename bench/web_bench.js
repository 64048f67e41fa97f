// The pages' measures in headless Chromium, for bench.py: one JSON object on stdout.
//     node web_bench.js
// Environment as for tests/web/pages_test.js (WEB_BUILD, WEB_REFERENCE). The frames a
// page ran are counted from its picture: web_reference finds the headless kit's frame that draws
// it, byte for byte.
'use strict';
const fs = require('fs');
const path = require('path');
const {launch} = require('../tests/web/cdp.js');
const {serve, open, picture, referenceFrame, sleep} = require('../tests/web/pages_test.js');

const median = values => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

// A look at a program's page: its canvas's picture kept in the page under a name, with the page's
// clock (ms) as the task that read it began and ended (the program draws nothing in between).
// Only the look's times come back now; its picture, megabytes over DevTools, once the program's
// frames are counted (looked).
async function look(page, name) {
  return page.evaluate(`() => {
    const c = document.getElementById('canvas');
    const start = performance.now();
    (window.looks = window.looks || {})['${name}'] = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    return [start, performance.now()];
  }`).then(([start, end]) => ({name, start, end}));
}

async function looked(page, program, sight, maxFrames) {
  const base64 = await page.evaluate(`() => {
    const bytes = window.looks['${sight.name}'];
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }`);
  return referenceFrame(program, Buffer.from(base64, 'base64'), maxFrames);
}

// Frames a second between two looks at a program's page, from the end of the first look, when the
// program may draw again, to the start of the second.
async function rate(page, program, a, b, maxFrames) {
  const frames = await looked(page, program, b, maxFrames) - await looked(page, program, a, maxFrames);
  return frames * 1000 / (b.start - a.end);
}

// driftpad with Ctrl held: its frames a second from 0.3 s to 2.3 s of holding it, as the desktop's
// bench counts them (the page's compiler done, its first frames drawn), and over the whole time
// from the press to the release as DevTools timed them, its start with it (the press seen at the
// program's next turn, its first frames drawn by code the browser has not optimised yet).
async function driftpadPace(session) {
  const page = await open(session, 'driftpad');
  await page.keyboard.down('Control');
  const down = performance.now();
  await sleep(300);
  const a = await look(page, 'a');
  await sleep(2300 - (performance.now() - down));
  const b = await look(page, 'b');
  await page.keyboard.up('Control');
  const held = (performance.now() - down) / 1000;
  await sleep(250);
  const frames = referenceFrame('driftpad', await picture(page), 400);
  const steady = await rate(page, 'driftpad', a, b, 400);
  await page.close();
  return {steady, fromPress: frames / held};
}

// quadbounce for three seconds from half a second after its first frame was shown, as the
// desktop's bench counts it.
async function quadbouncePace(session) {
  const page = await open(session, 'quadbounce');
  await sleep(500);
  const a = await look(page, 'a');
  await sleep(3000);
  const b = await look(page, 'b');
  const pace = await rate(page, 'quadbounce', a, b, 200);
  await page.close();
  return pace;
}

// From asking for the page to its first frame on the canvas.
async function firstFrame(session, program) {
  const asked = performance.now();
  const page = await open(session, program);
  const ms = performance.now() - asked;
  await page.close();
  return ms;
}

// The gallery's pages, in the order build-web/index.html lists them.
function galleryPages() {
  const index = fs.readFileSync(path.join(process.env.WEB_BUILD, 'index.html'), 'utf8');
  return [...new Set([...index.matchAll(/href="([\w-]+)\.html"/g)].map(m => m[1]))];
}

async function main() {
  const session = {server: await serve(), console: [], errors: []};
  session.browser = await launch();
  const result = {};
  try {
    // Both builds of the pages: the browser's suspended waits, and the .asyncify build that a
    // browser without them runs (WEB_WAITS, read by cdp.js as each page opens).
    for (const waits of ['', 'asyncify']) {
      process.env.WEB_WAITS = waits;
      const paces = [];
      for (let i = 0; i < 3; ++i) paces.push(await driftpadPace(session));
      result[waits || 'suspended'] = {
        driftpad_fps: median(paces.map(p => p.steady)),
        driftpad_from_press_fps: median(paces.map(p => p.fromPress)),
        quadbounce_fps: await quadbouncePace(session),
      };
    }
    process.env.WEB_WAITS = '';
    result.first_frame_ms = {};
    for (const program of galleryPages()) {
      const times = [];
      for (let i = 0; i < 5; ++i) times.push(await firstFrame(session, program));
      result.first_frame_ms[program] = median(times);
    }
    result.errors = session.errors.concat(session.console.filter(m => m.type === 'error').map(m => m.text));
  } finally {
    await session.browser.close();
    session.server.close();
  }
  console.log(JSON.stringify(result));
}

main().catch(error => {
  console.error(error);
  process.exit(1);
});
