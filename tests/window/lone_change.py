"""kitdemo's lone mode timed in a real window, for the window tests on Linux and under Wine: after
each rest the program makes one change and then works outside the kit, so nothing but the change
itself can bring the repaint that shows it."""

import os
import sys
import time

import xwin
from Xlib import X

# How soon a lone change must show. A grab that begins this long after the change was made and
# still shows an older round proves it late; a grab slowed by a loaded machine proves nothing.
# Such a machine may also hold the program or the X server back now and then: one round in a
# hundred may be late, but none by LATEST. A change that waits for the window loop's idle check
# (a quarter of a second) is later than that.
SHOWN_WITHIN = 0.020
LATEST = 0.150
BOX = (110, 110)  # inside the box the program draws each round


def round_shown(raw):
    """The round whose colour the pixel (blue, green, red, unused bytes) has, or -1."""
    blue, green, red = raw[0], raw[1], raw[2]
    return red + 256 * (green - 100) if blue == 200 and green in (100, 101) else -1


def check_lone_changes(test, window, program, times_path, rounds=300):
    """Grabs the box's pixel over and over while program, kitdemo in lone mode writing its change
    times to times_path, runs rounds rounds; each change must show within SHOWN_WITHIN."""
    grabs = []  # (when the grab began on the program's clock, the round it shows)
    deadline = time.monotonic() + rounds * 0.1 + 60
    while not grabs or grabs[-1][1] < rounds:
        test.assertLess(time.monotonic(), deadline, f"round {grabs[-1][1] if grabs else -1} of {rounds} shown")
        test.assertIsNone(program.proc.poll(), "the program runs")
        began = program.clock()
        grabs.append((began, round_shown(window.get_image(*BOX, 1, 1, X.ZPixmap, 0xFFFFFFFF).data)))
        time.sleep(0.001)
    with open(times_path) as f:
        made = {int(r): int(ns) / 1e9 for r, ns in (line.split() for line in f if line.endswith("\n"))}
    late, seen = [], []
    for r in range(rounds):
        test.assertIn(r, made, "the program wrote the time of each change")
        # How late the change is at least: the last grab that still showed an older round.
        proven = max((began - made[r] for began, shown in grabs if shown < r), default=0)
        seen.append(next(began for began, shown in grabs if shown >= r) - made[r])
        if proven >= SHOWN_WITHIN:
            late.append((proven, f"round {r} ({'after a pause' if r % 2 == 0 else 'outside the kit'}): "
                                 f"{1000 * proven:.0f} ms or more"))
    seen.sort()
    print(f"\nlone changes first seen by a grab begun after them: median {1000 * seen[rounds // 2]:.1f} ms, "
          f"slowest {1000 * seen[-1]:.1f} ms; {len(late)} proven later than {1000 * SHOWN_WITHIN:.0f} ms",
          file=sys.stderr)
    if len(late) > rounds // 100 or any(proven >= LATEST for proven, _ in late):
        test.fail(f"{len(late)} of {rounds} lone changes showed late: " + ", ".join(text for _, text in late[:8]))


def times_file(tmpdir=None):
    """A fresh path for the program's change times."""
    tmpdir = tmpdir or os.environ.get("TMPDIR", "/tmp")
    return os.path.join(tmpdir, f"lone.{os.getpid()}.{time.monotonic_ns()}")
