// A small driver of headless Chromium for the pages' tests: the DevTools protocol over the pipes
// that --remote-debugging-pipe opens (fd 3 for commands, fd 4 for answers and events, each
// message JSON ended by a NUL), with the few page operations the tests use. Nothing to install
// but Chromium itself.
'use strict';
const {spawn} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

// The keys the tests press: KeyboardEvent.key and .code, the Windows virtual-key code, the
// modifier bit it sets (Alt 1, Ctrl 2, Meta 4, Shift 8) and the text it types.
const KEYS = {
  Control: {key: 'Control', code: 'ControlLeft', vk: 17, modifier: 2},
  Shift: {key: 'Shift', code: 'ShiftLeft', vk: 16, modifier: 8},
  MetaLeft: {key: 'Meta', code: 'MetaLeft', vk: 91, modifier: 4},
  ArrowUp: {key: 'ArrowUp', code: 'ArrowUp', vk: 38},
  ArrowDown: {key: 'ArrowDown', code: 'ArrowDown', vk: 40},
  ArrowLeft: {key: 'ArrowLeft', code: 'ArrowLeft', vk: 37},
  ArrowRight: {key: 'ArrowRight', code: 'ArrowRight', vk: 39},
  Enter: {key: 'Enter', code: 'Enter', vk: 13, text: '\r'},
  Escape: {key: 'Escape', code: 'Escape', vk: 27},
  F12: {key: 'F12', code: 'F12', vk: 123},
  Tab: {key: 'Tab', code: 'Tab', vk: 9},
  Space: {key: ' ', code: 'Space', vk: 32, text: ' '},
};

class Browser {
  constructor(process, profile) {
    this.process = process;
    this.profile = profile;
    this.nextId = 1;
    this.waiting = new Map();  // id -> {resolve, reject}
    this.pages = new Map();    // sessionId -> Page
    process.once('exit', () => {
      for (const call of this.waiting.values()) call.reject(new Error(`chromium ended during ${call.method}`));
      this.waiting.clear();
    });
    let pending = '';
    process.stdio[4].on('data', chunk => {
      pending += chunk.toString('utf8');
      for (let end; (end = pending.indexOf('\0')) >= 0;) {
        const message = JSON.parse(pending.slice(0, end));
        pending = pending.slice(end + 1);
        this.receive(message);
      }
    });
  }

  receive(message) {
    if (message.id !== undefined) {
      const call = this.waiting.get(message.id);
      this.waiting.delete(message.id);
      if (message.error) call.reject(new Error(`${call.method}: ${message.error.message}`));
      else call.resolve(message.result);
    } else if (this.pages.has(message.sessionId)) {
      this.pages.get(message.sessionId).event(message.method, message.params);
    }
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    this.process.stdio[3].write(JSON.stringify({id, method, params, sessionId}) + '\0');
    return new Promise((resolve, reject) => this.waiting.set(id, {resolve, reject, method}));
  }

  async newPage() {
    const {targetId} = await this.send('Target.createTarget', {url: 'about:blank'});
    const {sessionId} = await this.send('Target.attachToTarget', {targetId, flatten: true});
    const page = new Page(this, targetId, sessionId);
    this.pages.set(sessionId, page);
    await Promise.all(['Page.enable', 'Runtime.enable', 'Network.enable'].map(m => page.send(m)));
    // WEB_WAITS=asyncify: a browser without JavaScript promise integration, whose pages load
    // their .asyncify build.
    if (process.env.WEB_WAITS === 'asyncify')
      await page.send('Page.addScriptToEvaluateOnNewDocument', {source: 'delete WebAssembly.Suspending;'});
    return page;
  }

  async close() {
    await this.send('Browser.close').catch(() => {});
    await new Promise(resolve => this.process.exitCode !== null ? resolve() : this.process.once('exit', resolve));
    fs.rmSync(this.profile, {recursive: true, force: true});
  }
}

class Page {
  constructor(browser, targetId, sessionId) {
    this.browser = browser;
    this.targetId = targetId;
    this.sessionId = sessionId;
    this.listeners = [];  // [event, function, once]
    this.modifiers = 0;
    this.keyboard = {
      down: name => this.key('keyDown', name),
      up: name => this.key('keyUp', name),
      press: async name => { await this.key('keyDown', name); await this.key('keyUp', name); },
    };
  }

  send(method, params) { return this.browser.send(method, params, this.sessionId); }

