"""The kit and the programs under faults in a real X window: rounds of close and Cancel, focus
moving away and back, the display going away, and signals."""

import os
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import xwin  # noqa: E402
from Xlib import X  # noqa: E402

DRIFTPAD = os.environ.get("DRIFTPAD", "")
QUADBOUNCE = os.environ.get("QUADBOUNCE", "")
GREEN = (0, 128, 0)
ROUNDS = 20


def trail_box(image):
    """(left, top, right, bottom) of driftpad's green trail, below the console's text rows."""
    xs, ys = [], []
    for y in range(100, image.height):
        for x in range(0, image.width):
            if image.rgb(x, y) == GREEN:
                xs.append(x)
                ys.append(y)
    return (min(xs), min(ys), max(xs), max(ys)) if xs else None


def group_gone(pid):
    try:
        os.killpg(pid, 0)
        return False
    except ProcessLookupError:
        return True


class Reliability(xwin.WindowTest):
    def test_quadbounce_close_cancel_rounds(self):
        s = self.screen
        with xwin.Program(QUADBOUNCE, self.x.name) as p:
            w = s.window_of(p.proc.pid)
            for _ in range(ROUNDS):
                before = p.fresh_stats()
                s.close(w)
                s.dialog_for(w)
                time.sleep(0.6)
                s.answer(w, "Escape")
                cancelled = time.monotonic()
                after = p.fresh_stats(cancelled + 0.3)
                # Held while the dialog was open (0.6 s and more), then on again.
                elapsed = (after["written_ns"] - before["written_ns"]) / 1e9
                frames = after["sleeps"] - before["sleeps"]
                self.assertGreater(frames, 0, "frames go on after Cancel")
                self.assertLessEqual(frames, (elapsed - 0.6) / 0.05 + 3, "no frames while the dialog is open")
            s.close(w)
            s.answer(w, "Return")
            self.assertEqual(p.wait(10), 0)

    def test_driftpad_close_cancel_rounds_with_ctrl_held(self):
        s = self.screen
        with xwin.Program(DRIFTPAD, self.x.name) as p:
            w = s.window_of(p.proc.pid)
            s.focus(w)
            s.key("Control_L", True)
            xwin.wait_for(lambda: p.stats().get("sleeps", 0) > 20)
            box = trail_box(s.grab(w))
            for _ in range(ROUNDS):
                s.close(w)
                s.answer(w, "Escape")
                # The window takes the focus back and sees Ctrl still held: frames go on.
                going = p.fresh_stats()["sleeps"]
                xwin.wait_for(lambda: p.stats()["sleeps"] > going + 5)
                # The trail goes on from where it was: it still starts at (333, 333) and has not
                # been cleared. (Its far edge may shrink once the black ellipse leaves the canvas.)
                self.assertEqual(trail_box(s.grab(w))[:2], box[:2])
            s.key("Control_L", False)
            s.close(w)
            s.answer(w, "Return")
            self.assertEqual(p.wait(10), 0)

    def test_focus_loss_releases_keys(self):
        s = self.screen
        other = s.root.create_window(0, 0, 100, 100, 0, s.d.screen().root_depth, X.InputOutput, X.CopyFromParent)
        other.map()
        s.d.sync()
        with xwin.Program(DRIFTPAD, self.x.name) as p:
            w = s.window_of(p.proc.pid)
            s.focus(w)
            s.key("Control_L", True)
            xwin.wait_for(lambda: p.stats().get("sleeps", 0) > 10)
            s.focus(other)
            # Ctrl goes up while the focus is elsewhere: the window never sees that key-up.
            time.sleep(0.1)
            s.key("Control_L", False)
            stopped = p.fresh_stats()["sleeps"]
            time.sleep(0.3)
            self.assertEqual(p.fresh_stats()["sleeps"], stopped, "frames stop when the focus goes")
            s.focus(w)
            time.sleep(0.3)
            self.assertEqual(p.fresh_stats()["sleeps"], stopped, "no key sticks across the focus change")
            s.key("Control_L", True)
            xwin.wait_for(lambda: p.stats()["sleeps"] > stopped + 10)
            s.key("Control_L", False)

    def test_display_loss_ends_the_process(self):
        for program, dialog in ((QUADBOUNCE, False), (DRIFTPAD, False), (QUADBOUNCE, True)):
            with self.subTest(program=os.path.basename(program), dialog=dialog):
                x = xwin.Xvfb()
                screen = xwin.Screen(x.name)
                with xwin.Program(program, x.name) as p:
                    w = screen.window_of(p.proc.pid)
                    if dialog:
                        screen.close(w)
                        screen.dialog_for(w)
                    x.proc.kill()
                    x.proc.wait()
                    self.assertEqual(p.wait(5), 1)
                    self.assertIn(b"lost the connection to the display", p.errors())
                    xwin.wait_for(lambda: group_gone(p.proc.pid), timeout=5)

    def test_signals_end_the_process(self):
        s = self.screen
        for program, sig, dialog in ((DRIFTPAD, signal.SIGINT, False), (QUADBOUNCE, signal.SIGTERM, False),
                                     (QUADBOUNCE, signal.SIGTERM, True)):
            with self.subTest(program=os.path.basename(program), signal=sig.name, dialog=dialog):
                with xwin.Program(program, self.x.name) as p:
                    w = s.window_of(p.proc.pid)
                    if dialog:
                        s.close(w)
                        s.dialog_for(w)
                    p.proc.send_signal(sig)
                    self.assertEqual(p.wait(2), -sig)
                    # The dialog's process goes too.
                    xwin.wait_for(lambda: group_gone(p.proc.pid), timeout=5)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[1:], verbosity=2)
