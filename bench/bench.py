"""The benchmarks: pacing, repaint, drawing, CPU, memory and start-up, printed as one table of
medians and of ratios measured in the same run, then a soak of driftpad with Ctrl and Shift held.
Where DRAWKIT_WINDOWS_BUILD names the Windows build, a second table sets its .exe files under Wine
beside the Linux build; where DRAWKIT_WEB_BUILD names the web build, a third measures its pages in
headless Chromium; where DRAWKIT_FUZZ_BUILD names the fuzz build, a fourth gives each fuzz target's
inputs a second and coverage over a run of FUZZ_SECONDS.
    python3 bench.py BUILD_DIRECTORY [SOAK_SECONDS]"""

import gzip
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "window"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "wine"))
import xwin  # noqa: E402
import wineprefix  # noqa: E402

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
SOAK_SECONDS = float(sys.argv[2]) if len(sys.argv) > 2 else 180
DRIFTPAD = os.path.join(BUILD, "driftpad", "driftpad")
QUADBOUNCE = os.path.join(BUILD, "quadbounce", "quadbounce")
PROBE = os.path.join(BUILD, "bench", "probe")
KITDEMO = os.path.join(BUILD, "tests", "kitdemo")
BARE = os.path.join(BUILD, "bench", "bare_surface")
DRAW_BENCH = os.path.join(BUILD, "bench", "draw_bench")
WAKE_PROBE = os.path.join(BUILD, "bench", "wake_probe")
TMP = tempfile.mkdtemp(prefix="drawkit-bench.")
ROWS = []
LINUX = {}  # the Linux figures the Windows table sets beside its own
WINDOWS_ROWS = []
WEB_ROWS = []
FUZZ_ROWS = []
FUZZ_SECONDS = 30


def row(name, value, unit, goal=None, ok=None, rows=ROWS):
    rows.append((name, value, unit, goal or "", "" if ok is None else ("yes" if ok else "NO")))


def stats_of(path):
    with open(path) as f:
        return {line.split()[0]: line.split()[1:] for line in f}


def number(stats, key):
    return int(stats[key][0])


