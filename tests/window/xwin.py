"""Real-window test helpers: a private Xvfb, the program under test, and X11 access to its
window (pixels, title, size hints, keys, polite close, the close dialog) through python-xlib."""

import inspect
import os
import select
import signal
import struct
import subprocess
import time
import unittest
import zlib

from Xlib import X, XK, Xatom, display as xdisplay
from Xlib.ext import xtest
from Xlib.protocol import event as xevent

# How much slower than a plain build the program under test runs (a sanitizer's build: the suite
# sets it); the waits for what the program shows stretch by it.
SLOWDOWN = float(os.environ.get("DRAWKIT_TEST_SLOWDOWN", "1"))


class Service:
    """A process of the test's own (self.proc), ended with the context."""

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.proc.terminate()
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()


class Xvfb(Service):
    """An X server of its own on a free display number, ended with the context. It has only the
    built-in core fonts, as an X server on a bare system has."""

    def __init__(self, width=1280, height=1024):
        read_end, write_end = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp", "-noreset", "-fp", "built-ins"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 20
        # Xvfb writes the number and its newline separately: read up to the newline.
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([read_end], [], [], left)[0]:
                self.proc.kill()
                raise RuntimeError("Xvfb did not start")
            chunk = os.read(read_end, 16)
            if not chunk:
                raise RuntimeError("Xvfb ended at start")
            number += chunk
        os.close(read_end)
        self.name = ":" + number.decode().strip()



