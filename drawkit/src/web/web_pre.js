// The page's start: the program's stdout through the kit's byte hook (so that its CP1251 bytes
// reach the kit as they are), main run with its command line as an asynchronous call, and its
// end, however it comes (main's return, exit(), the kit ending the run), said by the page.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.init(null, function (byte) { Module['_drawkit_page_stdout'](byte); }, null);
});
Module['onExit'] = function (code) { DK.ended(code); };
// An abort (out of memory, a trap, the browser's stack overflowing) ends the program wherever it
// comes from: in main's run, in a turn's return to the program's stack, or in the page's own
// script that the program left half done. The page says so once, in its status line and the
// console, and no longer asks before it is left.
var drawkitStop = function (what) {
  if (DK.endedWith !== undefined || DK.stoppedBy !== undefined) return;
  DK.stoppedBy = String(what);
  DK.listening = false;
  window.removeEventListener('beforeunload', DK.leave);
  DK.status('The program stopped: ' + DK.stoppedBy, true);
  console.error('The program stopped: ' + DK.stoppedBy);
};
Module['onAbort'] = drawkitStop;
window.addEventListener('error', function (e) { drawkitStop(e.error || e.message); });
window.addEventListener('unhandledrejection', function (e) { drawkitStop(e.reason); });
Module['onRuntimeInitialized'] = function () {
  var stopped = function (e) {
    if (e instanceof ExitStatus) return DK.ended(e.status);
    drawkitStop(e);
    throw e;
  };
  // main's command line, as drawkit_add_web_page gave it: the program's name and its arguments.
  var line = Module['drawkitCommandLine'] || ['program'];
  var argv = Module['_malloc'](4 * (line.length + 1));
  line.forEach(function (argument, i) { HEAP32[(argv >> 2) + i] = allocateUTF8(argument); });
  HEAP32[(argv >> 2) + line.length] = 0;
  try {
    DK.runMain(line.length, argv).then(function (code) {
      try { Module['_drawkit_page_exit'](code); } catch (e) { stopped(e); }
    }, stopped);
  } catch (e) {
    stopped(e);
  }
};
