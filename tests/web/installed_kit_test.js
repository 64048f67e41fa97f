// The installed web kit: `cmake --install` of the web build into a fresh prefix, a program outside
// the tree (outside/) configured with emcmake against it and built, and its page in headless
// Chromium, both its builds (the browser's suspended waits, and .asyncify for browsers without
// them): it draws, prints to the console and shows its exit code.
//     node installed_kit_test.js   (WEB_BUILD: the web build folder; WORK: a scratch folder)
'use strict';
const assert = require('assert');
const fs = require('fs');
const path = require('path');
const {spawnSync} = require('child_process');
const {licences, missing} = require('./licences.js');

const work = process.env.WORK;
const prefix = path.join(work, 'prefix'), build = path.join(work, 'build');

function run(command, args) {
  const env = {...process.env, NODE_PATH: '/usr/share/nodejs'};
  const result = spawnSync(command, args, {encoding: 'utf8', env});
  assert.strictEqual(result.status, 0, `${command} ${args.join(' ')}:\n${result.stdout}${result.stderr}`);
}

async function main() {
  fs.rmSync(work, {recursive: true, force: true});
  run('cmake', ['--install', process.env.WEB_BUILD, '--prefix', prefix]);
  // The headers are the page's kit's alone: no headless kit, whose library the page has not.
  assert.deepStrictEqual(fs.readdirSync(path.join(prefix, 'include/drawkit')).sort(), ['drawkit.h', 'version.h']);
  // A licence text for the kit and for each of others' works it installs or a page holds: every
  // archive of the libraries it draws with, the font, stb in the kit's own library, emscripten's
  // musl and runtime. A library added without its text fails here.
  const doc = path.join(prefix, 'share/doc/drawkit');
  assert.deepStrictEqual(fs.readdirSync(doc).sort(), Object.keys(licences).sort());
  for (const file of Object.keys(licences))
    assert.deepStrictEqual(missing(fs.readFileSync(path.join(doc, file), 'utf8'), file), [], `${file} says all it must`);
  // The installed pages carry every one of those texts beside them, in LICENSE.txt, and hold the
  // code of emscripten's that asks for them: musl's printf in the .wasm, the runtime in the .js.
  const games = path.join(prefix, 'games');
  const notices = fs.readFileSync(path.join(games, 'LICENSE.txt'), 'utf8');
  for (const file of Object.keys(licences))
    assert.deepStrictEqual(missing(notices, file), [], `the pages' LICENSE.txt holds ${file}'s text`);
  assert.ok(fs.readFileSync(path.join(games, 'driftpad.wasm')).includes('-0X+0X 0X-0x+0x 0x'), 'the page holds musl');
  assert.ok(fs.readFileSync(path.join(games, 'driftpad.js')).includes('UTF8ToString'), 'the page holds emscripten\'s runtime');
  // Each of others' files the kit installs with its licence text: the archives, the font (the
  // page's other files are the kit's own scripts, template and list).
  const held = {'lib/drawkit-web/libcairo.a': 'cairo.txt', 'lib/drawkit-web/libfreetype.a': 'freetype.txt',
                'lib/drawkit-web/libpixman-1.a': 'pixman.txt', 'share/drawkit-web/DejaVuSansMono.ttf': 'dejavu.txt'};
  const others = fs.readdirSync(path.join(prefix, 'lib/drawkit-web')).map(f => `lib/drawkit-web/${f}`).concat(
    fs.readdirSync(path.join(prefix, 'share/drawkit-web')).filter(f => !/\.(js|html|txt)$/.test(f)).map(f => `share/drawkit-web/${f}`));
  assert.deepStrictEqual(others.filter(f => !held[f]), [], 'every library and font the kit installs has its licence text');
  assert.deepStrictEqual(others.sort(), Object.keys(held).sort());
  assert.ok(fs.readFileSync(path.join(prefix, 'lib/libdrawkit.a')).includes('stbi_load_from_memory'), 'the kit holds stb');
  // Nothing of the build tree is needed once installed.
  const config = fs.readFileSync(path.join(prefix, 'lib/cmake/drawkit/drawkit-targets.cmake'), 'utf8');
  assert.ok(!config.includes(path.resolve(process.env.WEB_BUILD)) && !config.includes(path.resolve(__dirname, '../..')),
            'the installed package names no folder of the build or the sources');
  run('emcmake', ['cmake', '-S', path.join(__dirname, 'outside'), '-B', build, '-DCMAKE_BUILD_TYPE=Release',
                  `-Ddrawkit_DIR=${path.join(prefix, 'lib/cmake/drawkit')}`]);
  run('cmake', ['--build', build]);
  for (const file of ['outside.html', 'outside.js', 'outside.wasm', 'outside.asyncify.js', 'outside.asyncify.wasm'])
    assert.ok(fs.existsSync(path.join(build, file)), `${file} made`);

  process.env.WEB_BUILD = build;
  const {serve, open, picture, sleep} = require('./pages_test.js');
  const cdp = require('./cdp.js');
  const session = {server: await serve(), console: [], errors: []};
  session.browser = await cdp.launch();
  try {
    for (const waits of ['', 'asyncify']) {
      process.env.WEB_WAITS = waits;
      session.console.length = 0;
      const page = await open(session, 'outside');
      assert.strictEqual(await page.evaluate(() => typeof Asyncify !== 'undefined'), waits === 'asyncify', 'the build for the browser');
      // The first frame shown may come before the second rectangle: the picture once both are drawn.
      const expected = [[255, 0, 0, 255], [0, 0, 0, 255], [0, 0, 255, 255]];
      let shown;
      for (let i = 0; i < 40; ++i) {
        const rgba = await picture(page);
        const at = (x, y) => [...rgba.subarray((y * 320 + x) * 4, (y * 320 + x) * 4 + 4)];
        shown = [at(40, 100), at(160, 100), at(280, 100)];
        if (JSON.stringify(shown) === JSON.stringify(expected)) break;
        await sleep(10);
      }
      assert.deepStrictEqual(shown, expected, 'red left, black between, blue right');
      await page.waitForFunction(() => document.body.dataset.exitCode !== undefined, {timeout: 5000});
      assert.strictEqual(await page.evaluate(() => document.body.dataset.exitCode), '3');
      assert.match(await page.evaluate(() => document.getElementById('status').textContent), /exit code 3\b/);
      assert.ok(session.console.some(m => m.type === 'log' && m.text === 'drawn outside the tree'),
                `the program's line in the console: ${session.console.map(m => m.text).join(' | ')}`);
      const problems = session.errors.concat(session.console.filter(m => m.type === 'error').map(m => m.text));
      assert.deepStrictEqual(problems, [], 'the page reports no errors');
      await page.close();
    }
  } finally {
    await session.browser.close();
    session.server.close();
  }
  console.log('installed_kit: passed');
}

main().catch(error => {
  console.error(error);
  process.exit(1);
});
