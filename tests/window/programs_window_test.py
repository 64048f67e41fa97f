"""driftpad and quadbounce in a real X window under a private Xvfb, driven through XTEST."""

import os
import statistics
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import xwin  # noqa: E402
from Xlib import X  # noqa: E402

DRIFTPAD = os.environ.get("DRIFTPAD", "")
QUADBOUNCE = os.environ.get("QUADBOUNCE", "")
GREEN = (0, 128, 0)
DARK_RED = (128, 0, 0)
BLACK = (0, 0, 0)
GREY = (192, 192, 192)
LEVEL_UP = "\nПовышение уровня! ".encode("cp1251")
WALLS = ("Коснись разных стенок по очереди максимальное число раз!\nУ тебя есть 60 секунд! \n"
         "(Двигаться можно только по оси X!) ").encode("cp1251")


def green_box(image):
    """(count, left, top, right, bottom) of the green pixels."""
    return image.extent(GREEN)


class ProgramWindows(xwin.WindowTest):
    def test_driftpad_runs_while_ctrl_is_held(self):
        with xwin.Program(DRIFTPAD, self.x.name) as p:
            s = self.screen
            w = s.window_of(p.proc.pid)
            s.focus(w)
            s.key("Control_L", True)
            early = xwin.wait_for(lambda: green_box(s.grab(w))[0] > 1000 and green_box(s.grab(w)))
            time.sleep(0.5)
            late = green_box(s.grab(w))
            # The trail starts at (333, 333) and grows down and right.
            self.assertEqual((early[1], early[2]), (333, 333))
            self.assertEqual((late[1], late[2]), (333, 333))
            self.assertGreater(late[3], early[3])
            self.assertGreater(late[4], early[4])
            self.assertGreater(late[0], early[0])
            # The practice text is in the overlay's first row.
            self.assertGreater(s.grab(w).count(GREY, (0, 0, 1000, 40)), 200)
            self.assertTrue(p.output().startswith("Тренируйся, чайник! ".encode("cp1251")))

            s.key("Control_L", False)
            time.sleep(0.2)
            before = s.grab(w).raw
            time.sleep(0.4)
            self.assertEqual(s.grab(w).raw, before, "nothing moves without Ctrl")

    def test_driftpad_windows_keys_grow_and_shrink_the_ellipse(self):
        # The Windows key goes down before Ctrl and up after it, so that it steers the size in
        # every frame: frame k (from 0) draws the box from (333 + k, 333 + k), 400 x 200 times
        # its scale, which starts at 1 and changes by 0.01 after each frame; up with the left key,
        # down with the right one. The keys go in by keycode: a keysym can also name a key that
        # gives it only shifted, which no program knows.
        s = self.screen
        for key, step in (("Super_L", 0.01), ("Super_R", -0.01)):
            with self.subTest(key=key):
                with xwin.Program(DRIFTPAD, self.x.name) as p:
                    w = s.window_of(p.proc.pid)
                    s.focus(w)
                    code = s.keycode(key)
                    s.key_code(code, True)
                    s.key("Control_L", True)
                    time.sleep(0.15)
                    s.key("Control_L", False)
                    released = time.monotonic()
                    time.sleep(0.05)
                    s.key_code(code, False)
                    frames = p.fresh_stats(released + 0.1)["sleeps"]
                    self.assertEqual(p.fresh_stats()["sleeps"], frames, "frames stopped with Ctrl")
                    self.assertTrue(3 <= frames <= 50, f"{frames} frames")  # enough to tell, all on the canvas
                    right = bottom = 0
                    scale = 1.0
                    for k in range(frames):
                        right = max(right, int(333.0 + k + 400 * scale) - 1)
                        bottom = max(bottom, int(333.0 + k + 200 * scale) - 1)
                        scale += step
                    self.assertEqual(green_box(s.grab(w))[1:], (333, 333, right, bottom), f"after {frames} frames")

    def test_driftpad_walls_are_dark_red(self):
        # Two Shift taps with Ctrl held raise the level twice: the walls, columns 40..49 and
        # 950..959 the whole height, dark red inside a green outline.
        s = self.screen
        with xwin.Program(DRIFTPAD, self.x.name) as p:
            w = s.window_of(p.proc.pid)
            s.focus(w)
            s.key("Control_L", True)
            s.tap("Shift_L")
            xwin.wait_for(lambda: LEVEL_UP in p.output())
            s.tap("Shift_L")
            xwin.wait_for(lambda: WALLS in p.output())
            # The walls are drawn after the text, one after the other, and shown by the next pause
            # (or the first one alone, by a repaint between the two).
            image = xwin.wait_for(
                lambda: (lambda i: i if i.rgb(45, 700) != BLACK and i.rgb(955, 700) != BLACK else None)(s.grab(w)))
            s.key("Control_L", False)
            self.assertEqual(p.output().count(LEVEL_UP), 2)
            for y in (400, 700, 990):  # below the console's text
                for x, colour in ((39, BLACK), (40, GREEN), (41, DARK_RED), (45, DARK_RED), (48, DARK_RED),
                                  (49, GREEN), (50, BLACK), (949, BLACK), (950, GREEN), (955, DARK_RED),
                                  (959, GREEN), (960, BLACK)):
                    self.assertEqual(image.rgb(x, y), colour, (x, y))

    def test_quadbounce_trail_cursor_and_close(self):
        with xwin.Program(QUADBOUNCE, self.x.name) as p:
            s = self.screen
            w = s.window_of(p.proc.pid)
            first = xwin.wait_for(lambda: green_box(s.grab(w))[0])
            time.sleep(0.5)
            self.assertGreater(green_box(s.grab(w))[0], first, "the trail grows")
            # The cursor mark blinks in the first cell, over the picture: it shows for the first
            # 125 ms of every 250 ms.
            samples = []
            end = time.monotonic() + 2.3
            while time.monotonic() < end:
                cell = xwin.Image(12, 24, w.get_image(0, 0, 12, 24, X.ZPixmap, 0xFFFFFFFF).data)
                samples.append((time.monotonic(), cell.count(GREY) > 0))
            shows = [t for (_, was), (t, on) in zip(samples, samples[1:]) if on and not was]
            hides = [t for (_, was), (t, on) in zip(samples, samples[1:]) if was and not on]
            self.assertGreaterEqual(len(shows), 7, f"shown {len(shows)} times in 2.3 s")
            period = statistics.median(b - a for a, b in zip(shows, shows[1:])) * 1000
            self.assertTrue(235 <= period <= 265, f"shown every {period:.0f} ms")
            shown = statistics.median(next(h for h in hides if h > t) - t for t in shows if hides[-1] > t) * 1000
            self.assertTrue(110 <= shown <= 140, f"shown for {shown:.0f} ms")
            s.close(w)
            s.answer(w, "Return")
            self.assertEqual(p.wait(10), 0)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[1:], verbosity=2)
