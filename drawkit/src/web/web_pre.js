// The page's start: the program's stdout through the kit's byte hook (so that its CP1251 bytes
// reach the kit as they are), main run as an asynchronous call, and its end, however it comes
// (main's return, exit(), the kit ending the run), said by the page.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.init(null, function (byte) { Module['_drawkit_page_stdout'](byte); }, null);
});
Module['onExit'] = function (code) { DK.ended(code); };
// An abort (out of memory, a trap) ends the program wherever it comes from: the page says so.
Module['onAbort'] = function (what) { DK.status('The program stopped: ' + what, true); };
Module['onRuntimeInitialized'] = function () {
  var stopped = function (e) {
    if (e instanceof ExitStatus) return DK.ended(e.status);
    DK.status('The program stopped: ' + e, true);
    throw e;
  };
  try {
    Module['ccall']('main', 'number', [], [], {async: true}).then(function (code) {
      try { Module['_drawkit_page_exit'](code); } catch (e) { stopped(e); }
    }, stopped);
  } catch (e) {
    stopped(e);
  }
};
