"""F12 in a real window, for the window tests on Linux and under Wine: kitdemo in f12 mode saves
what its window shows, and the file must hold exactly that."""

import glob
import os

import xwin

GREY = (192, 192, 192)


def check_f12_saves_the_window(test, screen, window, program, folder):
    """Waits for kitdemo's console line, presses F12 and checks the file it saves in folder: its
    name, the line on stderr that names it, its size and every pixel against a grab of the window.
    Returns the picture read back."""
    xwin.wait_for(lambda: screen.grab(window).count(GREY, (0, 0, 300, 8)) > 30)  # the console's line
    screen.focus(window)
    shown = screen.grab(window)
    screen.tap("F12")
    xwin.wait_for(lambda: b"F12 1\n" in program.output())
    saved = xwin.wait_for(lambda: glob.glob(os.path.join(folder, "kitdemo-*.png")))
    name = os.path.basename(saved[0])
    test.assertRegex(name, r"^kitdemo-\d{8}-\d{6}\.png$")
    xwin.wait_for(lambda: f"saved the window's picture as {name}".encode() in program.errors())
    picture = xwin.read_png(saved[0])
    test.assertEqual((picture.width, picture.height), (300, 200))
    differ = [(x, y) for y in range(200) for x in range(300) if picture.rgb(x, y) != shown.rgb(x, y)]
    test.assertEqual(differ, [], "the file holds what the window shows")
    return picture
