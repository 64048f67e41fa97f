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

// driftpad with Ctrl held for two seconds: its frames over the time Ctrl was down.
async function driftpadPace(session) {
  const page = await open(session, 'driftpad');
  await page.keyboard.down('Control');
  const down = performance.now();
  await sleep(2000);
  await page.keyboard.up('Control');
  const held = (performance.now() - down) / 1000;
  await sleep(250);
  const frames = referenceFrame('driftpad', await picture(page), 400);
  await page.close();
  return frames / held;
}

// quadbounce for three seconds after its first frame was shown.
async function quadbouncePace(session) {
  const page = await open(session, 'quadbounce');
  const shown = performance.now();
  await sleep(3000);
  const rgba = await picture(page);
  const seconds = (performance.now() - shown) / 1000;
  await page.close();
  return referenceFrame('quadbounce', rgba, 200) / seconds;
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
    const paces = [];
    for (let i = 0; i < 3; ++i) paces.push(await driftpadPace(session));
    result.driftpad_fps = median(paces);
    result.quadbounce_fps = await quadbouncePace(session);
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
