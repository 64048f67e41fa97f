"""driftpad.exe and quadbounce.exe, cross-built for Windows, in real windows under Wine: each test
has its own Xvfb with openbox, and the programs run in one Wine prefix kept in the Windows build
folder. DRAWKIT_WINDOWS_BUILD names that folder."""

import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "window"))
import xwin  # noqa: E402

BUILD = os.path.abspath(os.environ.get("DRAWKIT_WINDOWS_BUILD", "build-windows"))
PREFIX = os.path.join(BUILD, "wine-prefix")
DRIFTPAD = os.path.join(BUILD, "driftpad", "driftpad.exe")
QUADBOUNCE = os.path.join(BUILD, "quadbounce", "quadbounce.exe")
GREEN = (0, 128, 0)
GREY = (192, 192, 192)
QUESTION = "Функция main() не завершена. Программа все еще работает. Прервать?    "


def wine_env(display=None):
    env = dict(os.environ, WINEPREFIX=PREFIX, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
    if display:
        env["DISPLAY"] = display
    return env


def windows_path(path):
    """The path as a Windows program sees it: the host's root is drive Z:."""
    return "Z:" + path.replace("/", "\\")


def prepare_prefix():
    """Makes the prefix once (5-10 s); later starts take well under a second."""
    if not os.path.exists(os.path.join(PREFIX, "system.reg")):
        subprocess.run(["wineboot", "-i"], env=wine_env(), check=True, timeout=300,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    stop_wine()


def stop_wine():
    """Ends every process of this prefix (and only of this one)."""
    subprocess.run(["wineserver", "-k"], env=wine_env(), timeout=60,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def green_box(image):
    """(count, left, top, right, bottom) of the green pixels."""
    xs, ys = [], []
    for y in range(image.height):
        for x in range(image.width):
            if image.rgb(x, y) == GREEN:
                xs.append(x)
                ys.append(y)
    return (len(xs), min(xs), min(ys), max(xs), max(ys)) if xs else (0, None, None, None, None)


class WineWindows(xwin.WindowTest):
    @classmethod
    def setUpClass(cls):
        prepare_prefix()

    def setUp(self):
        super().setUp()
        self.wm = xwin.WindowManager(self.x.name)

    def tearDown(self):
        stop_wine()
        self.wm.__exit__()
        super().tearDown()

    def start(self, exe):
        program = xwin.Program("wine", self.x.name, env=wine_env(self.x.name), args=(exe,))
        self.addCleanup(program.__exit__)
        return program

    def dialog(self, window, shown=True, timeout=30):
        """The message box owned by window once it is drawn (shown), or None once none is mapped."""
        s = self.screen

        def find():
            for w in s.windows():
                try:
                    t = w.get_wm_transient_for()
                    if t is not None and t.id == window.id and w.get_attributes().map_state == xwin.X.IsViewable:
                        return w
                except Exception:
                    pass
            return None

        if not shown:
            return xwin.wait_for(lambda: find() is None, timeout)
        box = xwin.wait_for(find, timeout)
        xwin.wait_for(lambda: len(set(s.grab(box).raw)) > 2, timeout)
        return box

    def test_window_size_title_and_fixed_size(self):
        for exe, size in ((QUADBOUNCE, (800, 600)), (DRIFTPAD, (1000, 1000))):
            with self.subTest(exe=os.path.basename(exe)):
                p = self.start(exe)
                s = self.screen
                w = s.window_of(p.proc.pid)
                self.assertEqual(s.geometry(w)[2:], size)
                self.assertEqual(s.title(w), windows_path(exe))
                hints = w.get_wm_normal_hints()
                self.assertEqual((hints.min_width, hints.min_height), size)
                self.assertEqual((hints.max_width, hints.max_height), size)
                # Centred on the 1280 x 1024 screen, framed: the client area's middle is the
                # screen's, give or take the frame.
                x, y, width, height = s.geometry(w)
                self.assertLessEqual(abs(x + width / 2 - 640), 10)
                self.assertLessEqual(abs(y + height / 2 - 512), 30)
                p.__exit__()
                stop_wine()

    def test_quadbounce_draws_a_growing_green_outline_and_a_blinking_cursor(self):
        p = self.start(QUADBOUNCE)
        s = self.screen
        w = s.window_of(p.proc.pid)
        first = xwin.wait_for(lambda: green_box(s.grab(w))[0])
        time.sleep(0.6)
        self.assertGreater(green_box(s.grab(w))[0], first, "the trail grows")
        cell = (0, 0, 12, 24)
        seen = set()
        deadline = time.monotonic() + 3
        while len(seen) < 2 and time.monotonic() < deadline:
            seen.add(s.grab(w).count(GREY, cell) > 0)
            time.sleep(0.02)
        self.assertEqual(seen, {True, False}, "the cursor mark shows and hides")
        # One frame every 50 ms: 20 pauses a second, each about as long as asked.
        before = p.fresh_stats()
        time.sleep(2)
        after = p.fresh_stats()
        rate = (after["sleeps"] - before["sleeps"]) / ((after["written_ns"] - before["written_ns"]) / 1e9)
        self.assertGreater(rate, 17)
        self.assertLess(rate, 21)
        print(f"\nquadbounce under Wine: {rate:.1f} frames/s", file=sys.stderr)

    def test_driftpad_draws_its_trail_from_333_333_while_ctrl_is_held(self):
        p = self.start(DRIFTPAD)
        s = self.screen
        w = s.window_of(p.proc.pid)
        s.focus(w)
        s.key("Control_L", True)
        early = xwin.wait_for(lambda: (lambda b: b[0] > 1000 and b)(green_box(s.grab(w))))
        before = p.fresh_stats()
        time.sleep(1)
        after = p.fresh_stats()
        late = green_box(s.grab(w))
        self.assertEqual((early[1], early[2]), (333, 333))
        self.assertEqual((late[1], late[2]), (333, 333))
        self.assertGreater(late[3], early[3])
        self.assertGreater(late[4], early[4])
        self.assertGreater(late[0], early[0])
        # The practice message, in the console's first row, and on stdout as the exact bytes.
        self.assertGreater(s.grab(w).count(GREY, (0, 0, 1000, 40)), 200)
        self.assertTrue(p.output().startswith("Тренируйся, чайник! ".encode("cp1251")), p.output()[:60])
        self.assertNotIn(b"\r", p.output())
        # 10 ms pauses: close to 100 frames a second.
        rate = (after["sleeps"] - before["sleeps"]) / ((after["written_ns"] - before["written_ns"]) / 1e9)
        print(f"\ndriftpad under Wine: {rate:.1f} frames/s, {after['repaints'] - before['repaints']} repaints/s",
              file=sys.stderr)
        self.assertGreater(rate, 85)

        s.key("Control_L", False)
        time.sleep(0.3)
        still = s.grab(w).raw
        time.sleep(0.4)
        self.assertEqual(s.grab(w).raw, still, "nothing moves without Ctrl")

    def test_close_asks_cancel_goes_on_ok_ends_with_0(self):
        p = self.start(QUADBOUNCE)
        s = self.screen
        w = s.window_of(p.proc.pid)
        xwin.wait_for(lambda: green_box(s.grab(w))[0])
        for round in range(2):
            with self.subTest(round=round):
                s.close(w)
                box = self.dialog(w)
                self.assertEqual(s.title(box), windows_path(QUADBOUNCE))
                # The program waits while the question is open.
                held = p.fresh_stats()["sleeps"]
                time.sleep(0.5)
                self.assertLessEqual(p.fresh_stats()["sleeps"], held + 1)
                s.focus(box)
                s.tap("Escape")
                self.dialog(w, shown=False)
                going = p.fresh_stats()["sleeps"]
                xwin.wait_for(lambda: p.fresh_stats()["sleeps"] > going + 5, 10)
                self.assertIsNone(p.proc.poll())
        s.close(w)
        box = self.dialog(w)
        s.focus(box)
        s.tap("Return")
        self.assertEqual(p.wait(15), 0)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[1:], verbosity=2)
