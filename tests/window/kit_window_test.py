"""The kit in a real X window under a private Xvfb: size, title and fixed size, the console
overlay, the close confirmation, and the missing display."""

import glob
import os
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import f12_check  # noqa: E402
import kitdemo_mouse  # noqa: E402
import xwin  # noqa: E402

KITDEMO = os.environ.get("KITDEMO", "")
DRIFTPAD = os.environ.get("DRIFTPAD", "")
GREY = (192, 192, 192)
GREEN = (0, 128, 0)
QUESTION = "Функция main() не завершена. Программа все еще работает. Прервать?    "
# The close dialog's colours: its text, and the focused button's edge.
TEXT = (0x1A, 0x1A, 0x1A)
FOCUS_EDGE = (0x00, 0x78, 0xD7)


class KitWindow(xwin.WindowTest):
    def test_size_title_and_fixed_size(self):
        # driftpad draws nothing until Ctrl is held and hides the cursor mark: all black.
        with xwin.Program(DRIFTPAD, self.x.name) as p:
            w = self.screen.window_of(p.proc.pid)
            self.assertEqual(self.screen.title(w), os.path.realpath(DRIFTPAD))
            x, y, width, height = self.screen.geometry(w)
            self.assertEqual((width, height), (1000, 1000))
            self.assertEqual((x, y), ((1280 - 1000) // 2, (1024 - 1000) // 2), "centred")
            hints = w.get_wm_normal_hints()
            self.assertEqual((hints.min_width, hints.min_height, hints.max_width, hints.max_height),
                             (1000, 1000, 1000, 1000), "cannot be resized")
            time.sleep(0.3)
            image = self.screen.grab(w)
            self.assertEqual(image.count((0, 0, 0)), 1000 * 1000, "all black at start")

    def test_an_uncentred_window_is_not_placed_again(self):
        # SDL opens every window centred for the canvas's size (with no window manager, there it
        # stays). Shown at twice that size, a centred window is centred again, an uncentred one
        # keeps its corner.
        for mode, place in (("count", ((1280 - 600) // 2, (1024 - 400) // 2)),
                            ("uncentred", ((1280 - 300) // 2, (1024 - 200) // 2))):
            with self.subTest(mode=mode), xwin.Program(KITDEMO, self.x.name, env={"DRAWKIT_SCALE": "2"},
                                                       args=["300", "200", mode]) as p:
                w = self.screen.window_of(p.proc.pid)
                xwin.wait_for(lambda: self.screen.geometry(w) == (*place, 600, 400), 10)

    def test_printed_text_is_grey_in_the_first_row(self):
        with xwin.Program(KITDEMO, self.x.name) as p:
            w = self.screen.window_of(p.proc.pid)
            pitch = 600 // 25
            # The whole line, not a first part of it: the text of "drawkit demo Привет" has
            # several hundred grey pixels.
            xwin.wait_for(lambda: p.output().endswith(b"\n"))
            xwin.wait_for(lambda: self.screen.grab(w).count(GREY, (0, 0, 800, pitch)) > 300)
            # Below it only the cursor mark, at the start of the second row.
            image = self.screen.grab(w)
            self.assertEqual(image.count(GREY, (0, 2 * pitch, 800, 600)), 0)
            self.assertEqual(image.count(GREY, (pitch, pitch, 800, 2 * pitch)), 0)
            # The original stdout is a file: it gets the exact CP1251 bytes.
            self.assertEqual(p.output(), b"drawkit demo \xcf\xf0\xe8\xe2\xe5\xf2\n")

    def test_a_closed_stdout_shows_in_the_console_and_echoes_nowhere(self):
        # Started with fd 1 closed (prog >&-): the console shows the program's line once, nothing
        # feeds back into it, and the process does not spin.
        env = dict(os.environ, DISPLAY=self.x.name)
        env.pop("WAYLAND_DISPLAY", None)
        p = subprocess.Popen([KITDEMO], env=env, stdin=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             preexec_fn=lambda: os.close(1), start_new_session=True)
        try:
            w = self.screen.window_of(p.pid)
            pitch = 600 // 25
            xwin.wait_for(lambda: self.screen.grab(w).count(GREY, (0, 0, 800, pitch)) > 300)
            with open(f"/proc/{p.pid}/stat") as f:
                before = sum(map(int, f.read().rsplit(")", 1)[1].split()[11:13]))
            time.sleep(1.0)
            with open(f"/proc/{p.pid}/stat") as f:
                used = (sum(map(int, f.read().rsplit(")", 1)[1].split()[11:13])) - before) / os.sysconf("SC_CLK_TCK")
            image = self.screen.grab(w)
            self.assertEqual(image.count(GREY, (pitch, pitch, 800, 600)), 0, "the line once, nothing after it")
            self.assertLess(used, 0.5, f"{used:.2f} s of CPU in 1 s")
            self.assertIsNone(p.poll())
        finally:
            os.killpg(p.pid, 9)
            p.wait()

    def test_every_console_column_shows(self):
        # After its first line, a line of 80 '|', one in each column: a pixel row through the
        # console's second row crosses 80 grey bars, on a square canvas as on a wide one.
        for width, height in ((1000, 1000), (800, 600), (640, 480)):
            with self.subTest(canvas=f"{width}x{height}"), \
                    xwin.Program(KITDEMO, self.x.name, args=[str(width), str(height), "columns"]) as p:
                w = self.screen.window_of(p.proc.pid)
                y = height // 25 * 3 // 2

                def bars():
                    row = xwin.Image(width, 1, w.get_image(0, y, width, 1, xwin.X.ZPixmap, 0xFFFFFFFF).data)
                    grey = [row.rgb(x, 0) == GREY for x in range(width)]
                    return sum(1 for x in range(width) if grey[x] and (x == 0 or not grey[x - 1]))

                xwin.wait_for(lambda: p.output().endswith(b"\n"))
                xwin.wait_for(lambda: bars() == 80, 10)

    def test_close_cancel_then_confirm(self):
        def frames(p):
            lines = p.output().decode("cp1251").split("\n")[:-1]  # whole lines only
            return [int(line.split()[1]) for line in lines if line.startswith("frame ")]

        with xwin.Program(KITDEMO, self.x.name, args=["count"]) as p:
            w = self.screen.window_of(p.proc.pid)
            for _ in range(3):
                xwin.wait_for(lambda: len(frames(p)) > 5)
                self.screen.close(w)
                dialog = self.screen.dialog_for(w)
                self.assertEqual(self.screen.title(dialog), os.path.realpath(KITDEMO))
                # Held at its next kit call: no frame while the dialog is open. (A frame that was
                # under way may still print its line first.)
                time.sleep(0.3)
                seen = frames(p)
                time.sleep(0.4)
                self.assertEqual(frames(p), seen)
                self.screen.answer(w, "Escape")
                # It goes on where it was: the next frame, then the next.
                xwin.wait_for(lambda: len(frames(p)) > len(seen) + 3)
                now = frames(p)
                self.assertEqual(now, list(range(len(now))))
                self.assertIsNone(p.proc.poll(), "still running after Cancel")
            self.screen.close(w)
            self.screen.answer(w, "Return")
            self.assertEqual(p.wait(10), 0)

    def test_the_close_question_and_every_way_of_answering_it(self):
        # Each way of answering, from a fresh dialog: True when it confirms (the process ends
        # with 0), False when it cancels (the program goes on where it was).
        def keys(*names):
            return lambda dialog: [self.screen.tap(name) for name in names]

        def shifted_tab(dialog):
            self.screen.key("Shift_L", True)
            self.screen.tap("Tab")
            self.screen.key("Shift_L", False)
            self.screen.tap("Return")

        def click(button):
            # OK, focused at first, has the blue edge; Cancel is the button right of it.
            def press(dialog):
                _, left, top, right, bottom = self.screen.grab(dialog).extent(FOCUS_EDGE)
                x = (left + right) // 2 if button == "OK" else right + 30
                self.screen.click(dialog, x, (top + bottom) // 2)
            return press

        ways = [
            ("Enter", keys("Return"), True),
            ("keypad Enter", keys("KP_Enter"), True),
            ("Space", keys("space"), True),
            ("Escape", keys("Escape"), False),
            ("Tab, Enter", keys("Tab", "Return"), False),
            ("Tab, Tab, Enter", keys("Tab", "Tab", "Return"), True),
            ("Shift+Tab, Enter", shifted_tab, False),
            ("a click on OK", click("OK"), True),
            ("a click on Cancel", click("Cancel"), False),
            ("the dialog's own close button", lambda dialog: self.screen.close(dialog), False),
        ]
        for name, answer, confirms in ways:
            with self.subTest(name), xwin.Program(KITDEMO, self.x.name, args=["count"]) as p:
                w = self.screen.window_of(p.proc.pid)
                self.screen.close(w)
                dialog = self.screen.dialog_for(w)
                # The words as the user gets them, byte for byte, with the buttons and the title.
                self.assertEqual(self.screen.text_property(dialog, "_DRAWKIT_DIALOG_MESSAGE"), QUESTION)
                self.assertEqual(self.screen.text_property(dialog, "_DRAWKIT_DIALOG_BUTTONS"), "OK\0Cancel\0")
                self.assertEqual(self.screen.title(dialog), os.path.realpath(KITDEMO))
                image = xwin.wait_for(lambda: (lambda i: i if i.count(FOCUS_EDGE) else None)(self.screen.grab(dialog)))
                self.assertGreater(image.count(TEXT), 200, "the question is drawn")
                self.screen.focus(dialog)
                shown = p.output()
                answer(dialog)
                if confirms:
                    self.assertEqual(p.wait(10), 0)
                    continue
                # Cancel: the dialog goes, and the program draws its next frames.
                xwin.wait_for(lambda: not self.viewable(dialog), 10)
                xwin.wait_for(lambda: p.output().count(b"frame") > shown.count(b"frame") + 3, 10)
                self.assertIsNone(p.proc.poll(), "still running after Cancel")

    def viewable(self, window):
        try:
            return window.get_attributes().map_state == xwin.X.IsViewable
        except Exception:
            return False

    def test_a_failed_open_leaves_xlib_as_it_was(self):
        # The window cannot open (no font); a display connection the program opens afterwards is
        # the program's: Xlib's own handlers report a refused request and a lost connection, not
        # the kit's, which would take them for the drawing window's.
        empty_fonts = os.path.join(os.path.dirname(__file__), "no-fonts.conf")
        for case, xlib_says in (("refused", "BadWindow"), ("lost", "X connection to")):
            with self.subTest(case):
                env = dict(os.environ, DISPLAY=self.x.name, FONTCONFIG_FILE=empty_fonts)
                env.pop("WAYLAND_DISPLAY", None)
                p = subprocess.Popen([os.environ["FAILED_OPEN"], case], env=env, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, start_new_session=True)
                try:
                    if case == "lost":
                        self.assertEqual(p.stdout.readline(), b"ready\n")
                        self.x.__exit__()  # the server goes away under the program's connection
                    out, err = p.communicate(timeout=30)
                finally:
                    if p.poll() is None:
                        os.killpg(p.pid, 9)
                    p.wait()
                    if case == "lost":
                        self.x = xwin.Xvfb()
                errors = err.decode()
                self.assertIn("no monospace font", errors)
                self.assertNotIn("drawkit", errors.split("no monospace font", 1)[1])
                self.assertIn(xlib_says, errors)
                self.assertNotIn(b"not reached", out)
                self.assertEqual(p.returncode, 1)

    def test_the_pointer_and_the_mouse_buttons(self):
        # kitdemo's mouse mode prints what pointer() and GetAsyncKeyState(VK_LBUTTON, ...) say as
        # they change, at the window's own size and shown at other sizes.
        for factor in (1, 2, 0.5):
            env = {"DRAWKIT_SCALE": str(factor)}
            with self.subTest(scale=factor), \
                    xwin.Program(KITDEMO, self.x.name, env=env, args=["300", "200", "mouse"]) as p:
                s = self.screen
                lines = kitdemo_mouse.check_the_mouse(self, s, s.window_of(p.proc.pid), p, factor)
                # Without the keyboard focus, a click over the window counts for nothing.
                s.d.set_input_focus(xwin.X.NONE, xwin.X.RevertToNone, xwin.X.CurrentTime)
                s.d.sync()
                time.sleep(0.2)
                s.button(1, True)
                s.button(1, False)
                time.sleep(0.4)
                self.assertEqual(len(lines("press 1")), 3)
                self.assertIsNone(p.proc.poll())

    def test_f12_saves_what_the_window_shows_and_still_counts_as_a_key(self):
        with tempfile.TemporaryDirectory() as folder, \
                xwin.Program(KITDEMO, self.x.name, args=["300", "200", "f12"], cwd=folder) as p:
            s = self.screen
            w = s.window_of(p.proc.pid)
            xwin.wait_for(lambda: p.output().endswith(b"\n"))
            picture = f12_check.check_f12_saves_the_window(self, s, w, p, folder)
            self.assertEqual(picture.rgb(100, 60), (0, 0, 255), "the box's fill, 0xFF0000, is blue")
            # A second press, in the same second or the next, keeps both pictures.
            s.tap("F12")
            xwin.wait_for(lambda: b"F12 2\n" in p.output())
            xwin.wait_for(lambda: len(glob.glob(os.path.join(folder, "kitdemo-*.png"))) == 2)

    def test_repaints_only_on_change(self):
        # driftpad with Ctrl up draws nothing and hides the cursor mark: nothing to repaint.
        with xwin.Program(DRIFTPAD, self.x.name) as p:
            w = self.screen.window_of(p.proc.pid)
            self.screen.focus(w)
            time.sleep(0.5)
            idle = p.fresh_stats()["repaints"]
            self.assertGreater(idle, 0)
            time.sleep(1.0)
            self.assertEqual(p.fresh_stats()["repaints"], idle, "no repaint while nothing changes")
            self.screen.key("Control_L", True)
            xwin.wait_for(lambda: p.stats()["repaints"] > idle + 20)

    def test_failures_exit_1(self):
        # The reason and the kit's message go to stderr at once; where there is a display and a
        # font to draw with, they also show in a box, and the process ends when it is answered.
        empty_fonts = os.path.join(os.path.dirname(__file__), "no-fonts.conf")
        message = "Ошибка: Окно рисования не создано!    "
        cases = [
            ("no display", [DRIFTPAD], {"DISPLAY": None}, "no display", False),
            ("unreachable display", [DRIFTPAD], {"DISPLAY": ":987"}, "cannot open the display", False),
            ("no font", [DRIFTPAD], {"FONTCONFIG_FILE": empty_fonts}, "no monospace font", False),
            ("impossible size", [KITDEMO, "0", "0"], {}, "0 x 0 pixels", True),
        ]
        for name, argv, changes, reason, box in cases:
            with self.subTest(name):
                env = dict(os.environ, DISPLAY=self.x.name)
                env.pop("WAYLAND_DISPLAY", None)
                for k, v in changes.items():
                    if v is None:
                        env.pop(k, None)
                    else:
                        env[k] = v
                started = time.monotonic()
                p = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                     start_new_session=True)
                try:
                    if box:
                        w = self.screen.window_of(p.pid)
                        self.assertEqual(self.screen.title(w), os.path.realpath(argv[0]))
                        # The kit's message as it stands, first; the reason after it.
                        text = self.screen.text_property(w, "_DRAWKIT_DIALOG_MESSAGE")
                        self.assertTrue(text.startswith(message + "\n\n"), text)
                        self.assertIn(reason, text[len(message):])
                        xwin.wait_for(lambda: len(set(self.screen.grab(w).raw)) > 2)
                        self.screen.focus(w)
                        self.screen.tap("Return")
                    self.assertEqual(p.wait(30), 1)
                    if not box:
                        self.assertLess(time.monotonic() - started, 1.0)
                    errors = p.stderr.read().decode()
                finally:
                    if p.poll() is None:
                        os.killpg(p.pid, 9)
                    p.wait()
                    p.stderr.close()
                self.assertIn(reason, errors)
                self.assertIn(message, errors)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[1:], verbosity=2)
