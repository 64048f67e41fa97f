"""The kit and the programs under faults in a real X window: rounds of close and Cancel, focus
moving away and back, the display going away, and signals."""

import fcntl
import os
import signal
import struct
import subprocess
import sys
import termios
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import xwin  # noqa: E402
from Xlib import X  # noqa: E402

KITDEMO = os.environ.get("KITDEMO", "")
DRIFTPAD = os.environ.get("DRIFTPAD", "")
QUADBOUNCE = os.environ.get("QUADBOUNCE", "")
GREEN = (0, 128, 0)
LEVEL_UP = "\nПовышение уровня! ".encode("cp1251")
ROUNDS = 20
MS = 1000000  # nanoseconds
F_GETPIPE_SZ = 1032


def trail_box(image):
    """(left, top, right, bottom) of driftpad's green trail, below the console's text rows."""
    count, *box = image.extent(GREEN, top=100)
    return tuple(box) if count else None


def cpu_seconds(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def pipe_filled(fd):
    """Whether the pipe holds as much as it can take."""
    waiting = struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]
    return waiting >= fcntl.fcntl(fd, F_GETPIPE_SZ) - 4096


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
        # driftpad asks for Shift only in a frame, that is while Ctrl is held: a Shift tap with
        # Ctrl up waits in the key's "pressed since" bit, and raises the level in the next frame.
        s = self.screen
        other = s.root.create_window(0, 0, 100, 100, 0, s.d.screen().root_depth, X.InputOutput, X.CopyFromParent)
        other.map()
        s.d.sync()
        with xwin.Program(DRIFTPAD, self.x.name) as p:
            w = s.window_of(p.proc.pid)
            s.focus(w)
            s.tap("Shift_L")
            time.sleep(0.2)
            s.key("Control_L", True)
            xwin.wait_for(lambda: p.stats().get("sleeps", 0) > 10)
            self.assertEqual(p.output().count(LEVEL_UP), 1, "a tap between two polls counts once")
            s.focus(other)
            # Ctrl, still held, reads up once the focus has gone: the frames stop.
            time.sleep(0.2)
            stopped = p.fresh_stats()["sleeps"]
            time.sleep(0.3)
            self.assertEqual(p.fresh_stats()["sleeps"], stopped, "frames stop when the focus goes")
            # Ctrl goes up while the focus is elsewhere: the window never sees that key-up.
            s.key("Control_L", False)
            s.focus(w)
            time.sleep(0.3)
            self.assertEqual(p.fresh_stats()["sleeps"], stopped, "no key sticks across the focus change")
            # A Shift tap not yet asked for when the focus goes is forgotten with it.
            s.tap("Shift_L")
            time.sleep(0.2)
            s.focus(other)
            time.sleep(0.2)
            s.focus(w)
            time.sleep(0.2)
            s.key("Control_L", True)
            xwin.wait_for(lambda: p.stats()["sleeps"] > stopped + 30)
            s.key("Control_L", False)
            time.sleep(0.1)
            self.assertEqual(p.output().count(LEVEL_UP), 1, "a press from before the focus loss counted after it")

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


    def test_window_follows_a_program_that_never_pauses(self):
        # The mark moves in every frame: a grab that equals the one before it shows a still window.
        s = self.screen
        with xwin.Program(KITDEMO, self.x.name, args=["busy"]) as p:
            w = s.window_of(p.proc.pid)
            xwin.wait_for(lambda: p.stats().get("repaints", 0) > 10)
            last, changed, longest, grabs = s.grab(w).raw, time.monotonic(), 0.0, 0
            end = changed + 4
            while time.monotonic() < end:
                picture = s.grab(w).raw
                now = time.monotonic()
                grabs += 1
                if picture != last:
                    longest = max(longest, now - changed)
                    last, changed = picture, now
            longest = max(longest, time.monotonic() - changed)
            # The kit shows continuous drawing every 8 ms; a lost wake-up stands still for 250 ms.
            self.assertLess(longest, 0.15, f"longest still window {longest * 1000:.0f} ms in {grabs} grabs")

    def test_close_ends_the_process_whatever_stdout_is(self):
        # The original stdout is a pipe that nobody reads, filled by 100 lines a frame; or one whose
        # reader goes away after 100 bytes, as `| head -c 100` does.
        s = self.screen
        for reader in ("none", "head"):
            with self.subTest(reader=reader):
                with xwin.Program(KITDEMO, self.x.name, args=["flood"], stdout=subprocess.PIPE) as p:
                    w = s.window_of(p.proc.pid)
                    if reader == "head":
                        self.assertEqual(len(p.proc.stdout.read(100)), 100)
                        p.proc.stdout.close()
                    else:
                        xwin.wait_for(lambda: pipe_filled(p.proc.stdout.fileno()))
                    going = p.fresh_stats()["sleeps"]
                    xwin.wait_for(lambda: p.stats()["sleeps"] > going + 20)
                    self.assertIsNone(p.proc.poll(), "the program lives on")
                    s.close(w)
                    s.answer(w, "Return")
                    answered = time.monotonic()
                    self.assertEqual(p.wait(30), 0)
                    self.assertLess(time.monotonic() - answered, 1.0, "OK ends the process at once")

    def test_no_output_lost_on_the_way_out(self):
        # 2,000 lines printed just before the end all reach the pipe, in order.
        lines = b"".join(b"line %d\n" % i for i in range(2000))
        for way, code in (("return", 3), ("exit", 4)):
            for run in range(5):
                with self.subTest(way=way, run=run):
                    with xwin.Program(KITDEMO, self.x.name, args=[way, "2000"]) as p:
                        self.assertEqual(p.wait(30), code)
                        self.assertEqual(p.output(), "drawkit demo Привет\n".encode("cp1251") + lines)

    def test_output_before_a_failure_and_after_the_last_round_is_kept(self):
        # What a program prints before a kit failure with no display, and what its atexit
        # handlers and static destructors print after the kit's own exit handler, reach the file
        # that stdout is, in order, as they would without the kit.
        demo = "drawkit demo Привет\n".encode("cp1251")
        cases = [
            ("no display", [], {"DISPLAY": ""}, 1, demo),
            ("after the last round", ["late"], {}, 0, demo + b"from main\nfrom atexit\nfrom destructor\n"),
        ]
        for name, args, env, code, expected in cases:
            with self.subTest(name), xwin.Program(KITDEMO, self.x.name, args=args, env=env) as p:
                self.assertEqual(p.wait(30), code)
                self.assertEqual(p.output(), expected)

    def test_exit_while_the_close_question_is_open_ends_at_once(self):
        # The user has the close question open when the program ends on its own: a thread of its
        # own calls exit() (main is held at its next kit call meanwhile), or main, working outside
        # the kit, returns. The question goes, unanswered, and the process ends with the program's
        # code and its output, without waiting out the kit's one-second last resort.
        demo = "drawkit demo Привет\n".encode("cp1251")
        s = self.screen
        for mode, code, printed in (("later", 5, b"leaving\n"), ("compute", 6, b"computed\n")):
            for delay in (0, 300):
                with self.subTest(mode=mode, delay=delay):
                    go = os.path.join(os.environ.get("TMPDIR", "/tmp"), f"go.{os.getpid()}.{mode}.{delay}")
                    self.addCleanup(lambda go=go: os.path.exists(go) and os.unlink(go))
                    with xwin.Program(KITDEMO, self.x.name, args=[mode, str(delay)], env={"KITDEMO_GO": go}) as p:
                        w = s.window_of(p.proc.pid)
                        s.close(w)
                        dialog = s.dialog_for(w)
                        xwin.wait_for(lambda: len(set(s.grab(dialog).raw)) > 2)
                        open(go, "w").close()
                        signalled = time.monotonic()
                        self.assertEqual(p.wait(30), code)
                        late = time.monotonic() - signalled - delay / 1000
                        self.assertLess(late, 0.5, f"ended {late * 1000:.0f} ms after the program's exit")
                        self.assertNotIn(dialog.id, [x.id for x in s.windows()], "the dialog is gone")
                        self.assertEqual(p.output(), demo + printed)
                        self.assertEqual(p.errors(), b"")

    def test_pauses_stay_pauses_after_a_stop(self):
        # A program that pauses 1 ms a frame, stopped for 50 ms once, still sleeps through its
        # pauses afterwards instead of spinning on a core.
        with xwin.Program(KITDEMO, self.x.name, args=["short"]) as p:
            self.screen.window_of(p.proc.pid)
            os.kill(p.proc.pid, signal.SIGSTOP)
            time.sleep(0.05)
            os.kill(p.proc.pid, signal.SIGCONT)
            time.sleep(0.3)
            cpu, began = cpu_seconds(p.proc.pid), time.monotonic()
            sleeps = p.fresh_stats()["sleeps"]
            time.sleep(2)
            share = (cpu_seconds(p.proc.pid) - cpu) / (time.monotonic() - began)
            self.assertGreater(p.fresh_stats()["sleeps"], sleeps + 100, "the frames go on")
            # An instrumented build's frames alone take most of a core (TSan's about all of one,
            # stopped or not): there the share tells nothing of spinning.
            if xwin.SLOWDOWN == 1:
                self.assertLess(share, 0.6, f"{share:.0%} of a core")

    def test_each_pause_after_a_long_stop_lasts_as_long_as_asked(self):
        # kitdemo pausing 10 ms a frame, stopped for 1.5 s inside a pause: that pause lasts the
        # stop, and not one of the next 100 ends before its 10 ms, which a pause that took the stop
        # for its sleep's overshoot, and woke that much earlier, would.
        with xwin.Program(KITDEMO, self.x.name, args=["pause", "10"]) as p:
            self.screen.window_of(p.proc.pid)
            xwin.wait_for(lambda: p.stats().get("sleeps", 0) > 20)

            def after_the_stop(sleeps):
                # (the last 128 pauses' overshoots from the stopped one on) once 100 followed it;
                # (None,) when the stop came between two pauses.
                s = p.stats()
                if s["sleeps"] < sleeps + 101:
                    return None
                over = s["recent_pause_over_ns"]
                stopped = [i for i, o in enumerate(over) if o > 1000 * MS]
                return (over[stopped[-1]:] if stopped and len(over) - stopped[-1] > 100 else None,)

            # A frame's drawing is a small part of it: the stop nearly always falls in a pause.
            for _ in range(5):
                sleeps = p.fresh_stats()["sleeps"]
                os.kill(p.proc.pid, signal.SIGSTOP)
                time.sleep(1.5)
                os.kill(p.proc.pid, signal.SIGCONT)
                over, = xwin.wait_for(lambda: after_the_stop(sleeps), step=0.01)
                if over:
                    break
            self.assertTrue(over, "a stop fell in a pause")
            self.assertGreater(over[0], 1400 * MS, "the stopped pause lasts the stop")
            after = over[1:101]
            print(f"\nafter a 1.5 s stop, which its pause lasted ({over[0] / MS:.0f} ms over): the next 100 pauses "
                  f"{min(after) / MS:.3f} to {max(after) / MS:.3f} ms longer than asked", file=sys.stderr)
            early = [f"pause {i}: {o / MS:.3f} ms" for i, o in enumerate(after, 1) if o < 0]
            if early:
                self.fail(f"{len(early)} of the 100 pauses after the stop ended early: " + ", ".join(early[:8]))

    def test_destroyed_window_ends_the_process_with_the_kits_message(self):
        s = self.screen
        with xwin.Program(QUADBOUNCE, self.x.name) as p:
            w = s.window_of(p.proc.pid)
            w.destroy()
            s.d.sync()
            self.assertEqual(p.wait(30), 1)
            # Either message, whichever the window thread meets first: the window's end, or the
            # display refusing to paint it.
            self.assertIn(b"drawkit: the drawing window", p.errors())


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[1:], verbosity=2)
