"""driftpad.exe and quadbounce.exe, cross-built for Windows, in real windows under Wine: each test
has its own Xvfb with openbox, and the programs run in one Wine prefix kept in the Windows build
folder. DRAWKIT_WINDOWS_BUILD names that folder."""

import array
import fcntl
import os
import pty
import re
import select
import subprocess
import sys
import tempfile
import wave
import termios
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "window"))
import f12_check  # noqa: E402
import kitdemo_mouse  # noqa: E402
import lone_change  # noqa: E402
import xwin  # noqa: E402
from wineprefix import (BUILD, prefix_cpu_seconds, prepare_prefix, stop_wine, wine_clock, wine_env,  # noqa: E402
                        windows_path)

DRIFTPAD = os.path.join(BUILD, "driftpad", "driftpad.exe")
QUADBOUNCE = os.path.join(BUILD, "quadbounce", "quadbounce.exe")
KITDEMO = os.path.join(BUILD, "tests", "wine", "kitdemo.exe")
MISSING_ENTRY = os.path.join(BUILD, "tests", "wine", "missing_entry.exe")  # kitdemo asking for DrawkitNoSuchEntry
KIT_INSPECT = os.path.join(BUILD, "tests", "wine", "kit_inspect.exe")  # reports its system menu and console
VERSION_H = os.path.join(BUILD, "drawkit", "include", "drawkit", "version.h")  # the version the kit was built with
GREEN = (0, 128, 0)
GREY = (192, 192, 192)
QUESTION = "Функция main() не завершена. Программа все еще работает. Прервать?    "


def green_box(image):
    """(count, left, top, right, bottom) of the green pixels."""
    return image.extent(GREEN)


def greenish(image):
    """How many pixels are mostly green: the trail, also where it is shrunk by averaging."""
    count = 0
    for y in range(image.height):
        for x in range(image.width):
            r, g, b = image.rgb(x, y)
            count += g > 40 and r < 40 and b < 40
    return count


def program_cpu_seconds(name):
    """CPU seconds of this prefix's processes called name; None when there is none."""
    return prefix_cpu_seconds().get(name)


def hold(screen, key):
    """Presses key and lets it go a moment later, as a hand does."""
    screen.key(key, True)
    time.sleep(0.2)
    screen.key(key, False)


class WineTest(xwin.WindowTest):
    """A private Xvfb of SCREEN's size with openbox; Wine's processes end with each test."""

    @classmethod
    def setUpClass(cls):
        prepare_prefix()

    SCREEN = (1280, 1100)  # room for driftpad's 1000 x 1000 with Wine's frame
    WINDOW_MANAGER = True

    def setUp(self):
        self.x = xwin.Xvfb(*self.SCREEN)
        self.screen = xwin.Screen(self.x.name)
        self.wm = xwin.WindowManager(self.x.name) if self.WINDOW_MANAGER else None

    def tearDown(self):
        stop_wine()
        if self.wm:
            self.wm.__exit__()
        super().tearDown()

    def start(self, exe):
        return self.start_args(exe)

    def start_args(self, exe, *args):
        program = xwin.Program("wine", self.x.name, env=wine_env(self.x.name), args=(exe, *args), clock=wine_clock)
        self.addCleanup(program.__exit__)
        return program

    def viewable(self, condition):
        """The mapped windows for which condition holds."""
        found = []
        for c in self.screen.windows():
            try:
                if c.get_attributes().map_state == xwin.X.IsViewable and condition(c):
                    found.append(c)
            except Exception:
                pass
        return found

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

    def driftpad_with_a_trail(self):
        """driftpad started and focused, with a trail drawn while Ctrl was held and Ctrl up again:
        (program, window, the trail's green pixels)."""
        p = self.start(DRIFTPAD)
        s = self.screen
        w = s.window_of(p.proc.pid)
        s.focus(w)
        s.key("Control_L", True)
        xwin.wait_for(lambda: green_box(s.grab(w))[0] > 1000)
        s.key("Control_L", False)
        time.sleep(0.3)
        return p, w, green_box(s.grab(w))[0]

    def assert_the_trail_stays(self, p, w, trail, when, boxed=False):
        """A second later the trail is still there (Enter without Ctrl clears the canvas), all
        of it, or some of it when a box (boxed) may hide the rest, and the program runs."""
        time.sleep(1)
        seen = green_box(self.screen.grab(w))[0]
        if boxed:
            self.assertGreater(seen, 0, f"{when}: the canvas was cleared")
        else:
            self.assertEqual(seen, trail, when)
        self.assertIsNone(p.proc.poll(), when)

    def assert_a_later_enter_clears(self, w):
        """Enter pressed in the drawing window, once the boxes are gone, reaches the program."""
        self.screen.focus(w)
        hold(self.screen, "Return")
        xwin.wait_for(lambda: green_box(self.screen.grab(w))[0] == 0, 10)


