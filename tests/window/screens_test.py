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
TEXT, FOCUS_EDGE = (0x1A, 0x1A, 0x1A), (0x00, 0x78, 0xD7)  # the dialog's text and focus frame
DENSE = "Xft.dpi:\t192\n"


def expected_red(f, x, y):
    """The red of window pixel (x, y) for kitdemo's picture at factor f: its share of the box's
    dark red inside (101, 301) to (399, 599), averaged over the canvas area it covers."""
    def overlap(a, b, lo, hi):
        return max(0.0, min(b, hi) - max(a, lo))
    x0, x1, y0, y1 = x / f, (x + 1) / f, y / f, (y + 1) / f
    share = overlap(x0, x1, 101, 399) * overlap(y0, y1, 301, 599) / ((x1 - x0) * (y1 - y0))
    return 128 * share


def ink(image, box):
    """(width, height) of the dark pixels, the text's and its antialiased edges', in box (x0, y0, x1, y1)."""
    x0, y0, x1, y1 = box
    dark = [(x, y) for y in range(y0, y1) for x in range(x0, x1) if max(image.rgb(x, y)) < 0x80]
    if not dark:
        return 0, 0
    xs, ys = [x for x, _ in dark], [y for _, y in dark]
    return max(xs) - min(xs) + 1, max(ys) - min(ys) + 1


class Screens(xwin.WindowTest):
    def show(self, width, height, canvas, env=None, manager=False, resources=None, mode="picture"):
        """kitdemo, by default its picture, on a screen of its own: (program, window)."""
        self.x.__exit__()
        self.x = xwin.Xvfb(width, height)
        self.screen = xwin.Screen(self.x.name)
        if manager:
            self.wm = xwin.WindowManager(self.x.name)
            self.addCleanup(self.wm.__exit__)
        if resources:
            self.screen.set_resources(resources)
        p = xwin.Program(KITDEMO, self.x.name, env=env, args=[str(canvas[0]), str(canvas[1]), mode])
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

    def drawn(self, window):
        """Once the dialog window is drawn: its size, then the width and height of its message's
        ink and of its focused button's label's ink."""
        image = xwin.wait_for(lambda: (lambda i: i if i.count(FOCUS_EDGE) else None)(self.screen.grab(window)))
        self.assertGreater(image.count(TEXT), 0, "the dialog shows its text in its colour")
        _, left, top, right, bottom = image.extent(FOCUS_EDGE)
        message = ink(image, (0, 0, image.width, top))
        label = ink(image, (left, top, right + 1, bottom + 1))
        return (image.width, image.height) + message + label

    def assertTwice(self, dense, plain, what):
        """Each of dense is twice plain, within the few pixels that hinting rounds text to."""
        for big, small in zip(dense, plain):
            self.assertLessEqual(abs(big - 2 * small), max(3, 0.03 * big), f"{what}: {dense} is not twice {plain}")

    def close_dialog(self, resources):
        """The close dialog of kitdemo on a screen of its own, measured as drawn() does; then it is
        answered with Escape and the program goes on."""
        p, w = self.show(2000, 1500, (800, 600), resources=resources, mode="count")
        self.screen.close(w)
        measured = self.drawn(self.screen.dialog_for(w))
        shown = p.output().count(b"frame")
        self.screen.answer(w, "Escape")
        xwin.wait_for(lambda: p.output().count(b"frame") > shown + 3, 10)
        self.assertIsNone(p.proc.poll(), "still running after Escape")
        return measured

    def failure_box(self, resources):
        """The kit's failure box, shown with no window open, on a screen of its own, measured as
        drawn() does; the process ends with 1 when it is answered."""
        self.x.__exit__()
        self.x = xwin.Xvfb(2000, 1500)
        self.screen = xwin.Screen(self.x.name)
        if resources:
            self.screen.set_resources(resources)
        p = xwin.Program(KITDEMO, self.x.name, args=["0", "0"])  # no window of no pixels
        self.addCleanup(p.__exit__)
        box = self.screen.window_of(p.proc.pid)
        measured = self.drawn(box)
        self.screen.focus(box)
        self.screen.tap("Return")
        self.assertEqual(p.wait(30), 1)
        return measured

    def test_dense_screen_shows_the_close_dialog_twice_as_large(self):
        self.assertTwice(self.close_dialog(DENSE), self.close_dialog(None),
                         "close dialog (size, message's ink, label's ink)")

    def test_dense_screen_shows_the_failure_box_twice_as_large(self):
        self.assertTwice(self.failure_box(DENSE), self.failure_box(None),
                         "failure box (size, message's ink, label's ink)")

    def test_a_window_larger_than_the_screen_keeps_its_title_bar_on_it(self):
        # The user's scale is honoured, but the framed window's top-left corner stays on the
        # screen, and stderr says that the window is larger than the screen.
        for manager in (True, False):
            with self.subTest(manager=manager):
                p, w = self.show(1366, 768, (1000, 1000), env={"DRAWKIT_SCALE": "2"}, manager=manager)
                s = self.screen
                left, _, top, _ = s.frame(w)
                if manager:
                    self.assertGreater(top, 0, "the window manager framed the window")
                    xwin.wait_for(lambda: s.geometry(w)[1] - s.frame(w)[2] >= 0, 10)
                x, y, cw, ch = s.geometry(w)
                left, _, top, _ = s.frame(w)
                self.assertEqual((cw, ch), (2000, 2000))
                self.assertEqual((x - left, y - top), (0, 0), "the frame's top-left corner on the screen")
                self.assertIn("larger than the screen", p.errors().decode())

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
