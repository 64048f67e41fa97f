"""The README's picture of driftpad on a 1366 x 768 screen with a window manager: the whole
screen after a few seconds of practice, with Ctrl held.
    python3 small_screen.py DRIFTPAD OUT.png"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "window"))
import xwin  # noqa: E402
from Xlib import X  # noqa: E402


def main(driftpad, out):
    with xwin.Xvfb(1366, 768) as x, xwin.WindowManager(x.name):
        s = xwin.Screen(x.name)
        with xwin.Program(driftpad, x.name) as p:
            w = s.window_of(p.proc.pid)
            s.focus(w)
            s.key("Control_L", True)
            time.sleep(2.2)
            s.key("Control_L", False)
            time.sleep(0.3)
            raw = s.root.get_image(0, 0, 1366, 768, X.ZPixmap, 0xFFFFFFFF).data
            xwin.Image(1366, 768, raw).save_png(out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