class WineWindows(WineTest):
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
                # Centred on the screen, framed: the client area's middle is the screen's, give
                # or take the frame.
                x, y, width, height = s.geometry(w)
                self.assertLessEqual(abs(x + width / 2 - self.SCREEN[0] / 2), 10)
                self.assertLessEqual(abs(y + height / 2 - self.SCREEN[1] / 2), 30)
                p.__exit__()
                stop_wine()

    def test_each_program_window_shows_its_own_icon(self):
        # The window's icon is the one in the program's resources, as Wine hands it to X
        # (_NET_WM_ICON): driftpad's and quadbounce's differ from each other and from the
        # system's, which kitdemo, with no icon of its own, shows.
        icons = {}
        for exe in (DRIFTPAD, QUADBOUNCE, KITDEMO):
            p = self.start(exe)
            w = self.screen.window_of(p.proc.pid)
            prop = xwin.wait_for(lambda: w.get_full_property(self.screen.atom("_NET_WM_ICON"), 0))
            icons[exe] = bytes(prop.value.tobytes())
            p.__exit__()
            stop_wine()
        self.assertEqual(len(set(icons.values())), 3, "three different icons")

    def test_the_user_sets_the_scale(self):
        for scale, size in (("0.5", (400, 300)), ("1.25", (1000, 750))):
            with self.subTest(scale=scale):
                env = dict(wine_env(self.x.name), DRAWKIT_SCALE=scale)
                p = xwin.Program("wine", self.x.name, env=env, args=(QUADBOUNCE,))
                with p:
                    s = self.screen
                    w = s.window_of(p.proc.pid)
                    self.assertEqual(s.geometry(w)[2:], size)
                    xwin.wait_for(lambda: green_box(s.grab(w))[0])
                stop_wine()

    def test_the_pointer_and_the_mouse_buttons(self):
        # kitdemo's mouse mode prints what pointer() and the kit's GetAsyncKeyState(VK_LBUTTON,
        # ...) say as they change, at the window's own size and at twice it.
        for factor in (1, 2):
            with self.subTest(scale=factor):
                env = dict(wine_env(self.x.name), DRAWKIT_SCALE=str(factor))
                with xwin.Program("wine", self.x.name, env=env, args=(KITDEMO, "300", "200", "mouse")) as p:
                    s = self.screen
                    kitdemo_mouse.check_the_mouse(self, s, s.window_of(p.proc.pid), p, factor, timeout=20)
                stop_wine()

    def test_posted_characters_and_wheel_turns_reach_typed_and_wheel(self):
        # kitdemo's posted mode posts its own window WM_CHAR and WM_MOUSEWHEEL and prints what
        # typed() and wheel() give.
        with xwin.Program("wine", self.x.name, env=wine_env(self.x.name), args=(KITDEMO, "300", "200", "posted")) as p:
            def numbers(prefix):
                return [int(line.split()[1]) for line in p.output().decode("cp1251").splitlines()
                        if line.startswith(prefix + " ")]
            # Ж is 0xC6 in CP1251; α, the emoji's halves and Ctrl+A's 0x01 are dropped.
            expected = [ord("a"), 0xC6, 13, 8, 9, 27, ord("7")]
            xwin.wait_for(lambda: len(numbers("typed")) >= len(expected), 30)
            xwin.wait_for(lambda: sum(numbers("wheel")) == -2, 30)
            time.sleep(0.3)
            self.assertEqual(numbers("typed"), expected)
            self.assertEqual(sum(n for n in numbers("wheel") if n > 0), 2, "in WHEEL_DELTA units, away is positive")
            self.assertIsNone(p.proc.poll())
        stop_wine()

    def test_a_sound_plays_or_says_why_and_a_text_is_refused(self):
        # Whatever audio Wine has here: playSound is true, or false with one line that says
        # there is no device; a text file is never a sound. The program goes on either way.
        with tempfile.TemporaryDirectory() as folder:
            sound = os.path.join(folder, "beep.wav")
            with wave.open(sound, "wb") as f:
                f.setnchannels(1)
                f.setsampwidth(2)
                f.setframerate(8000)
                f.writeframes(bytes(range(256)) * 8)
            text = os.path.join(folder, "text.wav")
            with open(text, "w") as f:
                f.write("not a sound\n")
            for path, playable in ((sound, True), (text, False)):
                with self.subTest(path=os.path.basename(path)), \
                        xwin.Program("wine", self.x.name, env=wine_env(self.x.name),
                                     args=(KITDEMO, "300", "200", "sound", path)) as p:
                    xwin.wait_for(lambda: b"played" in p.output(), 30)
                    played = b"played 1\n" in p.output()
                    told = [l for l in p.errors().decode(errors="replace").splitlines() if "cannot play" in l]
                    if played:
                        self.assertTrue(playable)
                        self.assertEqual(told, [])
                    else:
                        self.assertEqual(len(told), 1, told)
                        self.assertIn("no audio device" if playable else "not a WAV sound", told[0])
                    w = self.screen.window_of(p.proc.pid)
                    xwin.wait_for(lambda: self.screen.grab(w).count((0, 128, 0)) > 0, 30)
                    self.assertIsNone(p.proc.poll())
                stop_wine()

    def test_the_click_on_an_unfocused_window_counts(self):
        with xwin.Program("wine", self.x.name, env=wine_env(self.x.name), args=(KITDEMO, "300", "200", "mouse")) as p:
            s = self.screen
            w = s.window_of(p.proc.pid)
            s.d.set_input_focus(xwin.X.NONE, xwin.X.RevertToNone, xwin.X.CurrentTime)
            s.d.sync()
            s.move_pointer(w, 150, 100)
            xwin.wait_for(lambda: b"pointer 150 100 over" in p.output(), 30)
            time.sleep(0.3)
            s.button(1, True)
            s.button(1, False)
            xwin.wait_for(lambda: b"press 1\n" in p.output(), 10)
        stop_wine()

    def test_f12_saves_what_the_window_shows_and_still_counts_as_a_key(self):
        # As on Linux: the picture with the console's text over it, in the working folder.
        with tempfile.TemporaryDirectory() as folder:
            p = xwin.Program("wine", self.x.name, env=wine_env(self.x.name), args=(KITDEMO, "300", "200", "f12"),
                             clock=wine_clock, cwd=folder)
            self.addCleanup(p.__exit__)
            f12_check.check_f12_saves_the_window(self, self.screen, self.screen.window_of(p.proc.pid), p, folder)
            p.__exit__()
            stop_wine()

    def test_a_button_held_in_the_close_box_does_not_reach_the_program(self):
        # A button pressed in the box (beside its buttons) is the box's, as its keys are: held
        # while Escape closes the box and let go after, over the drawing window, the program sees
        # it neither down nor pressed, and a later click counts.
        p = self.start_args(KITDEMO, "300", "200", "mouse")
        s = self.screen
        w = s.window_of(p.proc.pid)
        s.focus(w)

        def seen():
            return [line for line in p.output().decode("cp1251").splitlines() if line.endswith(" 1")]

        s.close(w)
        box = self.dialog(w)
        s.move_pointer(box, 5, 5)
        s.button(1, True)
        s.focus(box)
        s.tap("Escape")
        self.dialog(w, shown=False)
        s.move_pointer(w, 50, 50)
        time.sleep(0.5)
        s.button(1, False)
        time.sleep(0.3)
        self.assertEqual(seen(), [])
        s.button(1, True)
        s.button(1, False)
        xwin.wait_for(lambda: "press 1" in seen(), 20)

    def test_stdout_keeps_every_byte_on_the_way_out(self):
        # kitdemo prints its greeting and n numbered lines, then returns 3 from main or calls
        # exit(4): each way, every byte reaches the pipe, "\n" unchanged.
        lines = 3000
        expected = b"drawkit demo \xcf\xf0\xe8\xe2\xe5\xf2\n" + b"".join(b"line %d\n" % i for i in range(lines))
        for mode, code in (("return", 3), ("exit", 4)):
            with self.subTest(mode=mode):
                p = xwin.Program("wine", self.x.name, env=wine_env(self.x.name), args=(KITDEMO, mode, str(lines)))
                with p:
                    self.assertEqual(p.wait(30), code)
                    self.assertEqual(p.output(), expected)
                stop_wine()

    def test_output_before_a_failure_and_after_the_last_round_is_kept(self):
        # What kitdemo prints before a kit failure with no display, and what its atexit handler
        # and static destructor print after the kit's own exit handler, reach the file. With no
        # window stdout was never the kit's: the C runtime writes "\n" as "\r\n", as for any
        # Windows program.
        demo = b"drawkit demo \xcf\xf0\xe8\xe2\xe5\xf2\n"
        cases = [
            ("no display", None, (), 1, demo.replace(b"\n", b"\r\n")),
            ("after the last round", self.x.name, ("late",), 0, demo + b"from main\nfrom atexit\nfrom destructor\n"),
        ]
        for name, display, args, code, expected in cases:
            with self.subTest(name):
                env = dict(wine_env(display), DISPLAY=display or "")
                with xwin.Program("wine", self.x.name, env=env, args=(KITDEMO, *args)) as p:
                    self.assertEqual(p.wait(30), code)
                    self.assertEqual(p.output(), expected)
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

    def test_polling_keys_is_not_a_busy_loop(self):
        # With no key held driftpad only asks for Ctrl and Enter, over and over: the kit's wait
        # between such queries keeps it far below a core.
        p = self.start(DRIFTPAD)
        s = self.screen
        w = s.window_of(p.proc.pid)
        s.focus(w)
        time.sleep(1)
        began, before = time.monotonic(), program_cpu_seconds("driftpad.exe")
        self.assertIsNotNone(before, "driftpad.exe is not among the prefix's processes")
        time.sleep(3)
        share = (program_cpu_seconds("driftpad.exe") - before) / (time.monotonic() - began)
        print(f"\ndriftpad under Wine, waiting for Ctrl: {100 * share:.1f} % of a core", file=sys.stderr)
        self.assertLess(share, 0.25)
        self.assertIsNone(p.proc.poll())

    def test_a_lone_change_after_a_rest_shows_at_once(self):
        # After each rest kitdemo makes one change and works outside the kit: the change itself
        # must wake the window thread out of its idle wait, every time.
        times = lone_change.times_file()
        self.addCleanup(lambda: os.path.exists(times) and os.unlink(times))
        p = xwin.Program("wine", self.x.name, env=dict(wine_env(self.x.name), KITDEMO_TIMES=windows_path(times)),
                         args=(KITDEMO, "lone"), clock=wine_clock)
        self.addCleanup(p.__exit__)
        lone_change.check_lone_changes(self, self.screen.window_of(p.proc.pid), p, times)

    def test_the_key_that_answers_the_close_box_does_not_reach_the_program(self):
        # Cancel leaves driftpad where it was, whichever keys give it: neither a key still down
        # when the box closes (held) nor one that went down and up in it (tapped: only its
        # pressed-since bit is left) counts for the program, and a later Enter does.
        s = self.screen
        for answer, press in ((("Tab", "Return"), "held"), (("Tab", "Return"), "tapped"), (("Escape",), "held")):
            with self.subTest(answer=answer, press=press):
                p, w, trail = self.driftpad_with_a_trail()
                try:
                    s.close(w)
                    box = self.dialog(w)
                    s.focus(box)
                    for key in answer:
                        hold(s, key) if press == "held" else s.tap(key)
                    self.dialog(w, shown=False)
                    self.assert_the_trail_stays(p, w, trail, "after Cancel")
                    self.assert_a_later_enter_clears(w)
                finally:
                    p.__exit__()
                    stop_wine()

    def test_close_asks_cancel_goes_on_ok_ends_with_0(self):
        p = self.start(QUADBOUNCE)
        s = self.screen
        w = s.window_of(p.proc.pid)
        xwin.wait_for(lambda: green_box(s.grab(w))[0])
        for round in range(2):
            with self.subTest(round=round):
                before = p.fresh_stats()
                s.close(w)
                box = self.dialog(w)
                self.assertEqual(s.title(box), windows_path(QUADBOUNCE))
                time.sleep(1)
                s.focus(box)
                s.tap("Escape")
                self.dialog(w, shown=False)
                after = p.fresh_stats()
                # The program waited while the question was open (a second of the time between
                # the two), and goes on after Cancel.
                seconds = (after["written_ns"] - before["written_ns"]) / 1e9
                self.assertGreater(seconds, 1)
                self.assertLess(after["sleeps"] - before["sleeps"], (seconds - 1) * 20 + 4)
                xwin.wait_for(lambda: p.fresh_stats()["sleeps"] > after["sleeps"] + 5, 10)
                self.assertIsNone(p.proc.poll())
        s.close(w)
        box = self.dialog(w)
        s.focus(box)
        s.tap("Return")
        self.assertEqual(p.wait(15), 0)

    def test_ok_hands_on_everything_printed(self):
        # kitdemo prints "frame N" every frame; after OK the output ends with a whole line, and
        # every frame up to it is there, in order.
        p = self.start_args(KITDEMO, "count")
        s = self.screen
        w = s.window_of(p.proc.pid)
        xwin.wait_for(lambda: p.output().count(b"\n") > 20)
        s.close(w)
        box = self.dialog(w)
        s.focus(box)
        s.tap("Return")
        self.assertEqual(p.wait(15), 0)
        lines = p.output().split(b"\n")
        self.assertEqual(lines[-1], b"", "ends with a whole line")
        self.assertEqual(lines[0], b"drawkit demo \xcf\xf0\xe8\xe2\xe5\xf2")
        frames = lines[1:-1]
        self.assertGreaterEqual(len(frames), 20)
        self.assertEqual(frames, [b"frame %d" % i for i in range(len(frames))])

    def test_ok_ends_the_process_while_nobody_reads_stdout(self):
        # stdout is a pipe that kitdemo fills to the brim and nobody reads: the program thread
        # and the kit's echo both wait on it, and OK still ends the process at once, with 0.
        read, write = os.pipe()
        self.addCleanup(os.close, read)
        p = xwin.Program("wine", self.x.name, env=wine_env(self.x.name), args=(KITDEMO, "flood"), stdout=write,
                         clock=wine_clock)
        os.close(write)
        self.addCleanup(p.__exit__)
        s = self.screen
        w = s.window_of(p.proc.pid)
        size = fcntl.fcntl(read, 1032)  # F_GETPIPE_SZ; full is within a write of it
        waiting = array.array("i", [0])
        xwin.wait_for(lambda: fcntl.ioctl(read, termios.FIONREAD, waiting) == 0 and waiting[0] > size - 4096)
        s.close(w)
        box = self.dialog(w)
        s.focus(box)
        s.tap("Return")
        answered = time.monotonic()
        self.assertEqual(p.wait(15), 0)
        self.assertLess(time.monotonic() - answered, 3.0)

    def test_exit_while_the_close_box_is_open_ends_at_once(self):
        # The close box is open when the program ends on its own: a thread of its own calls
        # exit() (main is held at its next kit call meanwhile), or main, working outside the kit,
        # returns. The box goes, unanswered, and the process ends with the program's code and its
        # output, without waiting out the kit's one-second last resort.
        s = self.screen
        for mode, code, printed in (("later", 5, b"leaving\n"), ("compute", 6, b"computed\n")):
            for delay in (0, 300):
                with self.subTest(mode=mode, delay=delay):
                    go = os.path.join(os.environ.get("TMPDIR", "/tmp"), f"go.{os.getpid()}.{mode}.{delay}")
                    self.addCleanup(lambda go=go: os.path.exists(go) and os.unlink(go))
                    p = xwin.Program("wine", self.x.name, env=dict(wine_env(self.x.name), KITDEMO_GO=windows_path(go)),
                                     args=(KITDEMO, mode, str(delay)), clock=wine_clock)
                    try:
                        w = s.window_of(p.proc.pid)
                        s.close(w)
                        box = self.dialog(w)
                        open(go, "w").close()
                        signalled = time.monotonic()
                        self.assertEqual(p.wait(15), code)
                        late = time.monotonic() - signalled - delay / 1000
                        self.assertLess(late, 0.5, f"ended {late * 1000:.0f} ms after the program's exit")
                        self.assertNotIn(box.id, [x.id for x in s.windows()], "the box is gone")
                        self.assertEqual(p.output(), b"drawkit demo \xcf\xf0\xe8\xe2\xe5\xf2\n" + printed)
                    finally:
                        p.__exit__()
                        stop_wine()

    def test_the_kits_console_is_never_seen(self):
        # Started with no console of its own (stdout a file, no terminal), the program gets the
        # kit's, which is never mapped: the window manager takes the drawing window out of the
        # root window to frame it when it is mapped, and never the console, titled as the program.
        watch = xwin.xdisplay.Display(self.x.name)
        self.addCleanup(watch.close)
        watch.screen().root.change_attributes(event_mask=xwin.X.SubstructureNotifyMask)
        watch.sync()
        p = self.start(QUADBOUNCE)
        s = self.screen
        w = s.window_of(p.proc.pid)
        xwin.wait_for(lambda: green_box(s.grab(w))[0])
        consoles = [c.id for c in s.windows() if c.id != w.id and s.title(c) == windows_path(QUADBOUNCE)]
        self.assertTrue(consoles, "no console window")
        mapped = set()
        while watch.pending_events():
            event = watch.next_event()
            if event.type in (xwin.X.MapNotify, xwin.X.ReparentNotify):
                mapped.add(event.window.id)
        self.assertIn(w.id, mapped, "the drawing window's map is seen")
        self.assertEqual(mapped & set(consoles), set(), "a console window was mapped")

    def test_a_program_in_a_terminal_keeps_its_console_with_stdout_redirected(self):
        # Started in a terminal with stdout redirected to a file (driftpad.exe > log), the program
        # stays in the terminal's console: Ctrl+C typed there ends it, as any console program,
        # and what it printed is in the file.
        terminal, other = pty.openpty()
        out = os.path.join(os.environ.get("TMPDIR", "/tmp"), f"terminal.{os.getpid()}.{id(self)}")
        self.addCleanup(lambda: os.path.exists(out) and os.unlink(out))
        with open(out, "wb") as log:
            p = subprocess.Popen(["wine", KITDEMO], env=wine_env(self.x.name), stdin=other, stdout=log,
                                 stderr=other, preexec_fn=controlled_by_stdin)
        os.close(other)
        self.addCleanup(os.close, terminal)
        try:
            w = self.screen.window_of(p.pid)
            xwin.wait_for(lambda: os.path.getsize(out) > 0)
            self.assertEqual(self.viewable(lambda c: c.id != w.id and self.screen.title(c) == windows_path(KITDEMO)),
                             [], "no console window of the kit's")
            os.write(terminal, b"\x03")
            read_terminal(terminal, p, 20)
            self.assertEqual(p.wait(10), 0xC000013A & 0xFF, "ended as by Ctrl+C")
        finally:
            if p.poll() is None:
                os.killpg(p.pid, 9)
            p.wait()
        with open(out, "rb") as f:
            self.assertEqual(f.read(), b"drawkit demo \xcf\xf0\xe8\xe2\xe5\xf2\n")

    def test_failures_exit_1_with_the_message(self):
        message = "Ошибка: Окно рисования не создано!    "
        cases = [
            # name, program and arguments, display, reason on stderr, shown in a box
            ("no display", [DRIFTPAD], None, "cannot make the drawing window", False),
            ("impossible size", [KITDEMO, "0", "0"], True, "cannot open a drawing window of 0 x 0 pixels", True),
        ]
        for name, argv, display, reason, box in cases:
            with self.subTest(name):
                env = wine_env(self.x.name if display else None)
                if not display:
                    env.pop("DISPLAY", None)
                started = time.monotonic()
                p = subprocess.Popen(["wine", *argv], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                     start_new_session=True)
                try:
                    if box:
                        w = self.screen.window_of(p.pid)
                        self.assertEqual(self.screen.title(w), windows_path(argv[0]))
                        xwin.wait_for(lambda: len(set(self.screen.grab(w).raw)) > 2)
                        self.screen.focus(w)
                        self.screen.tap("Return")
                    self.assertEqual(p.wait(30), 1)
                    if not box:
                        self.assertLess(time.monotonic() - started, 5.0)
                    errors = p.stderr.read().decode()
                finally:
                    if p.poll() is None:
                        os.killpg(p.pid, 9)
                    p.wait()
                    p.stderr.close()
                self.assertIn(reason, errors)
                self.assertIn(message, errors)
                stop_wine()

    def test_the_kits_messages_on_stderr_read_right_on_a_console_and_as_utf8_elsewhere(self):
        # driftpad without a display fails at once with the kit's reason and a Russian message.
        # To a pipe they go as the UTF-8 bytes; on a console (Wine's console on a terminal,
        # which shows what is written to it as UTF-8) as the text, not as UTF-8 bytes decoded
        # in the console's code page.
        message = "Ошибка: Окно рисования не создано!"
        env = wine_env(None)
        env.pop("DISPLAY", None)
        env["LANG"] = "C.UTF-8"
        for where in ("pipe", "console"):
            with self.subTest(where):
                if where == "pipe":
                    p = subprocess.Popen(["wine", DRIFTPAD], env=env, stdout=subprocess.DEVNULL,
                                         stderr=subprocess.PIPE, start_new_session=True)
                    seen = p.communicate(timeout=30)[1]
                else:
                    terminal, other = pty.openpty()
                    p = subprocess.Popen(["wine", DRIFTPAD], env=env, stdin=other, stdout=other, stderr=other,
                                         start_new_session=True)
                    os.close(other)
                    seen = read_terminal(terminal, p, 30)
                    os.close(terminal)
                    # The console's own controls (cursor, erased line ends) are not text.
                    seen = re.sub(rb"\x1b(\[[0-9;?]*[A-Za-z]|\][^\x07]*\x07)", b"", seen).replace(b"\r", b"")
                self.assertEqual(p.wait(30), 1)
                self.assertIn(b"drawkit: cannot make the drawing window", seen)
                self.assertIn(message.encode(), seen)
                stop_wine()

    def test_ctrl_c_in_the_kits_own_console_leaves_the_program_running(self):
        # stdout is a file, so the console is the kit's, a mirror shown from its menu: Ctrl+C sent
        # to it (from the program itself, the one way Wine delivers it here) does not end the
        # program, which goes on drawing.
        path = os.path.join(os.environ.get("TMPDIR", "/tmp"), f"kit_inspect.{os.getpid()}.{id(self)}")
        self.addCleanup(lambda: os.path.exists(path) and os.unlink(path))
        p = self.start_args(KIT_INSPECT, windows_path(path), "ctrl-c")

        def report():
            try:
                with open(path, "rb") as f:
                    return f.read().decode().split("\n")[:-1]
            except OSError:
                return []

        xwin.wait_for(lambda: "survived" in report() or p.proc.poll() is not None, 30)
        self.assertIn("sent\tyes", report())
        self.assertIn("survived", report())
        before = p.fresh_stats()
        time.sleep(0.5)
        after = p.fresh_stats()
        self.assertGreater(after["repaints"] - before["repaints"], 5, "the window goes on")
        self.assertIsNone(p.proc.poll())

    def test_a_missing_drawing_entry_point_ends_the_program_before_main(self):
        # The programs import nothing from gdi32.dll: the kit loads what it draws with by name.
        for exe in (DRIFTPAD, QUADBOUNCE):
            imports = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", exe], capture_output=True, text=True,
                                     check=True).stdout
            self.assertIn("DLL Name: USER32.dll", imports)
            self.assertNotIn("GDI32", imports.upper())
        p = subprocess.Popen(["wine", MISSING_ENTRY], env=wine_env(self.x.name), stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, start_new_session=True)
        try:
            box = self.screen.window_of(p.pid)
            self.assertEqual(self.screen.title(box), "Фатальная ошибка")
            xwin.wait_for(lambda: len(set(self.screen.grab(box).raw)) > 2)
            self.screen.focus(box)
            self.screen.tap("Return")
            self.assertEqual(p.wait(30), 3)
            out, errors = p.communicate(timeout=30)
        finally:
            if p.poll() is None:
                os.killpg(p.pid, 9)
            p.wait()
        self.assertEqual(out, b"")  # main never ran: kitdemo prints as soon as its window is open
        self.assertIn("В библиотеке gdi32.dll нет функции DrawkitNoSuchEntry.", errors.decode())


