"""The Windows build's own Wine prefix, and how a Windows program runs in it: the prefix lives in
the Windows build folder, which DRAWKIT_WINDOWS_BUILD names (build-windows by default)."""

import os
import subprocess
import time

BUILD = os.path.abspath(os.environ.get("DRAWKIT_WINDOWS_BUILD", "build-windows"))
PREFIX = os.path.join(BUILD, "wine-prefix")


def wine_env(display=None):
    env = dict(os.environ, WINEPREFIX=PREFIX, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
    if display:
        env["DISPLAY"] = display
    return env


def wine_clock():
    """Seconds on the clock of a Windows program's steady clock under Wine: the host's raw
    monotonic clock, which parts from the slewed one by up to 0.05 % of the uptime."""
    return time.clock_gettime(time.CLOCK_MONOTONIC_RAW)


def windows_path(path):
    """The path as a Windows program sees it: the host's root is drive Z:."""
    return "Z:" + path.replace("/", "\\")


def prepare_prefix():
    """Makes the prefix once (5-10 s); later starts take well under a second."""
    if not os.path.exists(os.path.join(PREFIX, "system.reg")):
        subprocess.run(["wineboot", "-i"], env=wine_env(), check=True, timeout=300,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    stop_wine()


def stop_wine():
    """Ends every process of this prefix (and only of this one)."""
    subprocess.run(["wineserver", "-k"], env=wine_env(), timeout=60,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def prefix_cpu_seconds():
    """{process name: CPU seconds (user and system)} of this prefix's processes, as /proc tells
    them; processes of one name are added up."""
    found = {}
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/environ", "rb") as f:
                if f"WINEPREFIX={PREFIX}".encode() not in f.read().split(b"\0"):
                    continue
            with open(f"/proc/{pid}/comm") as f:
                name = f.read().strip()
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        found[name] = found.get(name, 0.0) + (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    return found
