"""Time in a real X window under a private Xvfb: pauses last as long as asked, quadbounce shows a
frame every 50 ms, a frame drawn after a pause is shown whole, and a pause shows at once what was
drawn before it. The bounds hold on a
loaded machine with two cores: the kit's pauses are measured by its statistics, on the steady
clock, and only medians are held to a millisecond."""

import os
import statistics
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import lone_change  # noqa: E402
import xwin  # noqa: E402
from Xlib import X  # noqa: E402

KITDEMO = os.environ.get("KITDEMO", "")
DRIFTPAD = os.environ.get("DRIFTPAD", "")
QUADBOUNCE = os.environ.get("QUADBOUNCE", "")
MS = 1000000  # nanoseconds


class Timing(xwin.WindowTest):
    def test_pauses_last_as_long_as_asked(self):
        # driftpad's practice pauses 10 ms a frame while Ctrl is held, quadbounce 50 ms.
        for program, asked, pauses in ((DRIFTPAD, 10, 200), (QUADBOUNCE, 50, 60)):
            with self.subTest(program=os.path.basename(program)):
                with xwin.Program(program, self.x.name) as p:
                    w = self.screen.window_of(p.proc.pid)
                    if program == DRIFTPAD:
                        self.screen.focus(w)
                        self.screen.key("Control_L", True)
                    s = xwin.wait_for(lambda: (lambda s: s if s.get("sleeps", 0) >= pauses else None)(p.stats()))
                    over = s["recent_pause_over_ns"]
                    self.assertGreaterEqual(len(over), min(pauses, 128))
                    self.assertGreaterEqual(s["pause_over_min_ns"], 0, f"a pause of {asked} ms ended early")
                    median = statistics.median(over)
                    self.assertLess(median, 1 * MS, f"pauses of {asked} ms take {median / MS:.3f} ms longer")
                    if program == DRIFTPAD:
                        self.screen.key("Control_L", False)

    def test_quadbounce_shows_a_frame_every_50_ms(self):
        with xwin.Program(QUADBOUNCE, self.x.name) as p:
            w = self.screen.window_of(p.proc.pid)
            xwin.wait_for(lambda: p.stats().get("sleeps", 0) > 5)
            # The program's pace, from its pauses over 3 s: one a frame.
            first = p.fresh_stats()
            time.sleep(3)
            last = p.fresh_stats()
            frames = last["sleeps"] - first["sleeps"]
            period = (last["written_ns"] - first["written_ns"]) / frames / MS
            self.assertTrue(48.5 <= period <= 55, f"a frame every {period:.1f} ms")
            # The window's pace, from grabs below the console's first row (the cursor mark blinks
            # there): the picture changes with every frame.
            changes, last_picture = [], None
            end = time.monotonic() + 2.5
            while time.monotonic() < end:
                picture = w.get_image(0, 24, 800, 576, X.ZPixmap, 0xFFFFFFFF).data
                if picture != last_picture:
                    changes.append(time.monotonic())
                    last_picture = picture
            gaps = [b - a for a, b in zip(changes[1:], changes[2:])]
            self.assertGreater(len(gaps), 20, f"{len(changes)} pictures in 2.5 s")
            shown = statistics.median(gaps) * 1000
            self.assertTrue(40 <= shown <= 60, f"a new picture every {shown:.1f} ms")

    def test_a_frame_drawn_after_a_pause_is_shown_whole(self):
        # kitdemo's bars clears the canvas and draws 20 bars after each 16 ms pause. A repaint
        # made at the first change after the pause would show the canvas just cleared, or part of
        # the bars, until the next one: every grab of the window shows all 20, or none were drawn.
        with xwin.Program(KITDEMO, self.x.name, args=["bars"]) as p:
            w = self.screen.window_of(p.proc.pid)
            xwin.wait_for(lambda: p.stats().get("sleeps", 0) > 10)
            counts = []
            for _ in range(300):
                row = w.get_image(0, 300, 800, 1, X.ZPixmap, 0xFFFFFFFF).data
                green = [row[i + 1] > 100 and row[i + 2] < 50 for i in range(0, len(row), 4)]
                counts.append(sum(1 for x in range(1, len(green)) if green[x] and not green[x - 1]) + green[0])
                time.sleep(0.007)
            # A loaded machine may stop the program between its clear and its last bar for longer
            # than the follow time, and the window then shows what it drew, as it must: a grab in
            # a hundred at most. A repaint at the first change shows one in five.
            partial = [c for c in counts if c != 20]
            self.assertLessEqual(len(partial), 3, f"{len(partial)} of {len(counts)} grabs show a frame half drawn")

    def test_a_pause_shows_what_was_drawn_before_it(self):
        # Each frame of kitdemo's marks draws a mark after a 20 ms pause, which starts the follow
        # clock; 1 ms later a second mark, 1 ms later a pause, which asks for its repaint at once:
        # the previous repaint is older than the 4 ms pause gap. Drawing alone would wait for the
        # 8 ms follow time, until 6 ms into the pause.
        with xwin.Program(KITDEMO, self.x.name, args=["marks"]) as p:
            self.screen.window_of(p.proc.pid)
            s = xwin.wait_for(lambda: (lambda s: s if len(s.get("recent_pause_shown_ns", [])) >= 100 else None)(p.stats()))
            shown = statistics.median(s["recent_pause_shown_ns"])
            self.assertLess(shown, 3 * MS, f"shown {shown / MS:.2f} ms into the pause, in the median")

    def test_a_lone_change_after_a_rest_shows_at_once(self):
        # After each rest kitdemo makes one change and works outside the kit: the change itself
        # must wake the window thread out of its idle wait, every time.
        times = lone_change.times_file()
        self.addCleanup(lambda: os.path.exists(times) and os.unlink(times))
        with xwin.Program(KITDEMO, self.x.name, args=["lone"], env={"KITDEMO_TIMES": times}) as p:
            w = self.screen.window_of(p.proc.pid)
            lone_change.check_lone_changes(self, w, p, times)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[1:], verbosity=2)
