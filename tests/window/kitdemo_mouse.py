"""kitdemo's mouse mode driven through XTEST, for the window tests on Linux and under Wine: the
pointer read as canvas pixels at the window's size, and the buttons' down and pressed-since bits."""

import math
import time

import xwin


def check_the_mouse(test, screen, window, program, factor, timeout=10):
    """Moves the pointer over the window shown at factor times the canvas's 300 x 200 and clicks
    its buttons; test's assertions check what program, kitdemo in mouse mode, printed. Returns
    lines(prefix), the lines it printed that start with prefix."""
    width, height = int(300 * factor), int(200 * factor)
    test.assertEqual(screen.geometry(window)[2:], (width, height))
    screen.focus(window)

    def lines(prefix):
        return [line for line in program.output().decode("cp1251").splitlines() if line.startswith(prefix)]

    def pointer():
        last = lines("pointer")[-1:]
        return last[0].split()[1:] if last else None

    def shows(window_pixel):
        """The canvas pixels that window pixel shows."""
        return range(int(window_pixel / factor), math.ceil((window_pixel + 1) / factor))

    def at(x, y):
        p = pointer()
        return p if p and p[2] == "over" and int(p[0]) in shows(x) and int(p[1]) in shows(y) else None

    # The corners, and window pixel 201 (canvas pixel 100 at twice the size).
    for x, y in ((0, 0), (width - 1, height - 1), (int(201 * factor) // 2, int(99 * factor) // 2)):
        screen.move_pointer(window, x, y)
        last = xwin.wait_for(lambda: at(x, y), timeout)
    # Off the window it is off the canvas, at the last place it was over it.
    screen.move_pointer(window, -5, -5)
    xwin.wait_for(lambda: pointer() == [last[0], last[1], "off"], timeout)
    screen.move_pointer(window, 20, 30)
    xwin.wait_for(lambda: at(20, 30), timeout)
    # Three clicks: three presses, however the queries fall between their downs and ups.
    for _ in range(3):
        screen.button(1, True)
        screen.button(1, False)
        time.sleep(0.2)
    xwin.wait_for(lambda: len(lines("press 1")) == 3, timeout)
    # The right button held a while, then the middle one clicked.
    screen.button(3, True)
    xwin.wait_for(lambda: lines("down 2"), timeout)
    time.sleep(0.3)
    screen.button(3, False)
    xwin.wait_for(lambda: lines("up 2"), timeout)
    screen.button(2, True)
    screen.button(2, False)
    xwin.wait_for(lambda: lines("press 4"), timeout)
    time.sleep(0.2)
    test.assertEqual(lines("press"), ["press 1"] * 3 + ["press 2", "press 4"], "a held button is one press")
    return lines