def cpu_seconds(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def peak_rss_mb(pid):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("VmHWM:"):
            return int(line.split()[1]) / 1024
    return 0.0


class Run:
    """A program in a window with statistics; snapshots give rates over exact intervals."""

    def __init__(self, screen, display, argv, keys=(), env=None, clock_ns=time.monotonic_ns):
        self.started = clock_ns()  # on the clock of the statistics' times
        self.program = xwin.Program(argv[0], display, tmpdir=TMP, args=argv[1:], env=env)
        self.stats = self.program.stats_path
        self.window = screen.window_of(self.program.proc.pid)
        screen.focus(self.window)
        for k in keys:
            screen.key(k, True)
        if (env or {}).get("DRAWKIT_STATS") != "":  # an empty name: no statistics
            xwin.wait_for(lambda: os.path.exists(self.stats))

    def snapshot(self):
        return stats_of(self.stats), time.monotonic(), cpu_seconds(self.program.proc.pid)

    def close(self):
        self.program.__exit__()


def rate(a, b, key):
    seconds = (number(b[0], "written_ns") - number(a[0], "written_ns")) / 1e9
    return (number(b[0], key) - number(a[0], key)) / seconds


def recent_median(stats):
    return statistics.median(int(v) for v in stats["recent_repaint_ns"])


def soak(screen, display):
    """driftpad with Ctrl and Shift held: a level rise and a message every 300 ms or so. The
    frame rate must hold from the first interval to the last, and the memory stay flat."""
    r = Run(screen, display, [DRIFTPAD], keys=["Control_L", "Shift_L"])
    time.sleep(2.0)
    interval = SOAK_SECONDS / 6
    rates, rss = [], [peak_rss_mb(r.program.proc.pid)]
    a = r.snapshot()
    for _ in range(6):
        time.sleep(interval)
        b = r.snapshot()
        rates.append(rate(a, b, "sleeps"))
        rss.append(peak_rss_mb(r.program.proc.pid))
        a = b
    out = len(r.program.output())
    r.close()
    steady = min(rates) >= 0.9 * max(rates)
    row(f"soak {SOAK_SECONDS:.0f} s, Ctrl+Shift: pauses/s per sixth", " ".join(f"{v:.2f}" for v in rates), "/s",
        "steady (min >= 0.9 max)", steady)
    row("  peak RSS at start and end", f"{rss[0]:.1f} {rss[-1]:.1f}", "MB", "flat (+1 MB)", rss[-1] <= rss[0] + 1)
    row("  bytes written to stdout", str(out), "B")


def thread_cpu_seconds(pid):
    """CPU seconds of each thread of the process."""
    found = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            fields = open(f"/proc/{pid}/task/{tid}/stat").read().rsplit(")", 1)[1].split()
            found[tid] = (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
        except OSError:
            pass
    return found


def loop_cpu(run, xserver_pid, argv, seconds=4.0):
    """For a program whose own thread never waits: the % of a core that its other threads (the
    window thread and the stdout reader) and the X server take, over seconds."""
    r = run(argv)
    pid = r.program.proc.pid
    time.sleep(1.0)
    a, ax, at = thread_cpu_seconds(pid), cpu_seconds(xserver_pid), time.monotonic()
    time.sleep(seconds)
    b, bx, bt = thread_cpu_seconds(pid), cpu_seconds(xserver_pid), time.monotonic()
    r.close()
    used = sorted((b[t] - a.get(t, 0.0) for t in b), reverse=True)
    return 100 * sum(used[1:]) / (bt - at), 100 * (bx - ax) / (bt - at)


def partial_frames(screen, window, grabs=300):
    """Of grabs of kitdemo's bars one row through them, how many show other than all 20 bars."""
    partial = 0
    for _ in range(grabs):
        row = window.get_image(0, 300, 800, 1, xwin.X.ZPixmap, 0xFFFFFFFF).data
        green = [row[i + 1] > 100 and row[i + 2] < 50 for i in range(0, len(row), 4)]
        bars = sum(1 for x in range(1, len(green)) if green[x] and not green[x - 1]) + green[0]
        partial += bars != 20
        time.sleep(0.007)
    return partial


def prefix_cpu_seconds(program):
    """CPU time of the processes of the Windows build's Wine prefix: (the program's, wineserver's,
    that of Wine's other processes: its services, device drivers and desktop)."""
    parts = [0.0, 0.0, 0.0]
    for name, seconds in wineprefix.prefix_cpu_seconds().items():
        parts[0 if name == program else 1 if name.startswith("wineserver") else 2] += seconds
    return parts


def windows_row(name, linux, windows, unit, goal=None, ok=None):
    WINDOWS_ROWS.append((name, linux, windows, unit, goal or "", "" if ok is None else ("yes" if ok else "NO")))


def windows():
    """The .exe files under Wine, on an Xvfb of their own with openbox (Wine's boxes and window
    changes stall without a window manager), measured as the Linux build is."""
    build = wineprefix.BUILD
    exe = {name: os.path.join(build, name, f"{name}.exe") for name in ("driftpad", "quadbounce")}
    probe, bare_blit = (os.path.join(build, "bench", f"{n}.exe") for n in ("probe", "bare_blit"))
    kitdemo = os.path.join(build, "tests", "wine", "kitdemo.exe")
    wineprefix.prepare_prefix()
    wine_ns = lambda: time.clock_gettime_ns(time.CLOCK_MONOTONIC_RAW)  # noqa: E731

    def run(screen, display, argv, env=None, **kwargs):
        return Run(screen, display, ["wine", *argv], env=dict(wineprefix.wine_env(display), **(env or {})),
                   clock_ns=wine_ns, **kwargs)

    with xwin.Xvfb(1280, 1100) as x, xwin.WindowManager(x.name):
        screen = xwin.Screen(x.name)
        paces = []
        for _ in range(3):
            r = run(screen, x.name, [exe["driftpad"]], keys=["Control_L"])
            time.sleep(0.3)
            a = r.snapshot()
            time.sleep(2.0)
            paces.append(rate(a, r.snapshot(), "sleeps"))
            r.close()
            wineprefix.stop_wine()
        fps = statistics.median(paces)
        windows_row("driftpad practice, frames/s", f"{LINUX['pace']:.1f}", f"{fps:.1f}", "/s", ">= 97", fps >= 97)

        # The frame rate from the kit's statistics; the CPU also from a run as users have it, with
        # no statistics file (each write of it is a few calls into wineserver).
        cpu = {}
        for stats in (True, False):
            r = run(screen, x.name, [exe["quadbounce"]], env={} if stats else {"DRAWKIT_STATS": ""})
            time.sleep(1.0)
            a = time.monotonic(), prefix_cpu_seconds("quadbounce.exe"), r.snapshot()[0] if stats else None
            time.sleep(10.0)
            b = time.monotonic(), prefix_cpu_seconds("quadbounce.exe"), r.snapshot()[0] if stats else None
            r.close()
            wineprefix.stop_wine()
            if stats:
                quad_fps = rate((a[2],), (b[2],), "sleeps")
            cpu[stats] = [100 * (after - before) / (b[0] - a[0]) for before, after in zip(a[1], b[1])]
        windows_row("quadbounce, frames/s", f"{LINUX['quad_fps']:.2f}", f"{quad_fps:.2f}", "/s", ">= 19.8",
                    quad_fps >= 19.8)
        program, server, others = cpu[False]
        windows_row("quadbounce, CPU over 10 s: the program + wineserver", f"{LINUX['quad_cpu']:.1f}",
                    f"{program + server:.1f}", "% of a core", "<= 3", program + server <= 3)
        windows_row("  the program alone, wineserver alone", "", f"{program:.1f} {server:.1f}", "% of a core")
        windows_row("  Wine's other processes (services, devices)", "", f"{others:.1f}", "% of a core")
        windows_row("  the program + wineserver, statistics file written", "", f"{sum(cpu[True][:2]):.1f}",
                    "% of a core")

        env = wineprefix.wine_env(x.name)
        bare = statistics.median(int(v) for v in subprocess.run(
            ["wine", bare_blit, "1000", "1000", "300"], env=env, capture_output=True, check=True).stdout.split())
        wineprefix.stop_wine()
        r = run(screen, x.name, [probe, "whole"])
        time.sleep(3.0)
        whole = recent_median(r.snapshot()[0])
        r.close()
        wineprefix.stop_wine()
        windows_row("bare update 1000x1000 (Linux: SDL surface, Windows: BitBlt)", f"{LINUX['bare'] / 1e3:.0f}",
                    f"{bare / 1e3:.0f}", "us")
        windows_row("repaint, whole canvas + full console", f"{LINUX['whole'] / 1e3:.0f}", f"{whole / 1e3:.0f}", "us")
        windows_row("  ratio to the bare update", f"{LINUX['whole'] / LINUX['bare']:.2f}", f"{whole / bare:.2f}", "x")

        r = run(screen, x.name, [kitdemo, "bars"])
        time.sleep(1.0)
        partial = partial_frames(screen, r.window)
        r.close()
        wineprefix.stop_wine()
        windows_row("clear + 20 bars + sleep(16): grabs showing a frame half drawn", f"{LINUX['partial']}/300",
                    f"{partial}/300", "grabs", "0", partial == 0)
        loops = {}
        for mode in ("sleep0", "nosleep"):
            loops[mode] = loop_cpu(lambda argv: run(screen, x.name, argv), x.proc.pid, [kitdemo, mode])
            wineprefix.stop_wine()
        windows_row("sleep(0) loop: the kit's threads besides the program's", f"{LINUX['sleep0'][0]:.1f}",
                    f"{loops['sleep0'][0]:.1f}", "% of a core")
        windows_row("  the same drawing without pauses", f"{LINUX['nosleep'][0]:.1f}", f"{loops['nosleep'][0]:.1f}",
                    "% of a core")
        windows_row("  the X server, with sleep(0) / without", f"{LINUX['sleep0'][1]:.1f} {LINUX['nosleep'][1]:.1f}",
                    f"{loops['sleep0'][1]:.1f} {loops['nosleep'][1]:.1f}", "% of a core")

        # Start-up with the prefix made: from a stopped prefix (wineserver starts too), and with
        # the prefix's wineserver already running.
        for name in ("driftpad", "quadbounce"):
            for warm in (False, True):
                server = subprocess.Popen(["wineserver", "-f", "-p"], env=env) if warm else None
                if server:
                    time.sleep(0.5)
                times = []
                for _ in range(5):
                    r = run(screen, x.name, [exe[name]])
                    xwin.wait_for(lambda: number(stats_of(r.stats), "first_paint_ns") > 0)
                    times.append((number(stats_of(r.stats), "first_paint_ns") - r.started) / 1e6)
                    r.close()
                    if not warm:
                        wineprefix.stop_wine()
                wineprefix.stop_wine()
                if server:
                    server.wait(30)
                start = statistics.median(times)
                label = "wineserver running" if warm else "prefix stopped"
                windows_row(f"{name} start-up, exec to first frame ({label})", f"{LINUX[f'{name} start']:.0f}",
                            f"{start:.0f}", "ms", "<= 1000", start <= 1000)


# What a first visit of driftpad's page fetched before the page's libraries were cut to what the
# kit uses (.html, .js and .wasm, the font inside; gzip as tools/web_serve.py sends them). A page's
# goal is half of each.
WEB_FIRST_VISIT_BEFORE = {"raw": 2641003, "gzip": 962922}


def first_visit_bytes(page, build=""):
    """What a first visit of a page fetches, raw and as tools/web_serve.py sends it (gzip -9): its
    .html and the .js and .wasm of its build ("", or "asyncify." for a browser that lacks the
    suspended waits)."""
    raw = packed = 0
    for file in (f"{page}.html", f"{page}.{build}js", f"{page}.{build}wasm"):
        with open(os.path.join(os.environ["DRAWKIT_WEB_BUILD"], file), "rb") as f:
            data = f.read()
        raw += len(data)
        packed += len(gzip.compress(data, 9, mtime=0))
    return raw, packed


def web():
    """The pages in headless Chromium (web_bench.js): pace, each gallery page's first frame and
    what its first visit fetches."""
    env = dict(os.environ, WEB_BUILD=os.environ["DRAWKIT_WEB_BUILD"],
               WEB_REFERENCE=os.path.join(BUILD, "tests", "web_reference"))
    out = subprocess.run(["node", os.path.join(HERE, "web_bench.js")], env=env, capture_output=True, check=True,
                         text=True).stdout
    m = json.loads(out.strip().splitlines()[-1])

    def add(*args):
        row(*args, rows=WEB_ROWS)

    # driftpad's pace counted as the desktop's bench counts it (0.3 s to 2.3 s of holding Ctrl),
    # and, for what a player meets, from the press to the release.
    for waits, title in (("suspended", "waits suspended by the browser"), ("asyncify", ".asyncify build")):
        p = m[waits]
        pace = p["driftpad_fps"] / 100
        add(f"driftpad practice, frames/s ({title})", f"{p['driftpad_fps']:.1f}", "/s")
        add("  of its limit (100/s)", f"{pace:.3f}", "x", ">= 0.97", pace >= 0.97)
        add("  from the press to the release", f"{p['driftpad_from_press_fps']:.1f}", "/s")
        add(f"quadbounce, frames/s ({title})", f"{p['quadbounce_fps']:.2f}", "/s", ">= 19 (0.95 x 20)",
            p["quadbounce_fps"] >= 19)
    raw_goal, gzip_goal = WEB_FIRST_VISIT_BEFORE["raw"] // 2, WEB_FIRST_VISIT_BEFORE["gzip"] // 2
    for name, ms in m["first_frame_ms"].items():
        add(f"{name} page opened to first frame", f"{ms:.0f}", "ms", "<= 300", ms <= 300)
        for build, title in (("", ""), ("asyncify.", ", .asyncify build")):
            raw, packed = first_visit_bytes(name, build)
            add(f"  its first visit{title}, raw", f"{raw / 1024:.0f}", "KiB", f"<= {raw_goal / 1024:.0f} (half)",
                raw <= raw_goal)
            add(f"  its first visit{title}, gzip -9", f"{packed / 1024:.0f}", "KiB",
                f"<= {gzip_goal / 1024:.0f} (half)", packed <= gzip_goal)
    add("errors in the pages' consoles", str(len(m["errors"])), "", "0", not m["errors"])


def fuzz():
    """The fuzz targets, all at once as ./project.sh fuzz runs them (fuzz/fuzz.py's summary)."""
    build = os.environ["DRAWKIT_FUZZ_BUILD"]
    subprocess.run([sys.executable, os.path.join(HERE, "..", "fuzz", "fuzz.py"), build, str(FUZZ_SECONDS)],
                   stdout=subprocess.DEVNULL, check=False)
    with open(os.path.join(build, "fuzz", "summary.json")) as f:
        summary = json.load(f)
    for t in summary["targets"]:
        FUZZ_ROWS.append((t["target"], t["inputs"], t["per_second"], t["cov"], t["ft"], t["corpus"],
                          "NO: " + " ".join(t["kept"]) if t["fault"] else "yes"))


def table(header, rows):
    widths = [max(len(str(r[i])) for r in rows + [header]) for i in range(len(header))]
    line = lambda r: "| " + " | ".join(str(c).ljust(w) for c, w in zip(r, widths)) + " |"  # noqa: E731
    print(line(header))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for r in rows:
        print(line(r))


def main():
    with xwin.Xvfb() as x:
        screen = xwin.Screen(x.name)

        # Pacing, CPU and memory. driftpad's practice runs until the ellipse first touches the
        # edge (2.67 s at 100 frames a second); quadbounce for 10 s.
        paces = []
        for _ in range(3):
            r = Run(screen, x.name, [DRIFTPAD], keys=["Control_L"])
            time.sleep(0.3)
            a = r.snapshot()
            time.sleep(2.0)
            b = r.snapshot()
            paces.append(rate(a, b, "sleeps"))
            time.sleep(8.0)
            drift_rss = peak_rss_mb(r.program.proc.pid)
            r.close()
        fps = statistics.median(paces)
        row("driftpad practice, frames/s", f"{fps:.1f}", "/s", ">= 97 (0.97 x 100)", fps >= 97)
        LINUX["pace"] = fps

        r = Run(screen, x.name, [QUADBOUNCE])
        time.sleep(0.5)
        a = r.snapshot()
        time.sleep(10.0)
        b = r.snapshot()
        quad_fps = rate(a, b, "sleeps")
        quad_cpu = 100 * (b[2] - a[2]) / (b[1] - a[1])
        quad_rss = peak_rss_mb(r.program.proc.pid)
        r.close()
        row("quadbounce, frames/s", f"{quad_fps:.2f}", "/s", ">= 19.4 (0.97 x 20)", quad_fps >= 19.4)
        LINUX["quad_fps"], LINUX["quad_cpu"] = quad_fps, quad_cpu
        row("quadbounce, process CPU over 10 s", f"{quad_cpu:.1f}", "% of a core", "<= 3", quad_cpu <= 3)
        row("driftpad, peak RSS after 10 s", f"{drift_rss:.1f}", "MB", "<= 40", drift_rss <= 40)
        row("quadbounce, peak RSS after 10 s", f"{quad_rss:.1f}", "MB", "<= 40", quad_rss <= 40)

        # Repaint: the kit's repaint of a 1000 x 1000 canvas under a full console, against a
        # bare window-surface update of the same size, each the median of its recent repaints.
        env = dict(os.environ, DISPLAY=x.name)
        bare = statistics.median(int(v) for v in subprocess.run(
            [BARE, "1000", "1000", "300"], env=env, capture_output=True, check=True).stdout.split())
        medians = {}
        for mode in ("whole", "console"):
            r = Run(screen, x.name, [PROBE, mode])
            time.sleep(3.0)
            medians[mode] = recent_median(r.snapshot()[0])
            r.close()
        row("bare surface update 1000x1000", f"{bare / 1e3:.0f}", "us")
        LINUX["bare"], LINUX["whole"] = bare, medians["whole"]
        ratio = medians["whole"] / bare
        row("repaint, whole canvas + full console", f"{medians['whole'] / 1e3:.0f}", "us")
        row("  ratio to the bare update", f"{ratio:.2f}", "x", "<= 1.5", ratio <= 1.5)
        row("repaint, 100 rows changed + full console", f"{medians['console'] / 1e3:.0f}", "us")
        row("  ratio to the bare update", f"{medians['console'] / bare:.2f}", "x")
        # The same whole-canvas repaint shown smaller (a small screen) and twice the size (a dense
        # one): the picture is scaled, the console drawn at the shown size.
        for factor in ("0.72", "2"):
            r = Run(screen, x.name, [PROBE, "whole"], env={"DRAWKIT_SCALE": factor})
            time.sleep(3.0)
            scaled = recent_median(r.snapshot()[0])
            r.close()
            row(f"repaint, whole canvas + full console, shown at x{factor}", f"{scaled / 1e3:.0f}", "us",
                "<= 5000 (half the 10 ms follow)", scaled <= 5e6)
            row("  ratio to the unscaled repaint", f"{scaled / medians['whole']:.2f}", "x")
        # A repaint overlaps with the server's copy only where a woken thread can run on
        # another core than its busy waker.
        same, rounds, wake_us = subprocess.run([WAKE_PROBE], capture_output=True, check=True, text=True).stdout.split()
        row("  woken thread run on its busy waker's core", f"{same}/{rounds}", "times")
        row("    after", f"{float(wake_us):.0f}", "us")

        r = Run(screen, x.name, [PROBE, "busy"])
        time.sleep(0.5)
        a = r.snapshot()
        time.sleep(3.0)
        b = r.snapshot()
        busy = rate(a, b, "repaints")
        latency = number(b[0], "latency_max_ns") / 1e6
        r.close()
        row("repaints/s while drawing without pause", f"{busy:.0f}", "/s", ">= 90", busy >= 90)
        row("  longest change-to-screen", f"{latency:.1f}", "ms")

        # A clear-and-redraw loop with a pause: no grab may show a frame half drawn. A loop of a
        # small drawing and sleep(0): the window thread costs what the same drawing without pauses
        # costs, the X server little.
        r = Run(screen, x.name, [KITDEMO, "bars"])
        time.sleep(0.5)
        partial = partial_frames(screen, r.window)
        r.close()
        row("clear + 20 bars + sleep(16): grabs showing a frame half drawn", f"{partial}/300", "grabs", "0",
            partial == 0)
        LINUX["partial"] = partial
        run = lambda argv: Run(screen, x.name, argv)  # noqa: E731
        for mode in ("sleep0", "nosleep"):
            LINUX[mode] = loop_cpu(run, x.proc.pid, [KITDEMO, mode])
        row("sleep(0) loop: the kit's threads besides the program's", f"{LINUX['sleep0'][0]:.1f}", "% of a core",
            "<= 2 x without pauses", LINUX["sleep0"][0] <= max(2 * LINUX["nosleep"][0], 10))
        row("  the same drawing without pauses", f"{LINUX['nosleep'][0]:.1f}", "% of a core")
        row("  the X server, with sleep(0) / without", f"{LINUX['sleep0'][1]:.1f} {LINUX['nosleep'][1]:.1f}",
            "% of a core", "<= 10", LINUX["sleep0"][1] <= 10)

        # Start-up: exec to the end of the first repaint.
        for name, path in (("driftpad", DRIFTPAD), ("quadbounce", QUADBOUNCE)):
            times = []
            for _ in range(5):
                r = Run(screen, x.name, [path])
                xwin.wait_for(lambda: number(stats_of(r.stats), "first_paint_ns") > 0)
                times.append((number(stats_of(r.stats), "first_paint_ns") - r.started) / 1e6)
                r.close()
            start = statistics.median(times)
            row(f"{name} start-up, exec to first frame", f"{start:.0f}", "ms", "<= 150", start <= 150)
            LINUX[f"{name} start"] = start

        soak(screen, x.name)

    # Drawing, in process.
    out = subprocess.run([DRAW_BENCH, "--benchmark_format=json", "--benchmark_repetitions=5",
                          "--benchmark_report_aggregates_only=true"], capture_output=True, check=True).stdout
    medians = {b["run_name"]: b["real_time"] for b in json.loads(out)["benchmarks"] if b.get("aggregate_name") == "median"}
    kit, scan = medians["KitEllipse"], medians["ScanlineEllipse"]
    row("driftpad frame drawing (400x200 ellipse)", f"{kit / 1e3:.1f}", "us")
    row("  plain scanline fill of it", f"{scan / 1e3:.1f}", "us")
    row("  ratio", f"{kit / scan:.2f}", "x", "<= 4", kit / scan <= 4)
    row("repaint compose in process (copy + full console)", f"{medians['RepaintCompose'] / 1e3:.0f}", "us")
    row("  the whole canvas scaled to 720x720 in process", f"{medians['ScaleWhole/720'] / 1e3:.0f}", "us")
    row("  the whole canvas scaled to 2000x2000 in process", f"{medians['ScaleWhole/2000'] / 1e3:.0f}", "us")
    load, at, scaled = medians["LoadPng1000"], medians["DrawImage/0"], medians["DrawImage/750"]
    row("loadImage of a 1000x1000 PNG", f"{load:.1f}", "ms")
    row("drawImage of it at its size, blended", f"{at:.2f}", "ms", "<= 5", at <= 5)
    row("drawImage of it scaled to 750x750", f"{scaled:.2f}", "ms", "<= 5", scaled <= 5)

    for arg, name in enumerate(("lines", "arcs (400x200 box, 250 degrees)", "pies (the same slice)", "pixels")):
        kit, cairo = medians[f"KitShapes/{arg}"], medians[f"CairoShapes/{arg}"]
        row(f"{name} through the kit", f"{1e9 / kit:.0f}", "/s")
        row(f"  straight on Cairo", f"{1e9 / cairo:.0f}", "/s")
        row(f"  the kit's overhead", f"{kit / cairo:.2f}", "x", "<= 1.3", kit / cairo <= 1.3)
    every = medians["SetEveryPixel"]
    row("setPixel over every pixel of 1000x1000", f"{every:.1f}", "ms", "<= 50", every <= 50)

    if os.environ.get("DRAWKIT_WINDOWS_BUILD"):
        windows()
    if os.environ.get("DRAWKIT_WEB_BUILD"):
        web()
    if os.environ.get("DRAWKIT_FUZZ_BUILD"):
        fuzz()
    table(("measure", "median", "unit", "goal", "met"), ROWS)
    if WINDOWS_ROWS:
        print("\nThe Windows build under Wine, beside the Linux build (medians; goals are the Windows build's):\n")
        table(("measure", "Linux", "Windows", "unit", "goal", "met"), WINDOWS_ROWS)
    if WEB_ROWS:
        print("\nThe gallery's pages in headless Chromium (driftpad's pace the median of 3 runs, first frames of 5):\n")
        table(("measure", "value", "unit", "goal", "met"), WEB_ROWS)
    if FUZZ_ROWS:
        print(f"\nThe fuzz targets under ASan and UBSan, {FUZZ_SECONDS} s each, all at once (a core each):\n")
        table(("target", "inputs", "inputs/s", "cov (edges)", "ft (features)", "corpus", "clean"), FUZZ_ROWS)
    print(f"\nmachine: {os.cpu_count()} cores, {os.uname().release}; load average {os.getloadavg()[0]:.2f}")
    return 0 if all(not r[-1].startswith("NO") for r in ROWS + WINDOWS_ROWS + WEB_ROWS + FUZZ_ROWS) else 1


if __name__ == "__main__":
    sys.exit(main())