class WindowManager(Service):
    """openbox on the display, managing windows (frames, placement) until the context ends."""

    def __init__(self, display):
        self.proc = subprocess.Popen(["openbox", "--sm-disable"], env=dict(os.environ, DISPLAY=display),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        screen = Screen(display)
        check = screen.atom("_NET_SUPPORTING_WM_CHECK")

        def managing():
            if self.proc.poll() is not None:
                raise AssertionError("the window manager ended at start")
            return screen.root.get_full_property(check, Xatom.WINDOW)

        wait_for(managing)



class WindowTest(unittest.TestCase):
    """A test case with an X server of its own: self.x, and self.screen connected to it."""

    def setUp(self):
        self.x = Xvfb()
        self.screen = Screen(self.x.name)

    def tearDown(self):
        self.x.__exit__()


class Program:
    """The program under test, with its stdout and stderr in files and the kit's statistics in a
    third; every process it started (the close dialog's included) is ended with the context."""

    def __init__(self, path, display, env=None, tmpdir=None, args=(), stdout=None, clock=time.monotonic, cwd=None):
        self.clock = clock  # seconds on the clock of the statistics' times
        tmpdir = tmpdir or os.environ.get("TMPDIR", "/tmp")
        self.out_path = os.path.join(tmpdir, f"out.{os.getpid()}.{id(self)}")
        self.err_path = self.out_path + ".err"
        self.stats_path = self.out_path + ".stats"
        environment = dict(os.environ, DISPLAY=display, DRAWKIT_STATS=self.stats_path)
        environment.pop("WAYLAND_DISPLAY", None)
        environment.update(env or {})
        with open(self.out_path, "wb") as out, open(self.err_path, "wb") as err:
            self.proc = subprocess.Popen([path, *args], env=environment, stdout=out if stdout is None else stdout,
                                         stderr=err, start_new_session=True, cwd=cwd)

    def stats(self):
        """The kit's latest statistics: {name: first number}, and each "recent_..." as a list;
        empty before the first write."""
        try:
            with open(self.stats_path) as f:
                lines = [line.split() for line in f if line.strip()]
        except OSError:
            return {}
        found = {words[0]: int(words[1]) for words in lines if len(words) == 2}
        found["recent_repaint_ns"] = []
        found.update({w[0]: list(map(int, w[1:])) for w in lines if w[0].startswith("recent_")})
        return found

    def fresh_stats(self, after=None):
        """Statistics written after the time after on self.clock (now by default)."""
        after = self.clock() if after is None else after
        return wait_for(lambda: (lambda s: s if s.get("written_ns", 0) > after * 1e9 else None)(self.stats()))

    def output(self):
        with open(self.out_path, "rb") as f:
            return f.read()

    def errors(self):
        with open(self.err_path, "rb") as f:
            return f.read()

    def wait(self, timeout):
        return self.proc.wait(timeout)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        try:
            os.killpg(self.proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.proc.wait()
        for p in (self.out_path, self.err_path, self.stats_path, self.stats_path + ".new"):
            if os.path.exists(p):
                os.unlink(p)


class Screen:
    """One connection to the test's X server."""

    def __init__(self, name):
        self.d = xdisplay.Display(name)
        self.root = self.d.screen().root
        self.atom = self.d.intern_atom

    def windows(self):
        stack, found = [self.root], []
        while stack:
            w = stack.pop()
            try:
                children = w.query_tree().children
            except Exception:
                continue
            found.extend(children)
            stack.extend(children)
        return found

    def window_of(self, pid, timeout=60):
        """The mapped top-level window whose _NET_WM_PID is pid, as soon as the process shows it;
        fails at once when the process ends first."""
        net_wm_pid = self.atom("_NET_WM_PID")
        timeout *= SLOWDOWN
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if not running(pid):
                raise AssertionError(f"process {pid} ended before it showed a window")
            for w in self.windows():
                try:
                    prop = w.get_full_property(net_wm_pid, Xatom.CARDINAL)
                    if prop and prop.value[0] == pid and w.get_attributes().map_state == X.IsViewable:
                        return w
                except Exception:
                    pass
            time.sleep(0.02)
        raise AssertionError(f"no window of process {pid} in {timeout:g} s")

    def dialog_for(self, window, timeout=60):
        """The mapped window that is transient for window: the close dialog."""
        timeout *= SLOWDOWN
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for w in self.windows():
                try:
                    t = w.get_wm_transient_for()
                    if t is not None and t.id == window.id and w.get_attributes().map_state == X.IsViewable:
                        return w
                except Exception:
                    pass
            time.sleep(0.02)
        raise AssertionError(f"no dialog for window {window.id:#x} in {timeout:g} s")

    def title(self, window):
        prop = window.get_full_property(self.atom("_NET_WM_NAME"), self.atom("UTF8_STRING"))
        return prop.value.decode() if prop else window.get_wm_name()

    def frame(self, window):
        """(left, right, top, bottom): the frame the window manager put round the window."""
        prop = window.get_full_property(self.atom("_NET_FRAME_EXTENTS"), Xatom.CARDINAL)
        return tuple(prop.value) if prop else (0, 0, 0, 0)

    def set_resources(self, text):
        """Sets the X resources that programs read when they connect, as xrdb does."""
        self.root.change_property(self.atom("RESOURCE_MANAGER"), Xatom.STRING, 8, text.encode())
        self.d.sync()

    def geometry(self, window):
        """(x, y, width, height) of the window's client area on the screen."""
        g = window.get_geometry()
        pos = window.translate_coords(self.root, 0, 0)
        return -pos.x, -pos.y, g.width, g.height

    def grab(self, window):
        """The window's pixels as an Image."""
        g = window.get_geometry()
        raw = window.get_image(0, 0, g.width, g.height, X.ZPixmap, 0xFFFFFFFF).data
        return Image(g.width, g.height, raw)

    def focus(self, window):
        window.set_input_focus(X.RevertToParent, X.CurrentTime)
        self.d.sync()

    def key(self, name, down):
        """Presses or releases a key by its keysym name, through XTEST."""
        code = self.d.keysym_to_keycode(XK.string_to_keysym(name))
        xtest.fake_input(self.d, X.KeyPress if down else X.KeyRelease, code)
        self.d.sync()

    def tap(self, name):
        self.key(name, True)
        self.key(name, False)

    def keycode(self, name):
        """The keycode that gives the keysym name unshifted in the server's keyboard mapping. (A
        keysym can also sit on the shifted level of a key no program knows, as Super_L does.)"""
        keysym = XK.string_to_keysym(name)
        info = self.d.display.info
        for code in range(info.min_keycode, info.max_keycode + 1):
            if self.d.keycode_to_keysym(code, 0) == keysym:
                return code
        raise AssertionError(f"no key gives {name}")

    def key_code(self, code, down):
        """Presses or releases a key by its keycode, through XTEST."""
        xtest.fake_input(self.d, X.KeyPress if down else X.KeyRelease, code)
        self.d.sync()

    def click(self, window, x, y, button=1):
        """Moves the pointer to (x, y) in window and clicks button there, through XTEST."""
        pos = window.translate_coords(self.root, 0, 0)
        xtest.fake_input(self.d, X.MotionNotify, x=x - pos.x, y=y - pos.y)
        xtest.fake_input(self.d, X.ButtonPress, button)
        xtest.fake_input(self.d, X.ButtonRelease, button)
        self.d.sync()

    def move_pointer(self, window, x, y):
        """Moves the pointer to (x, y) in window, through XTEST."""
        pos = window.translate_coords(self.root, 0, 0)
        xtest.fake_input(self.d, X.MotionNotify, x=x - pos.x, y=y - pos.y)
        self.d.sync()

    def button(self, number, down):
        """Presses or lets go mouse button number (1 left, 2 middle, 3 right), through XTEST."""
        xtest.fake_input(self.d, X.ButtonPress if down else X.ButtonRelease, number)
        self.d.sync()

    def text_property(self, window, name):
        """A UTF8_STRING property of window, as text; None when it has none."""
        prop = window.get_full_property(self.atom(name), self.atom("UTF8_STRING"))
        return prop.value.decode() if prop else None

    def close(self, window):
        """Asks the window to close, as a window manager's close button does."""
        protocols, delete = self.atom("WM_PROTOCOLS"), self.atom("WM_DELETE_WINDOW")
        message = xevent.ClientMessage(window=window, client_type=protocols,
                                       data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(message, event_mask=X.NoEventMask)
        self.d.sync()

    def answer(self, window, key):
        """Answers the close dialog of window with key ("Return" or "Escape") once it is drawn."""
        dialog = self.dialog_for(window)
        wait_for(lambda: len(set(self.grab(dialog).raw)) > 2)
        self.focus(dialog)
        self.tap(key)
        return dialog


class Image:
    """Pixels of a 24-bit ZPixmap: 4 bytes each, blue, green, red, unused."""

    def __init__(self, width, height, raw):
        self.width, self.height, self.raw = width, height, raw

    def rgb(self, x, y):
        i = (y * self.width + x) * 4
        return self.raw[i + 2], self.raw[i + 1], self.raw[i]

    def extent(self, colour, top=0):
        """(count, left, top, right, bottom) of the pixels of that colour in rows top and below;
        (0, None, None, None, None) when there are none."""
        xs, ys = [], []
        for y in range(top, self.height):
            for x in range(self.width):
                if self.rgb(x, y) == colour:
                    xs.append(x)
                    ys.append(y)
        return (len(xs), min(xs), min(ys), max(xs), max(ys)) if xs else (0, None, None, None, None)

    def count(self, colour, box=None):
        x0, y0, x1, y1 = box or (0, 0, self.width, self.height)
        return sum(1 for y in range(y0, y1) for x in range(x0, x1) if self.rgb(x, y) == colour)

    def save_png(self, path):
        rows = b"".join(
            b"\0" + bytes(c for x in range(self.width) for c in self.rgb(x, y)) for y in range(self.height))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0))
                    + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def read_png(path):
    """An 8-bit RGB or RGBA PNG file, not interlaced (as the kit writes them), as an Image."""
    import struct
    import zlib
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    at, idat = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and not interlace, (depth, colour, interlace)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    n = 3 if colour == 2 else 4
    raw, stride, rows, previous = zlib.decompress(idat), width * n, [], bytearray(width * n)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        for i in range(stride):
            left = row[i - n] if i >= n else 0
            up, corner = previous[i], previous[i - n] if i >= n else 0
            if kind == 1:
                row[i] = (row[i] + left) & 255
            elif kind == 2:
                row[i] = (row[i] + up) & 255
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                row[i] = (row[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(row)
        previous = row
    pixels = bytearray()
    for row in rows:
        for x in range(width):
            r, g, b = row[x * n:x * n + 3]
            pixels += bytes((b, g, r, 0))
    return Image(width, height, bytes(pixels))


def running(pid):
    """Whether the process runs (a child that ended but was not waited for does not)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def waited_for(condition):
    """What condition checks, for a failure's message: its source line, else its name."""
    try:
        return inspect.getsource(condition).strip()
    except (OSError, TypeError):
        return getattr(condition, "__name__", repr(condition))


def wait_for(condition, timeout=60, step=0.02):
    """Polls condition until it returns something true; returns it, or raises on timeout, saying
    what it waited for. Every wait ends well inside a test's CTest timeout, so that a test fails
    at the step that never came rather than hanging."""
    timeout *= SLOWDOWN
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"not met in {timeout:g} s: {waited_for(condition)}")
        time.sleep(step)
