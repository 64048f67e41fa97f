"""The window on screens of every size: it fits small screens, doubles on dense ones, and shows
at the size the user sets; the picture in it is the canvas at that size."""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import xwin  # noqa: E402

KITDEMO = os.environ.get("KITDEMO", "")
GREEN, DARK_RED, BLACK = (0, 128, 0), (128, 0, 0), (0, 0, 0)


def expected_red(f, x, y):
    """The red of window pixel (x, y) for kitdemo's picture at factor f: its share of the box's
    dark red inside (101, 301) to (399, 599), averaged over the canvas area it covers."""
    def overlap(a, b, lo, hi):
        return max(0.0, min(b, hi) - max(a, lo))
    x0, x1, y0, y1 = x / f, (x + 1) / f, y / f, (y + 1) / f
    share = overlap(x0, x1, 101, 399) * overlap(y0, y1, 301, 599) / ((x1 - x0) * (y1 - y0))
    return 128 * share


class Screens(xwin.WindowTest):
    def show(self, width, height, canvas, env=None, manager=False, resources=None):
        """kitdemo's picture on a screen of its own: (program, window, screen)."""
        self.x.__exit__()
        self.x = xwin.Xvfb(width, height)
        self.screen = xwin.Screen(self.x.name)
        if manager:
            self.wm = xwin.WindowManager(self.x.name)
            self.addCleanup(self.wm.__exit__)
        if resources:
            self.screen.set_resources(resources)
        p = xwin.Program(KITDEMO, self.x.name, env=env, args=[str(canvas[0]), str(canvas[1]), "picture"])
        self.addCleanup(p.__exit__)
        w = self.screen.window_of(p.proc.pid)
        xwin.wait_for(lambda: p.stats().get("repaints", 0) > 0)
        return p, w

    def test_small_screens_fit_and_show_thin_lines(self):
        for width, height, manager in ((1366, 768, True), (1280, 720, False)):
            with self.subTest(screen=f"{width}x{height}", manager=manager):
                p, w = self.show(width, height, (1000, 1000), manager=manager)
                s = self.screen
                x, y, cw, ch = s.geometry(w)
                left, right, top, bottom = s.frame(w)
                if manager:
                    self.assertGreater(top, 0, "the window manager framed the window")
                self.assertEqual(cw, ch, "the canvas keeps its shape")
                self.assertLess(cw, 1000)
                self.assertTrue(x - left >= 0 and y - top >= 0 and x + cw + right <= width and y + ch + bottom <= height,
                                f"framed window at {x - left},{y - top} {cw + left + right}x{ch + top + bottom} fits")
                f = cw / 1000
                image = xwin.wait_for(lambda: (lambda i: i if i.rgb(int(250 * f), int(450 * f)) == DARK_RED else None)(s.grab(w)))
                # The box: its inside in dark red, its edges averaged with the black around it.
                for wx in range(int(95 * f), int(110 * f)):
                    for wy in range(int(420 * f), int(430 * f)):
                        red, green, blue = image.rgb(wx, wy)
                        self.assertLessEqual(abs(red - expected_red(f, wx, wy)), 3, (wx, wy))
                        self.assertEqual(blue, 0)
                # The 1-pixel lines show in every window row and column they cross, away from
                # the console's first row.
                column, row = range(int(500 * f) - 1, int(500 * f) + 2), range(int(750 * f) - 1, int(750 * f) + 2)
                for wy in range(int(60 * f), ch, 7):
                    if wy not in row:
                        self.assertGreater(max(image.rgb(c, wy)[1] for c in column), 40, f"line down, row {wy}")
                for wx in range(0, cw, 7):
                    if wx not in column:
                        self.assertGreater(max(image.rgb(wx, r)[1] for r in row), 40, f"line across, column {wx}")
                self.assertEqual(image.rgb(int(700 * f), int(200 * f)), BLACK)

    def test_dense_screen_shows_every_pixel_twice(self):
        p, w = self.show(2000, 1500, (800, 600), resources="Xft.dpi:\t192\n")
        s = self.screen
        self.assertEqual(s.geometry(w)[2:], (1600, 1200))
        image = xwin.wait_for(lambda: (lambda i: i if i.rgb(500, 700) == DARK_RED else None)(s.grab(w)))
        # Canvas row 500 at twice the size exactly: the box's outline (columns 100 and 399), its
        # inside, and the line down column 400; then row 200, above the box: the line alone.
        for wx in range(190, 820):
            expected = GREEN if wx in (200, 201, 798, 799, 800, 801) else DARK_RED if 200 < wx < 800 else BLACK
            self.assertEqual(image.rgb(wx, 1000), expected, wx)
            self.assertEqual(image.rgb(wx, 1001), expected, wx)
            self.assertEqual(image.rgb(wx, 400), GREEN if wx in (800, 801) else BLACK, wx)

    def test_the_user_sets_the_scale(self):
        cases = [("1", (800, 600), ""), ("0.5", (400, 300), ""), ("big", None, "DRAWKIT_SCALE=big is not a factor")]
        for value, size, warning in cases:
            with self.subTest(DRAWKIT_SCALE=value):
                # A screen smaller than the window: without the setting it would shrink to fit.
                p, w = self.show(640, 480, (800, 600), env={"DRAWKIT_SCALE": value})
                cw, ch = self.screen.geometry(w)[2:]
                self.assertEqual((cw, ch), size or (640, 480))
                self.assertIn(warning, p.errors().decode())


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[1:], verbosity=2)
