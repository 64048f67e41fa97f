"""Typed text, the wheel, the clock and sound in a real X window under a private Xvfb: text typed
through XTEST (Cyrillic from a spare keycode mapped to its keysym first), the wheel as buttons 4
and 5, the click that gives the window the focus, now() against the steady clock, and sounds
under SDL's disk audio driver."""

import os
import struct
import sys
import tempfile
import time
import unittest
import wave

sys.path.insert(0, os.path.dirname(__file__))
import xwin  # noqa: E402

KITDEMO = os.environ.get("KITDEMO", "")
# python-xlib names only the Latin keysyms until their groups are loaded.
xwin.XK.load_keysym_group("cyrillic")
xwin.XK.load_keysym_group("greek")


def numbers(program, prefix):
    """The numbers after prefix on the lines kitdemo printed that start with it."""
    return [int(line.split()[1]) for line in program.output().decode("cp1251").splitlines()
            if line.startswith(prefix + " ")]


def write_wav(path, channels, width, rate, frames):
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(width)
        w.setframerate(rate)
        w.writeframes(frames)


class Input(xwin.WindowTest):
    def map_spare_keys(self, *pairs):
        """Maps spare keycodes, ones with no keysyms, each to a pair of keysym names, unshifted
        and shifted; returns the keycodes. Before the program starts: a mapping changed under
        a running program may reach it after the keys do."""
        d = self.screen.d
        info = d.display.info
        spare = [code for code in range(info.max_keycode, info.min_keycode, -1)
                 if not any(d.get_keyboard_mapping(code, 1)[0])]
        codes = []
        for names, code in zip(pairs, spare):
            keysyms = tuple(xwin.XK.string_to_keysym(name) for name in names)
            self.assertNotIn(0, keysyms, names)
            d.change_keyboard_mapping(code, [keysyms])
            codes.append(code)
        d.sync()
        self.assertEqual(len(codes), len(pairs), "spare keycodes")
        return codes

    def test_typed_text_latin_cyrillic_and_the_console_keys(self):
        zhe, alpha = self.map_spare_keys(("Cyrillic_zhe", "Cyrillic_ZHE"), ("Greek_alpha", "Greek_ALPHA"))
        with xwin.Program(KITDEMO, self.x.name, args=["300", "200", "typing"]) as p:
            s = self.screen
            w = s.window_of(p.proc.pid)
            s.focus(w)
            s.tap("a")
            s.key("Shift_L", True)
            s.tap("b")
            s.key_code(zhe, True)
            s.key_code(zhe, False)
            s.key("Shift_L", False)
            s.key_code(zhe, True)
            s.key_code(zhe, False)
            s.key_code(alpha, True)  # no CP1251 letter: dropped
            s.key_code(alpha, False)
            for key in ("Return", "BackSpace", "Tab", "Escape", "7"):
                s.tap(key)
            expected = [ord("a"), ord("B"), 0xC6, 0xE6, 13, 8, 9, 27, ord("7")]  # Ж, ж in CP1251
            xwin.wait_for(lambda: len(numbers(p, "typed")) >= len(expected), timeout=10)
            time.sleep(0.2)
            self.assertEqual(numbers(p, "typed"), expected)
            # Without the keyboard focus nothing is typed.
            s.d.set_input_focus(xwin.X.NONE, xwin.X.RevertToNone, xwin.X.CurrentTime)
            s.d.sync()
            time.sleep(0.2)
            s.tap("x")
            time.sleep(0.4)
            self.assertEqual(numbers(p, "typed"), expected)
            self.assertIsNone(p.proc.poll())

    def test_buttons_4_and_5_turn_the_wheel(self):
        with xwin.Program(KITDEMO, self.x.name, args=["300", "200", "typing"]) as p:
            s = self.screen
            w = s.window_of(p.proc.pid)
            s.focus(w)
            s.move_pointer(w, 150, 100)
            time.sleep(0.2)
            for _ in range(3):
                s.button(4, True)
                s.button(4, False)
            xwin.wait_for(lambda: sum(numbers(p, "wheel")) == 3)
            for _ in range(5):
                s.button(5, True)
                s.button(5, False)
            xwin.wait_for(lambda: sum(numbers(p, "wheel")) == -2)
            time.sleep(0.3)
            self.assertEqual(sum(n for n in numbers(p, "wheel") if n > 0), 3, "away from the user is positive")
            self.assertEqual(sum(n for n in numbers(p, "wheel") if n < 0), -5)

    def test_the_click_that_gives_the_focus_counts(self):
        with xwin.Program(KITDEMO, self.x.name, args=["300", "200", "mouse"]) as p:
            s = self.screen
            w = s.window_of(p.proc.pid)
            s.d.set_input_focus(xwin.X.NONE, xwin.X.RevertToNone, xwin.X.CurrentTime)
            s.move_pointer(w, 150, 100)
            xwin.wait_for(lambda: b"pointer 150 100 over" in p.output())
            # A press with no focus after it counts for nothing ...
            s.button(1, True)
            s.button(1, False)
            time.sleep(0.4)
            self.assertEqual(numbers(p, "press"), [])
            # ... and one that the focus follows, as a click-to-focus window manager gives it, counts.
            s.button(1, True)
            s.focus(w)
            s.button(1, False)
            xwin.wait_for(lambda: numbers(p, "press") == [1])
            time.sleep(0.3)
            self.assertEqual(numbers(p, "press"), [1], "once")

    def test_now_counts_milliseconds_on_a_steady_clock(self):
        began = time.monotonic()
        with xwin.Program(KITDEMO, self.x.name, args=["300", "200", "clock"]) as p:
            line = xwin.wait_for(lambda: [l for l in p.output().decode("cp1251").splitlines() if l.startswith("clock ")])
            lived = (time.monotonic() - began) * 1000
            before, after, steady = map(float, line[0].split()[1:])
            self.assertGreaterEqual(before, 0)
            self.assertLess(before, lived, "counted from createWindow, after the process began")
            self.assertGreaterEqual(after - before, 100)
            self.assertAlmostEqual(after - before, steady, delta=1.0)
            self.assertNotEqual(after, int(after), "with a fraction")

    def test_sounds_under_the_disk_driver_and_without_a_device(self):
        with tempfile.TemporaryDirectory() as folder:
            # Samples unlike one another and unlike silence, so that a lost, swapped or converted
            # byte shows.
            stereo = b"".join(struct.pack("<hh", 1000 + (37 * i) % 20000, -2000 - (53 * i) % 20000) for i in range(3000))
            mono = bytes(40 + (i * 7) % 200 for i in range(4000))
            write_wav(os.path.join(folder, "stereo.wav"), 2, 2, 22050, stereo)
            write_wav(os.path.join(folder, "mono.wav"), 1, 1, 11025, mono)
            with open(os.path.join(folder, "text.wav"), "w") as f:
                f.write("not a sound\n")
            out = os.path.join(folder, "out.raw")
            cases = [
                ("stereo.wav", "disk", 1, stereo, ""),
                ("mono.wav", "disk", 1, mono, ""),
                ("text.wav", "disk", 0, None, "not a WAV sound"),
                ("stereo.wav", "nonesuch", 0, None, "no audio device ("),
            ]
            for name, driver, played, samples, said in cases:
                with self.subTest(name=name, driver=driver):
                    if os.path.exists(out):
                        os.remove(out)
                    env = {"SDL_AUDIODRIVER": driver, "SDL_DISKAUDIOFILE": out}
                    path = os.path.join(folder, name)
                    with xwin.Program(KITDEMO, self.x.name, env=env, args=["300", "200", "sound", path]) as p:
                        xwin.wait_for(lambda: b"played" in p.output())
                        self.assertEqual(numbers(p, "played"), [played])
                        if samples:
                            xwin.wait_for(lambda: os.path.exists(out) and samples in open(out, "rb").read(), timeout=20)
                        else:
                            told = [l for l in p.errors().decode().splitlines() if "cannot play" in l]
                            self.assertEqual(len(told), 1, "one line")
                            self.assertTrue(told[0].startswith(f"drawkit: cannot play {path}: {said}"), told)
                            self.assertFalse(os.path.exists(out) and open(out, "rb").read().strip(b"\0"), "nothing played")
                        # The program goes on, drawing.
                        w = self.screen.window_of(p.proc.pid)
                        xwin.wait_for(lambda: self.screen.grab(w).count((0, 128, 0)) > 0)
                        self.assertIsNone(p.proc.poll())


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[1:], verbosity=2)
