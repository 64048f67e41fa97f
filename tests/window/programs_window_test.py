"""driftpad and quadbounce in a real X window under a private Xvfb, driven through XTEST."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import xwin  # noqa: E402

DRIFTPAD = os.environ.get("DRIFTPAD", "")
QUADBOUNCE = os.environ.get("QUADBOUNCE", "")
GREEN = (0, 128, 0)
GREY = (192, 192, 192)


def green_box(image):
    """(count, left, top, right, bottom) of the green pixels."""
    xs, ys, n = [], [], 0
    for y in range(0, image.height):
        for x in range(0, image.width):
            if image.rgb(x, y) == GREEN:
                n += 1
                xs.append(x)
                ys.append(y)
    return (n, min(xs), min(ys), max(xs), max(ys)) if n else (0, None, None, None, None)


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

    def test_quadbounce_trail_cursor_and_close(self):
        with xwin.Program(QUADBOUNCE, self.x.name) as p:
            s = self.screen
            w = s.window_of(p.proc.pid)
            first = xwin.wait_for(lambda: green_box(s.grab(w))[0])
            time.sleep(0.5)
            self.assertGreater(green_box(s.grab(w))[0], first, "the trail grows")
            # The cursor mark blinks in the first cell, over the picture.
            cell = (0, 0, 12, 24)
            seen = set()
            deadline = time.monotonic() + 2
            while len(seen) < 2 and time.monotonic() < deadline:
                seen.add(s.grab(w).count(GREY, cell) > 0)
                time.sleep(0.02)
            self.assertEqual(seen, {True, False}, "the mark shows and hides")
            s.close(w)
            s.answer(w, "Return")
            self.assertEqual(p.wait(10), 0)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[1:], verbosity=2)