  // 'console' ({type, text}), 'pageerror' (message), 'requestfailed' (url), 'dialog' ({type,
  // dismiss}), 'load'.
  on(name, listener) { this.listeners.push([name, listener, false]); }
  once(name, listener) { this.listeners.push([name, listener, true]); }
  emit(name, value) {
    for (const entry of this.listeners.slice()) {
      if (entry[0] !== name) continue;
      if (entry[2]) this.listeners.splice(this.listeners.indexOf(entry), 1);
      entry[1](value);
    }
  }

  event(method, params) {
    if (method === 'Runtime.consoleAPICalled') {
      const text = params.args.map(a => a.value !== undefined ? String(a.value) : a.description || '').join(' ');
      this.emit('console', {type: params.type, text});
    } else if (method === 'Runtime.exceptionThrown') {
      const details = params.exceptionDetails;
      this.emit('pageerror', details.exception ? details.exception.description : details.text);
    } else if (method === 'Network.loadingFailed' && !params.canceled) {
      this.emit('requestfailed', params.requestId);
    } else if (method === 'Page.javascriptDialogOpening') {
      this.emit('dialog', {type: params.type, dismiss: () => this.send('Page.handleJavaScriptDialog', {accept: false})});
    } else if (method === 'Page.loadEventFired') {
      this.emit('load');
    }
  }

  setViewport({width, height, deviceScaleFactor = 1}) {
    return this.send('Emulation.setDeviceMetricsOverride', {width, height, deviceScaleFactor, mobile: false});
  }

  async goto(url) {
    const loaded = new Promise(resolve => this.once('load', resolve));
    const {errorText} = await this.send('Page.navigate', {url});
    if (errorText) throw new Error(`${url}: ${errorText}`);
    await loaded;
  }

  // The value of a function without arguments run in the page (awaited when it is a promise).
  async evaluate(fn) {
    const {result, exceptionDetails} = await this.send('Runtime.evaluate',
      {expression: `(${fn})()`, returnByValue: true, awaitPromise: true});
    if (exceptionDetails) throw new Error(`in the page: ${exceptionDetails.exception.description}`);
    return result.value;
  }

  async waitForFunction(fn, {timeout = 30000} = {}) {
    const deadline = Date.now() + timeout;
    while (!(await this.evaluate(fn))) {
      if (Date.now() > deadline) throw new Error(`waited ${timeout} ms for ${fn}`);
      await new Promise(resolve => setTimeout(resolve, 20));
    }
  }

  title() { return this.evaluate(() => document.title); }

  key(type, name) {
    const k = KEYS[name];
    if (!k) throw new Error(`no key ${name}`);
    if (k.modifier && type === 'keyDown') this.modifiers |= k.modifier;
    const params = {type: type === 'keyDown' && k.text ? 'keyDown' : type === 'keyDown' ? 'rawKeyDown' : 'keyUp',
                    key: k.key, code: k.code, windowsVirtualKeyCode: k.vk, modifiers: this.modifiers,
                    text: type === 'keyDown' ? k.text : undefined};
    if (k.modifier && type === 'keyUp') this.modifiers &= ~k.modifier;
    return this.send('Input.dispatchKeyEvent', params);
  }

  // A left click in the middle of the element that selector finds.
  async click(selector) {
    const box = await this.evaluate(`() => {
      const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
      return {x: r.left + r.width / 2, y: r.top + r.height / 2};
    }`);
    const mouse = type => this.send('Input.dispatchMouseEvent', {type, ...box, button: 'left', clickCount: 1});
    await this.send('Input.dispatchMouseEvent', {type: 'mouseMoved', ...box});
    await mouse('mousePressed');
    await mouse('mouseReleased');
  }

  // With runBeforeUnload the page's leave-page handler runs, and may keep the page open.
  close({runBeforeUnload = false} = {}) {
    if (runBeforeUnload) return this.send('Page.close');
    this.browser.pages.delete(this.sessionId);
    return this.browser.send('Target.closeTarget', {targetId: this.targetId});
  }
}

// Debian's Chromium, headless, in a profile of its own, its pages' pixels one to one and its
// timers not slowed down for pages in the background.
async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'drawkit-chromium.'));
  const process = spawn('/usr/bin/chromium', [
    '--headless=new', '--remote-debugging-pipe', '--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage',
    '--force-device-scale-factor=1', '--no-first-run', '--no-default-browser-check', '--disable-extensions',
    '--disable-background-timer-throttling', '--disable-backgrounding-occluded-windows',
    '--disable-renderer-backgrounding', '--mute-audio', `--user-data-dir=${profile}`, 'about:blank',
  ], {stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe']});
  const browser = new Browser(process, profile);
  await browser.send('Browser.getVersion');
  return browser;
}

module.exports = {launch};
