// The page's side of the web platform (web_page.h): the frame and canvas of the page template
// (page.html), its events queued for the kit, and the waits in which the page runs while the
// program's stack waits: suspended by the browser (JavaScript promise integration) in the page's
// own build, or put aside in memory and rebuilt after (ASYNCIFY) in its build for browsers
// without it.
mergeInto(LibraryManager.library, {
  $DK: {
    events: [],
    // How late the browser's timers fire (ms): a running average, each sample at most 2 ms (a
    // hidden tab's, up to a second late, counts as that), and the margin a wait leaves for it.
    timerLate: 0.25,
    timerFired: function (late) { DK.timerLate += (Math.min(Math.max(late, 0), 2) - DK.timerLate) / 8; },
    timerMargin: function () { return Math.min(DK.timerLate * 1.5 + 0.05, 1); },
    wakeUp: null,  // ends the wait under way
    context: null,
    dialogContext: null,
    ratio: function () { return window.devicePixelRatio || 1; },
    element: function (id) { return document.getElementById(id); },
    // A canvas of width x height device pixels, as large on the page as they are on the screen.
    size: function (canvas, width, height) {
      var r = DK.ratio();
      canvas.width = width;
      canvas.height = height;
      canvas.style.width = width / r + 'px';
      canvas.style.height = height / r + 'px';
    },
    push: function (event) {
      DK.events.push(event);
      if (DK.wakeUp) DK.wakeUp();
    },
    // Event positions in the device pixels of the element's picture.
    at: function (element, e) {
      var box = element.getBoundingClientRect();
      return [Math.floor((e.clientX - box.left) * element.width / box.width),
              Math.floor((e.clientY - box.top) * element.height / box.height)];
    },
    // Stops the browser from acting on keys the program may use (scrolling, Tab's focus, ...);
    // the browser's own shortcuts with Ctrl stay theirs except Ctrl with an arrow.
    // The console's keys as the characters they type.
    typedKeys: {Enter: 13, Backspace: 8, Tab: 9, Escape: 27},
    keyEvent: function (e, down) {
      if (!DK.listening) return;
      DK.startAudio();
      var asked = !DK.element('dialog').hidden;  // before the push, which may run the kit to its answer
      DK.push({type: 1, a: down ? 1 : 0, b: e.repeat ? 1 : 0, c: e.shiftKey ? 1 : 0, code: e.code});
      // The character a key types is its key: one code point, with the layout, Shift and dead
      // keys already applied ("Dead" itself types nothing); with Ctrl or Meta a key types
      // nothing, but AltGr (Ctrl and Alt together) does. A key an input method takes (229 is
      // its code for them) is held as any other but types nothing: the method's text comes
      // through the text target. A key typed here goes no further, or the text target would
      // type it again. The close question's keys are its own: Enter or Escape answering it types
      // nothing once it has gone, as the desktop's dialog window keeps them.
      if (down && !e.isComposing && e.keyCode !== 229 && !asked) {
        var points = Array.from(e.key);
        var typed = points.length === 1 && !e.metaKey && !(e.ctrlKey && !e.altKey) ? points[0].codePointAt(0)
                                                                                    : DK.typedKeys[e.key];
        if (typed) {
          DK.push({type: 11, a: typed});
          e.preventDefault();
        }
      }
      if (e.code.indexOf('Arrow') === 0 || e.code === 'Space' || e.code === 'Tab' || e.code.indexOf('Meta') === 0 ||
          e.code === 'Enter') e.preventDefault();
    },
    // Web Audio: one context, made at the first sound; browsers start it only after a key or a
    // click, so a sound asked for before plays from the first one.
    audio: null,
    source: null,
    gestured: false,  // a key or a click came: the page may start its audio
    startAudio: function () {
      DK.gestured = true;
      if (DK.audio && DK.audio.state === 'suspended') DK.audio.resume();
    },
    // The text target (page.html's #typing) has the focus while the program runs, so that what
    // comes with no key of its own reaches it: an input method's or an emoji picker's text, a
    // phone keyboard's. Kept empty, each text it takes types its code points in order, an emoji
    // as one, as the desktop's text input does; a composition's text types once, at its end.
    // Pasted or dropped text types nothing, as on the desktop.
    textInputs: {insertText: true, insertFromComposition: true, insertReplacementText: true},
    composing: false,
    takeText: function (typeIt) {
      var target = DK.element('typing');
      var text = target.value;
      target.value = '';
      if (!typeIt || !DK.listening) return;
      Array.from(text).forEach(function (c) { DK.push({type: 11, a: c.codePointAt(0)}); });
    },
    focusTyping: function () { DK.element('typing').focus({preventScroll: true}); },
    leave: function (e) {
      e.preventDefault();
      e.returnValue = '';
      return '';
    },
    listening: false,
    listen: function () {
      var canvas = DK.element('canvas');
      var dialog = DK.element('dialog-canvas');
      window.addEventListener('keydown', function (e) { DK.keyEvent(e, true); });
      window.addEventListener('keyup', function (e) { DK.keyEvent(e, false); });
      var typing = DK.element('typing');
      typing.addEventListener('compositionstart', function () { DK.composing = true; });
      typing.addEventListener('compositionend', function () {
        DK.composing = false;
        DK.takeText(true);
      });
      typing.addEventListener('input', function (e) {
        if (!DK.composing && !e.isComposing) DK.takeText(DK.textInputs[e.inputType] === true);
      });
      window.addEventListener('blur', function () { if (DK.listening) DK.push({type: 2}); });
      window.addEventListener('resize', function () { if (DK.listening) DK.push({type: 4}); });
      DK.element('close').addEventListener('click', function () { if (DK.listening) DK.push({type: 3}); });
      // The save button leaves the focus with the program, for an input method's text.
      DK.element('save').addEventListener('click', function () {
        if (!DK.listening) return;
        DK.focusTyping();
        DK.push({type: 9});
      });
      canvas.addEventListener('mousemove', function (e) {
        var p = DK.at(canvas, e);
        if (DK.listening) DK.push({type: 5, a: p[0], b: p[1], c: 1});
      });
      canvas.addEventListener('mouseleave', function (e) {
        var p = DK.at(canvas, e);
        if (DK.listening) DK.push({type: 5, a: p[0], b: p[1], c: 0});
      });
      canvas.addEventListener('mousedown', function (e) {
        DK.startAudio();
        if (DK.listening) {
          DK.push({type: 6, a: e.button, b: 1});
          DK.focusTyping();
        }
        e.preventDefault();
      });
      window.addEventListener('mouseup', function (e) { if (DK.listening) DK.push({type: 6, a: e.button, b: 0}); });
      canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
      // The wheel in steps, positive away from the user: a line is a third of a step (three to a
      // notch, as browsers scroll), a page a step, and pixels a hundredth (Chromium's notch).
      canvas.addEventListener('wheel', function (e) {
        var per = [100, 3, 1][e.deltaMode] || 100;
        if (DK.listening && e.deltaY) DK.push({type: 12, a: Math.round(-e.deltaY / per * 1000)});
        e.preventDefault();
      }, {passive: false});
      [['mousedown', 0], ['mousemove', 1], ['mouseup', 2]].forEach(function (kind) {
        dialog.addEventListener(kind[0], function (e) {
          var p = DK.at(dialog, e);
          if (DK.listening) DK.push({type: 7, a: kind[1], b: p[0], c: p[1]});
        });
      });
      DK.element('dialog-close').addEventListener('click', function () { if (DK.listening) DK.push({type: 8}); });
    },
    status: function (text, failed) {
      var status = DK.element('status');
      status.textContent = text;
      status.className = failed ? 'failed' : '';
    },
    // The program ended: the page says so, with the exit code, once.
    ended: function (code) {
      if (DK.endedWith !== undefined) return;
      DK.endedWith = code;
      DK.listening = false;
      window.removeEventListener('beforeunload', DK.leave);
      DK.element('dialog').hidden = true;
      var text = 'The program ended with exit code ' + code + '.';
      DK.status(text + (DK.failure ? ' ' + DK.failure : '') + ' ', code !== 0);
      console.log(text);
      // The program cannot run twice in one page: starting again loads the page afresh.
      var again = document.createElement('button');
      again.type = 'button';
      again.textContent = 'Start again';
      again.addEventListener('click', function () { location.reload(); });
      DK.element('status').appendChild(again);
      again.focus({preventScroll: true});
      document.body.dataset.exitCode = String(code);
    },
    // A wait of milliseconds > 0, wakeUp() called at its end, not later, as far as the browser's
    // timers let it: a timer's delay is whole milliseconds and it fires late (a fifth of a
    // millisecond, more under load), so the wait asks for less by the lateness it has seen, and
    // spins what is left at the end of its task (a millisecond or so). The browser's tasks due
    // meanwhile run at the next turn. An event ends it at once (push).
    wait: function (milliseconds, wakeUp) {
      var asked = performance.now(), until = asked + milliseconds;
      var done = false, timer = null;
      var end = function () {
        if (done) return;
        done = true;
        DK.wakeUp = null;
        if (timer !== null) clearTimeout(timer);
        wakeUp();
      };
      var endAtItsEnd = function () {
        if (done) return;  // an event ended it
        while (performance.now() < until) {}
        end();
      };
      DK.wakeUp = end;
      var delay = Math.floor(milliseconds - DK.timerMargin());
      if (DK.events.length || delay < 1) {
        // A task of its own, so that the browser runs its events and paints first, without
        // the clamping of nested timeouts.
        var channel = new MessageChannel();
        channel.port1.onmessage = DK.events.length ? end : endAtItsEnd;
        channel.port2.postMessage(0);
      } else {
        timer = setTimeout(function () {
          timer = null;
          DK.timerFired(performance.now() - asked - delay);
          endAtItsEnd();
        }, delay);
      }
    },
    // main(argc, argv) run so that it may wait: a promise of its exit code.
    runMain: function (argc, argv) {
#if ASYNCIFY
      return Module['ccall']('main', 'number', ['number', 'number'], [argc, argv], {async: true});
#else
      return WebAssembly.promising(Module['_main'])(argc, argv);
#endif
    },
  },

  // The one import that waits (web_page.h): a suspending import, or ASYNCIFY's.
  drawkit_page_wait__deps: ['$DK'],
#if ASYNCIFY
  drawkit_page_wait: function (milliseconds) {
    return Asyncify.handleSleep(function (wakeUp) { DK.wait(milliseconds, wakeUp); });
  },
#else
  drawkit_page_wait: 'new WebAssembly.Suspending(function (milliseconds) { return new Promise(function (wakeUp) { DK.wait(milliseconds, wakeUp); }); })',
#endif

  drawkit_page_next__deps: ['$DK'],
  drawkit_page_next: function (out) {
    var e = DK.events.shift();
    HEAP32[out >> 2] = e ? e.type : 0;
    if (!e) return;
    HEAP32[(out >> 2) + 1] = e.a || 0;
    HEAP32[(out >> 2) + 2] = e.b || 0;
    HEAP32[(out >> 2) + 3] = e.c || 0;
    stringToUTF8(e.code || '', out + 16, 32);
  },

  drawkit_page_path: function (buffer, size) {
    var path = location.pathname;
    try { path = decodeURIComponent(path); } catch (e) {}
    stringToUTF8(path, buffer, size);
  },

  drawkit_page_start__deps: ['$DK'],
  drawkit_page_start: function (title) {
    var canvas = DK.element('canvas');
    if (!canvas) return 0;
    var text = UTF8ToString(title);
    document.title = text;
    DK.element('title').textContent = text;
    DK.element('dialog-title').textContent = text;
    // The program's line under the frame (drawkit_add_web_page's HINT).
    DK.element('hint').textContent = Module['drawkitHint'] || '';
    DK.context = canvas.getContext('2d');
    if (!DK.listened) {
      DK.listen();
      DK.listened = true;
    }
    DK.listening = true;
    window.addEventListener('beforeunload', DK.leave);
    return 1;
  },

  drawkit_page_stop__deps: ['$DK'],
  drawkit_page_stop: function () {
    DK.listening = false;
    window.removeEventListener('beforeunload', DK.leave);
  },

  drawkit_page_screen__deps: ['$DK'],
  drawkit_page_screen: function (usableWidth, usableHeight, frame, ratio) {
    var r = DK.ratio();
    var win = DK.element('window');
    var canvas = DK.element('canvas');
    var outer = win.getBoundingClientRect(), inner = canvas.getBoundingClientRect();
    // The page's padding round the frame, and the hint and status lines below it, count as frame.
    var pad = parseFloat(getComputedStyle(document.body).paddingLeft) || 0;
    var below = 0;
    ['hint', 'status'].forEach(function (id) {
      var line = DK.element(id);
      if (line.offsetHeight) below += line.offsetHeight + (parseFloat(getComputedStyle(line).marginTop) || 0);
    });
    HEAP32[usableWidth >> 2] = Math.floor(document.documentElement.clientWidth * r);
    HEAP32[usableHeight >> 2] = Math.floor(document.documentElement.clientHeight * r);
    HEAP32[frame >> 2] = Math.ceil((inner.left - outer.left + pad) * r);
    HEAP32[(frame >> 2) + 1] = Math.ceil((inner.top - outer.top + pad) * r);
    HEAP32[(frame >> 2) + 2] = Math.ceil((outer.right - inner.right + pad) * r);
    HEAP32[(frame >> 2) + 3] = Math.ceil((outer.bottom - inner.bottom + pad + below) * r);
    HEAP32[ratio >> 2] = Math.round(r * 1000);
  },

  drawkit_page_resize__deps: ['$DK'],
  drawkit_page_resize: function (width, height) {
    DK.size(DK.element('canvas'), width, height);
  },

  drawkit_page_show__deps: ['$DK'],
  drawkit_page_show: function () {
    window.focus();
    DK.focusTyping();
  },

  drawkit_page_present__deps: ['$DK'],
  drawkit_page_present: function (rgba, width, first, last) {
    var bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, (last - first) * width * 4);
    DK.context.putImageData(new ImageData(bytes, width, last - first), 0, first);
  },

  drawkit_page_download__deps: ['$FS'],
  drawkit_page_download: function (path) {
    var name = UTF8ToString(path);
    var url = URL.createObjectURL(new Blob([FS.readFile(name)], {type: 'image/png'}));
    FS.unlink(name);
    var link = document.createElement('a');
    link.href = url;
    link.download = name.split('/').pop();
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
  },

  // The words go in as text: the title labels the dialog, the message describes it, and each
  // label is a button of the page's over its picture, which a screen reader can press. The
  // pointer goes through them to the picture, as it does to the kit's dialog elsewhere.
  drawkit_page_dialog_show__deps: ['$DK'],
  drawkit_page_dialog_show: function (title, message, buttons, boxes, count, width, height) {
    var canvas = DK.element('dialog-canvas');
    DK.size(canvas, width, height);
    DK.element('dialog-title').textContent = UTF8ToString(title);
    DK.element('dialog-message').textContent = UTF8ToString(message);
    var row = DK.element('dialog-buttons'), r = DK.ratio();
    row.textContent = '';
    for (var i = 0; i < count; ++i) {
      var button = document.createElement('button'), box = (boxes >> 2) + 4 * i;
      button.type = 'button';
      button.textContent = UTF8ToString(HEAP32[(buttons >> 2) + i]);
      button.style.left = HEAP32[box] / r + 'px';
      button.style.top = HEAP32[box + 1] / r + 'px';
      button.style.width = HEAP32[box + 2] / r + 'px';
      button.style.height = HEAP32[box + 3] / r + 'px';
      button.addEventListener('click', function (index) {
        if (DK.listening && !DK.element('dialog').hidden) DK.push({type: 10, a: index});
      }.bind(null, i));
      row.appendChild(button);
    }
    DK.element('dialog').hidden = false;
    DK.dialogContext = canvas.getContext('2d');
  },

  drawkit_page_dialog_focus__deps: ['$DK'],
  drawkit_page_dialog_focus: function (button) {
    var target = DK.element('dialog-buttons').children[button];
    if (target) target.focus({preventScroll: true});
  },

  drawkit_page_dialog_paint__deps: ['$DK'],
  drawkit_page_dialog_paint: function (rgba, width, height) {
    var bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    DK.dialogContext.putImageData(new ImageData(bytes, width, height), 0, 0);
  },

  drawkit_page_dialog_hide__deps: ['$DK'],
  drawkit_page_dialog_hide: function () {
    DK.element('dialog').hidden = true;
    DK.focusTyping();
  },

  drawkit_page_failure__deps: ['$DK'],
  drawkit_page_failure: function (title, text) {
    DK.failure = UTF8ToString(text);
    DK.status(DK.failure, true);
    console.error(UTF8ToString(title) + ': ' + DK.failure);
  },

  drawkit_page_log: function (text) { console.log(UTF8ToString(text)); },

  drawkit_page_sound__deps: ['$DK'],
  drawkit_page_sound: function (samples, size, rate, channels, bits) {
    if (DK.source) {
      DK.source.stop();
      DK.source = null;
    }
    if (!samples) return 1;
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    try {
      if (!DK.audio) DK.audio = new Context();
      if (DK.gestured && DK.audio.state === 'suspended') DK.audio.resume();
      var bytes = bits / 8, frames = Math.floor(size / (bytes * channels));
      if (frames < 1) return 1;
      var buffer = DK.audio.createBuffer(channels, frames, rate);
      for (var c = 0; c < channels; ++c) {
        var out = buffer.getChannelData(c);
        for (var i = 0; i < frames; ++i) {
          var at = samples + (i * channels + c) * bytes;
          out[i] = bits === 8 ? (HEAPU8[at] - 128) / 128 : ((HEAPU8[at] | HEAPU8[at + 1] << 8) << 16 >> 16) / 32768;
        }
      }
      var source = DK.audio.createBufferSource();
      source.buffer = buffer;
      source.connect(DK.audio.destination);
      source.start();
      DK.source = source;
      return 1;
    } catch (e) {
      return 0;
    }
  },

  // A line not ended waits a second for the rest of it, so that a line written in pieces is one
  // entry in the console; the program's exit logs it at once.
  drawkit_page_log_soon__deps: ['$DK'],
  drawkit_page_log_soon: function () {
    setTimeout(function () {
      if (!ABORT && DK.endedWith === undefined) Module['_drawkit_page_stdout_log']();
    }, 1000);
  },
});