class SmallScreen(WineTest):
    SCREEN = (1024, 768)

    def test_driftpad_fits_and_shows_its_thin_trail(self):
        p = self.start(DRIFTPAD)
        s = self.screen
        w = s.window_of(p.proc.pid)
        x, y, width, height = s.geometry(w)
        self.assertEqual(width, height)
        self.assertLess(height, 768 - 20)
        self.assertGreater(height, 768 - 80)
        self.assertGreaterEqual(y, 0)
        # The ellipse's 1-pixel outline stays visible when shrunk: averaged, not dropped.
        s.focus(w)
        s.key("Control_L", True)
        xwin.wait_for(lambda: greenish(s.grab(w)) > 500)
        s.key("Control_L", False)


class SystemMenu(WineTest):
    # Without a window manager, Wine draws the frame and the system menu itself (openbox would
    # take Alt+Space for its own menu).
    WINDOW_MANAGER = False

    def open_menu(self, window):
        """Opens the window's system menu with Alt+Space; returns the menu's own window."""
        s = self.screen
        s.focus(window)
        s.key("Alt_L", True)
        s.tap("space")
        s.key("Alt_L", False)
        return xwin.wait_for(lambda: self.viewable(lambda c: transient_for(c) == window.id))[0]

    def open_menu_item(self, window, ups):
        """Opens the window's system menu and picks the item ups places above its end."""
        s = self.screen
        self.open_menu(window)
        for _ in range(ups):
            s.tap("Up")
        s.tap("Return")

    def test_show_console_shows_and_hides_the_kits_console(self):
        p = self.start(KITDEMO)
        s = self.screen
        w = s.window_of(p.proc.pid)
        title = windows_path(KITDEMO)
        consoles = lambda: self.viewable(lambda c: c.id != w.id and s.title(c) == title)  # noqa: E731
        xwin.wait_for(lambda: p.output())
        self.assertEqual(consoles(), [])
        self.open_menu_item(w, 2)  # "Show Console", above "About Library..."
        console = xwin.wait_for(consoles, 10)[0]
        # It mirrors what the program printed: one line of text at the top.
        def text_rows():
            image = s.grab(console)
            return [y for y in range(image.height) if any(image.rgb(x, y) != (0, 0, 0) for x in range(image.width))]
        rows = xwin.wait_for(text_rows, 10)
        self.assertLess(max(rows), 32, "one line, in the first row")
        self.open_menu_item(w, 2)
        xwin.wait_for(lambda: consoles() == [], 10)

    def inspect(self, stdout_closed=False):
        """kit_inspect started, with its drawing window and a function that returns its report's
        whole lines so far, once the first part of it is written."""
        path = os.path.join(os.environ.get("TMPDIR", "/tmp"), f"kit_inspect.{os.getpid()}.{id(self)}")
        self.addCleanup(lambda: os.path.exists(path) and os.unlink(path))
        if stdout_closed:
            # The shell closes fd 1 and becomes Wine, so the process is the same.
            p = xwin.Program("sh", self.x.name, env=wine_env(self.x.name), clock=wine_clock,
                             args=("-c", 'exec "$@" >&-', "sh", "wine", KIT_INSPECT, windows_path(path)))
            self.addCleanup(p.__exit__)
        else:
            p = self.start_args(KIT_INSPECT, windows_path(path))
        w = self.screen.window_of(p.proc.pid)

        def report():
            try:
                with open(path, "rb") as f:
                    text = f.read().decode()
            except OSError:
                return []
            return text.split("\n")[:-1]

        xwin.wait_for(lambda: "end" in report(), 30)
        return p, w, report

    def test_the_menu_ends_with_show_console_and_about_library_which_do_what_they_say(self):
        p, w, report = self.inspect()
        s = self.screen
        # An entry's text (the last field) may hold a tab of its own: "&Close\tAlt+F4".
        menu = [("-" if "separator" in flags.split() else text, flags) for _, flags, text in
                (line.split("\t", 2) for line in report() if line.startswith("menu\t"))]
        self.assertGreater(len(menu), 3, "the system's own entries come first")
        self.assertEqual([text for text, _ in menu[-3:]], ["-", "Show Console", "About Library..."])
        self.assertEqual([flags for _, flags in menu[-2:]], ["", ""], "both enabled, neither checked")

        # Picked by their places, the entries do what they say: the console the program has
        # (GetConsoleWindow) shows, with its mark, and hides again...
        title = windows_path(KIT_INSPECT)
        consoles = lambda: self.viewable(lambda c: c.id != w.id and s.title(c) == title)  # noqa: E731
        self.assertEqual(consoles(), [])
        for state, shown in (("state\tshown\tchecked", True), ("state\thidden\tunchecked", False)):
            with self.subTest(shown=shown):
                seen = len(report())
                self.open_menu_item(w, 2)
                xwin.wait_for(lambda: state in report()[seen:], 10)
                xwin.wait_for(lambda: bool(consoles()) == shown, 10)

        # ... and the box tells the kit's name and the version it was built with.
        with open(VERSION_H) as f:
            version = re.search(r'#define DRAWKIT_VERSION "([^"]*)"', f.read()).group(1)
        seen = len(report())
        self.open_menu_item(w, 1)
        box = xwin.wait_for(lambda: self.viewable(lambda c: s.title(c) == "About Library"), 10)[0]
        about = xwin.wait_for(lambda: [line for line in report()[seen:] if line.startswith("about\t")], 10)
        self.assertEqual(about, [f"about\tdrawkit {version}"])
        s.focus(box)
        s.tap("Return")
        xwin.wait_for(lambda: not self.viewable(lambda c: s.title(c) == "About Library"), 10)
        self.assertIsNone(p.proc.poll())

    def test_the_kits_console_is_80_by_25_in_code_page_1251(self):
        # stdout is a file here, so the kit makes a console of its own: the program is alone on
        # it, the console is titled as the program, and what the program printed is mirrored
        # into its first row, decoded as CP1251.
        p, w, report = self.inspect()
        found = {fields[0]: fields[1:] for fields in (line.split("\t") for line in report()) if fields[0] != "menu"}
        expected = {
            "console": ["yes", "1"],
            "title": [windows_path(KIT_INSPECT)],
            "codepage": ["1251"],
            "buffer": ["80", "25"],
            "view": ["0", "0", "79", "24"],
            "row0": ["kit_inspect Привет"],
            "state": ["hidden", "unchecked"],
        }
        for key, value in expected.items():
            with self.subTest(key):
                self.assertEqual(found.get(key), value)
        self.assertEqual(p.output(), "kit_inspect Привет\n".encode("cp1251"))

    def test_a_program_started_with_stdout_closed_shows_its_text_in_the_console_only(self):
        # Nothing to hand on and nothing echoed back into the kit's own pipe: the line is in the
        # console's first row, once, and the program goes on drawing.
        p, w, report = self.inspect(stdout_closed=True)
        found = {fields[0]: fields[1:] for fields in (line.split("\t") for line in report()) if fields[0] != "menu"}
        self.assertEqual(found.get("console"), ["yes", "1"])
        self.assertEqual(found.get("row0"), ["kit_inspect Привет"])
        self.assertEqual(found.get("row1"), [""])
        before = p.fresh_stats()
        time.sleep(1)
        self.assertGreater(p.fresh_stats()["repaints"] - before["repaints"], 10, "it goes on drawing")
        self.assertIsNone(p.proc.poll())

    def test_the_keys_of_the_system_menu_and_the_about_box_do_not_reach_the_program(self):
        # Enter that picks "About Library..." in the menu, and Enter that answers its box, are
        # not driftpad's own Enter. Each case gives the other step by a means driftpad ignores
        # (the mouse, Escape), so that each Enter is seen alone.
        s = self.screen
        about = lambda: self.viewable(lambda c: s.title(c) == "About Library")  # noqa: E731
        for pick, answer in (("Return", "Escape"), ("mouse", "Return")):
            with self.subTest(pick=pick, answer=answer):
                p, w, trail = self.driftpad_with_a_trail()
                try:
                    if pick == "Return":
                        self.open_menu_item(w, 1)
                    else:
                        menu = self.open_menu(w)
                        _, _, width, height = s.geometry(menu)
                        s.click(menu, width // 2, height - 8)  # the last entry
                    box = xwin.wait_for(about, 10)[0]
                    self.assert_the_trail_stays(p, w, trail, "after the menu", boxed=True)
                    s.focus(box)
                    hold(s, answer)
                    xwin.wait_for(lambda: not about(), 10)
                    self.assert_the_trail_stays(p, w, trail, "after the box")
                    self.assert_a_later_enter_clears(w)
                finally:
                    p.__exit__()
                    stop_wine()

    def test_about_library_tells_the_kit_and_the_program_goes_on(self):
        p = self.start(KITDEMO)
        s = self.screen
        w = s.window_of(p.proc.pid)
        self.open_menu_item(w, 1)
        box = xwin.wait_for(lambda: self.viewable(lambda c: s.title(c) == "About Library"), 10)[0]
        before = p.fresh_stats()
        time.sleep(0.5)
        after = p.fresh_stats()
        self.assertGreater(after["repaints"] - before["repaints"], 10, "the window goes on while it is open")
        s.focus(box)
        s.tap("Return")
        xwin.wait_for(lambda: not self.viewable(lambda c: s.title(c) == "About Library"), 10)
        self.assertIsNone(p.proc.poll())


def read_terminal(terminal, process, timeout):
    """What the process writes to the terminal (a pty's controlling end) until it ends."""
    seen = b""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if select.select([terminal], [], [], 0.1)[0]:
            try:
                seen += os.read(terminal, 4096)
            except OSError:  # the other end is closed
                break
        elif process.poll() is not None:
            break
    return seen


def controlled_by_stdin():
    """In the child: a session of its own whose controlling terminal is stdin, where Ctrl+C
    typed reaches it, as in a terminal window."""
    os.setsid()
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)


def transient_for(window):
    t = window.get_wm_transient_for()
    return t.id if t is not None else None


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[1:], verbosity=2)
