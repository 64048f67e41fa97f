"""The Windows release files that the target windows_release makes in the Windows build folder
(DRAWKIT_WINDOWS_BUILD): the installer, the programs' zip and the kit's zip, read back and used
under Wine as a Windows user would. Each class is one CTest test:

    ReleaseFiles  what the files hold: stripped programs that stand alone, with icon, version
                  information and manifest; the zips' files
    Installer     silent installs for all users and for the current user, each in a fresh prefix:
                  files, Add/Remove Programs entry, Start-menu shortcuts that start the programs,
                  uninstalls (silent, and by keys) refused whole while a program runs, and a
                  silent uninstall that leaves nothing behind; the installer's pages by keys
    Zip           the programs unpacked from the zip run
    Kit           a program built from the unpacked kit alone, with CMake and with pkg-config,
                  runs; the readme's cross build, as written, builds and tests the examples"""

import os
import re
import shlex
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree
import zipfile

from Xlib.error import XError

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "window"))
sys.path.insert(0, os.path.join(HERE, "..", "package"))
import xwin  # noqa: E402
from package_test import clean_env, run  # noqa: E402
from wineprefix import BUILD, wine_env, windows_path  # noqa: E402
from wine_window_test import WineTest, green_box  # noqa: E402

with open(os.path.join(BUILD, "drawkit", "include", "drawkit", "version.h")) as f:
    VERSION = re.search(r'#define DRAWKIT_VERSION "([^"]+)"', f.read()).group(1)
GAMES = f"drawkit-games-{VERSION}-win64"
KIT = f"drawkit-{VERSION}-mingw-w64"
SETUP = os.path.join(BUILD, f"{GAMES}-setup.exe")
GAMES_ZIP = os.path.join(BUILD, f"{GAMES}.zip")
KIT_ZIP = os.path.join(BUILD, f"{KIT}.zip")
PROGRAMS = ("driftpad", "quadbounce")
GAMES_FILES = {"driftpad.exe", "quadbounce.exe", "README.txt", "LICENSE.txt"}
WINDOW_TEXTS = os.path.join(BUILD, "tests", "wine", "window_texts.exe")  # what an installer's page shows
ICONS = os.path.join(BUILD, "packaging", "windows", "icons")  # the drawings the .exe icons are made of
PRODUCT = "drawkit games"
UNINSTALL_KEY = r"Software\Microsoft\Windows\CurrentVersion\Uninstall\drawkit-games"
# What a program that stands alone may import: DLLs every Windows has.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "winmm.dll", "msvcrt.dll", "advapi32.dll",
               "shell32.dll", "ole32.dll", "ntdll.dll", "comctl32.dll"}
TRIPLE = "x86_64-w64-mingw32"
OBJDUMP = f"{TRIPLE}-objdump"
# Wine would put the Start-menu shortcuts into the host's desktop menu too.
NO_HOST_MENU = "winemenubuilder.exe=d"


def resource(exe, kind, name=None):
    """The raw bytes of one resource of exe (wrestool), or b"" when it has none."""
    argv = ["wrestool", "-x", "--raw", f"--type={kind}"] + ([f"--name={name}"] if name else []) + [exe]
    return subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True).stdout


def version_info(raw):
    """(the fixed file version as four numbers, {name: text} of its string table) of a
    VS_VERSIONINFO resource."""
    def align(n):
        return (n + 3) & ~3

    def node(pos):
        length, value_length, kind = struct.unpack_from("<HHH", raw, pos)
        end = raw.index(b"\0\0", pos + 6)
        while (end - pos) % 2:  # the key's terminator starts on a UTF-16 boundary
            end = raw.index(b"\0\0", end + 1)
        key = raw[pos + 6:end].decode("utf-16-le")
        start = align(end + 2)
        value = raw[start:start + (value_length * 2 if kind == 1 else value_length)]
        children, i = [], align(start + len(value))
        while i < pos + length:
            child, i = node(i)
            children.append(child)
            i = align(i)
        return (key, kind, value, children), pos + length

    (key, _, fixed, children), _ = node(0)
    assert key == "VS_VERSION_INFO", key
    signature, _, ms, ls = struct.unpack_from("<4I", fixed)
    assert signature == 0xFEEF04BD, hex(signature)
    strings = {}
    for block in children:
        if block[0] == "StringFileInfo":
            for table in block[3]:
                for name, _, value, _ in table[3]:
                    strings[name] = value.decode("utf-16-le").rstrip("\0")
    return (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF), strings


def icon_images(ico):
    """The image data of each entry of an .ico file, as the entries' RT_ICON resources hold it."""
    _, _, count = struct.unpack_from("<HHH", ico)
    images = []
    for i in range(count):
        size, offset = struct.unpack_from("<II", ico, 6 + 16 * i + 8)
        images.append(ico[offset:offset + size])
    return images


def dib_pixels(dib):
    """The (red, green, blue, alpha) of each pixel of an icon entry's 32-bit DIB."""
    header, width, _, _, bits = struct.unpack_from("<IiiHH", dib)
    assert bits == 32, bits
    data = dib[header:header + width * width * 4]
    return [(data[i + 2], data[i + 1], data[i], data[i + 3]) for i in range(0, len(data), 4)]


def command_line(text):
    """A command line of the registry's, "program" arguments..., as a list."""
    found = re.fullmatch(r'"([^"]+)"((?: +\S+)*)', text)
    assert found, text
    return [found.group(1)] + found.group(2).split()


def unpack(archive, into):
    with zipfile.ZipFile(archive) as z:
        z.extractall(into)
        return z.namelist()


def window_titled(screen, title, timeout=60):
    """The mapped drawing window titled title, for programs started through Wine's start, whose
    process the test does not know. (The kit's console has that title too, as every console
    has its program's path.)"""
    program = title.rsplit("\\", 1)[-1].lower()

    def find():
        for w in screen.windows():
            try:
                if (w.get_attributes().map_state == xwin.X.IsViewable and screen.title(w) == title
                        and (w.get_wm_class() or ("",))[0].lower() == program):
                    return w
            except Exception:
                pass
        return None

    return xwin.wait_for(find, timeout)


def assert_draws(test, window, program):
    """quadbounce draws its green outline at once; driftpad its trail while Ctrl is held."""
    s = test.screen

    def green():
        try:
            return green_box(s.grab(window))[0]
        except XError:  # not on the screen yet: the window manager is still placing it
            return None

    if program == "driftpad":
        xwin.wait_for(lambda: green() is not None, 30)
        s.focus(window)
        s.key("Control_L", True)
        try:
            xwin.wait_for(lambda: (green() or 0) > 1000, 30)
        finally:
            s.key("Control_L", False)
    else:
        xwin.wait_for(green, 30)


def assert_goes_on(test, window, program):
    """The program still runs and draws: driftpad's trail grows while Ctrl is held, quadbounce's
    picture changes by itself."""
    s = test.screen
    if program == "driftpad":
        before = green_box(s.grab(window))[0]
        s.focus(window)
        s.key("Control_L", True)
        try:
            xwin.wait_for(lambda: green_box(s.grab(window))[0] > before, 30)
        finally:
            s.key("Control_L", False)
    else:
        first = s.grab(window).raw
        xwin.wait_for(lambda: s.grab(window).raw != first, 30)


class ReleaseFiles(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(dir=BUILD, prefix="release-files.")
        cls.games = sorted(unpack(GAMES_ZIP, cls.tmp))
        cls.kit = sorted(unpack(KIT_ZIP, cls.tmp))
        sizes = ", ".join(f"{os.path.basename(f)} {os.path.getsize(f) / 1e6:.2f} MB" for f in (SETUP, GAMES_ZIP, KIT_ZIP))
        print(f"\nrelease files: {sizes}", file=sys.stderr)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def exe(self, program):
        return os.path.join(self.tmp, GAMES, program + ".exe")

    def test_the_zips_hold_their_files_in_one_folder_each(self):
        self.assertEqual({n for n in self.games if not n.endswith("/")}, {f"{GAMES}/{f}" for f in GAMES_FILES})
        wanted = {"include/drawkit/drawkit.h", "include/drawkit/headless.h", "include/drawkit/version.h",
                  "lib/libdrawkit.a", "lib/libdrawkit_headless.a", "lib/cmake/drawkit/drawkit-config.cmake",
                  "lib/cmake/drawkit/drawkit-config-version.cmake", "lib/cmake/drawkit/drawkit-targets.cmake",
                  "lib/pkgconfig/drawkit.pc", "lib/pkgconfig/drawkit-headless.pc", "examples/CMakeLists.txt",
                  "examples/square.cpp", "examples/paint.cpp", "examples/viewer.cpp", "examples/clock.cpp",
                  "mingw-w64.cmake", "README.txt",
                  "LICENSE.txt"}
        files = {name for name in self.kit if not name.endswith("/")}
        self.assertTrue(all(name.startswith(KIT + "/") for name in files), files)
        missing = {f"{KIT}/{w}" for w in wanted} - files
        self.assertEqual(missing, set())
        with open(os.path.join(self.tmp, KIT, "include", "drawkit", "version.h")) as f:
            self.assertIn(f'#define DRAWKIT_VERSION "{VERSION}"', f.read())
        # mingw-w64's code that the static link puts into the programs, read in them before they
        # are stripped: a symbol of a source file under each licence (as Debian's copyright of
        # mingw-w64 lists them), and the notice that licence asks for in LICENSE.txt.
        held = {"_wfindfirst64i32": b"Copyright (c) 2009-2016 the mingw-w64 project\r\n\r\n"
                                    b"Redistribution and use in source and binary forms",  # the runtime
                "__gdtoa": b"Copyright (c) 1997-2001 Lucent Technologies\r\n\r\nPermission to use",
                "__strtod": b"Copyright (c) 2004, 2005 David M. Gay",  # gdtoa's strtodnrp.c
                "pthread_create": b"Copyright (c) 2011-2016 the mingw-w64 project\r\n\r\nPermission is hereby granted",
                "pthread_mutex_lock": b"Copyright (c) 2010 Lockless Inc. All rights reserved.\r\n\r\n"
                                      b"Redistribution and use in source and binary forms"}
        for program in PROGRAMS:
            defined = run([f"{TRIPLE}-nm", "--defined-only", "--format=just-symbols",
                           os.path.join(BUILD, program, program + ".exe")]).split()
            self.assertEqual(set(held) - set(defined), set(), program)
        # Windows text, and the readme names the files of its own version.
        for folder in (GAMES, KIT):
            with open(os.path.join(self.tmp, folder, "README.txt"), "rb") as f:
                text = f.read()
            self.assertNotIn(b"\n", text.replace(b"\r\n", b""), folder)
            self.assertIn(VERSION.encode(), text)
            # The licence, then stb's, whose reader and writer the programs and libraries hold.
            with open(os.path.join(self.tmp, folder, "LICENSE.txt"), "rb") as f:
                licence = f.read()
            self.assertNotIn(b"\n", licence.replace(b"\r\n", b""), folder)
            with open(os.path.join(HERE, "..", "..", "LICENSE"), "rb") as f:
                self.assertTrue(licence.startswith(f.read().strip().replace(b"\n", b"\r\n")), folder)
            for words in (b"stb_image and stb_image_write", b"ALTERNATIVE A - MIT License\r\nCopyright (c) 2017 Sean Barrett",
                          b"ALTERNATIVE B - Public Domain"):
                self.assertIn(words, licence, folder)
            # Then mingw-w64's notices, each licence after its copyright.
            for words in held.values():
                self.assertIn(words, licence, folder)

    def test_programs_are_stripped_and_import_system_dlls_only(self):
        for exe in [self.exe(p) for p in PROGRAMS] + [SETUP]:
            with self.subTest(os.path.basename(exe)):
                headers = run([OBJDUMP, "-p", exe])
                self.assertIn("file format pei-x86-64", headers)
                dlls = {d.lower() for d in re.findall(r"DLL Name: (\S+)", headers)}
                self.assertTrue(dlls and dlls <= SYSTEM_DLLS, sorted(dlls - SYSTEM_DLLS))
                if exe != SETUP:
                    self.assertIn("no symbols", run([OBJDUMP, "-t", exe]))
                    self.assertNotIn(".debug", run([OBJDUMP, "-h", exe]))
        for archive in ("libdrawkit.a", "libdrawkit_headless.a"):
            with self.subTest(archive):
                self.assertNotIn(".debug_", run([OBJDUMP, "-h", os.path.join(self.tmp, KIT, "lib", archive)]))

    def test_each_program_carries_its_own_icon_drawn_for_each_size(self):
        sizes = (16, 24, 32, 48, 256)
        drawn = {}
        for program in PROGRAMS:
            ico = os.path.join(self.tmp, program + ".ico")
            pngs = [os.path.join(ICONS, f"{program}-{n}.png") for n in sizes]
            run(["icotool", "-c", "-o", ico, *pngs[:-1], "-r", pngs[-1]])
            with open(ico, "rb") as f:
                drawn[program] = icon_images(f.read())
        self.assertNotEqual(drawn["driftpad"], drawn["quadbounce"])
        for program in PROGRAMS:
            with self.subTest(program):
                group = os.path.join(self.tmp, program + ".group.ico")
                run(["wrestool", "-x", "--type=group_icon", "-o", group, self.exe(program)])
                listed = run(["icotool", "-l", group])
                self.assertEqual(re.findall(r"--width=(\d+) --height=(\d+) --bit-depth=32", listed),
                                 [(str(n), str(n)) for n in sizes], listed)
                with open(group, "rb") as f:
                    images = icon_images(f.read())
                self.assertEqual(images, drawn[program])
                self.assertTrue(images[-1].startswith(b"\x89PNG"))
                # The small drawings show green lines, not a black square: the newest outline in
                # full green, and at 16 pixels a tenth of the picture green.
                for n, dib in zip(sizes[:-1], images):
                    green = [p for p in dib_pixels(dib) if p[3] > 200 and p[1] > 2 * max(p[0], p[2]) + 60]
                    self.assertGreaterEqual(len(green), n * n // 10, n)
                    self.assertEqual(max(p[1] for p in green), 255, n)

    def test_version_information(self):
        numbers = tuple(int(n) for n in VERSION.split("."))
        numbers += (0,) * (4 - len(numbers))
        for program in PROGRAMS:
            with self.subTest(program):
                fixed, strings = version_info(resource(self.exe(program), "version"))
                self.assertEqual(fixed, numbers)
                self.assertEqual(strings["FileVersion"], VERSION)
                self.assertEqual(strings["ProductVersion"], VERSION)
                self.assertEqual(strings["ProductName"], PRODUCT)
                self.assertEqual(strings["OriginalFilename"], program + ".exe")
                self.assertTrue(strings["FileDescription"].startswith(program + ", "), strings["FileDescription"])
                self.assertRegex(strings["LegalCopyright"], r"^Copyright \(c\) \d{4} \S")
                self.assertTrue(strings["CompanyName"] and strings["CompanyName"] in strings["LegalCopyright"])
        fixed, strings = version_info(resource(SETUP, "version"))
        self.assertEqual((fixed, strings["ProductVersion"]), (numbers, VERSION))

    def test_manifest(self):
        for program in PROGRAMS:
            with self.subTest(program):
                root = ElementTree.fromstring(resource(self.exe(program), "24", 1))

                def found(tag):
                    return [e for e in root.iter() if e.tag.endswith("}" + tag)]

                self.assertEqual([e.get("level") for e in found("requestedExecutionLevel")], ["asInvoker"])
                self.assertIn("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", [e.get("Id") for e in found("supportedOS")])
                # Per-monitor v2 where there is one, the kit following WM_DPICHANGED; no per-monitor
                # v1, whose DPI the kit cannot read; system-aware before.
                awareness = [a.strip() for a in found("dpiAwareness")[0].text.split(",")]
                self.assertEqual(awareness[0], "PerMonitorV2")
                self.assertNotIn("PerMonitor", awareness)
                self.assertEqual(found("dpiAware")[0].text.strip().lower(), "true")
                numbers = VERSION.split(".") + ["0"] * (4 - len(VERSION.split(".")))
                self.assertEqual(found("assemblyIdentity")[0].get("version"), ".".join(numbers))


class Installer(WineTest):
    """Each case in a prefix of its own, made for it and removed after it."""

    @classmethod
    def setUpClass(cls):
        pass  # no shared prefix

    def setUp(self):
        super().setUp()
        self.prefix = tempfile.mkdtemp(dir=BUILD, prefix="install-prefix.")
        self.addCleanup(shutil.rmtree, self.prefix, True)
        self.addCleanup(self.wine_server, "-k")

    def env(self):
        env = dict(wine_env(self.x.name), WINEPREFIX=self.prefix)
        env["WINEDLLOVERRIDES"] += ";" + NO_HOST_MENU
        return env

    def wine_server(self, how):
        """wineserver -k (end the prefix's processes) or -w (wait until they have ended)."""
        subprocess.run(["wineserver", how], env=self.env(), timeout=120, check=False)

    def wine(self, *args):
        """Runs a Wine command to its end and waits until nothing runs in the prefix any more."""
        done = subprocess.run(["wine", *args], env=self.env(), timeout=120, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True)
        self.wine_server("-w")
        return done

    def processes(self):
        """The names of the prefix's processes."""
        names = set()
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/environ", "rb") as f:
                    if f"WINEPREFIX={self.prefix}".encode() in f.read().split(b"\0"):
                        with open(f"/proc/{pid}/comm") as comm:
                            names.add(comm.read().strip())
            except OSError:
                pass
        return names

    def unix(self, path):
        """A C: path of the prefix as a host path."""
        self.assertTrue(path.upper().startswith("C:\\"), path)
        return os.path.join(self.prefix, "drive_c", *path[3:].split("\\"))

    def reg_values(self, key):
        """{name: value} of a registry key, None when there is no such key."""
        done = subprocess.run(["wine", "reg", "query", key], env=self.env(), timeout=60, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True)
        if done.returncode:
            return None
        values = {}
        for line in done.stdout.splitlines():
            parts = line.strip().split("    ")
            if len(parts) == 3:
                name, kind, value = parts
                values[name] = int(value, 16) if kind == "REG_DWORD" else value
        return values

    def snapshot(self):
        """The prefix's files and folders, and its registry keys."""
        files = set()
        for folder, folders, names in os.walk(os.path.join(self.prefix, "drive_c")):
            files.update(os.path.join(folder, n) for n in folders + names)
        keys = set()
        for hive in ("system.reg", "user.reg"):
            with open(os.path.join(self.prefix, hive), encoding="utf-8", errors="replace") as f:
                keys.update(hive + ":" + k for k in re.findall(r"^\[(.*?)\]", f.read(), re.M))
        return files, keys

    def registry_mentions(self, word):
        found = []
        for hive in ("system.reg", "user.reg"):
            with open(os.path.join(self.prefix, hive), encoding="utf-8", errors="replace") as f:
                found += [line for line in f if word in line.lower()]
        return found

    def test_silent_install_start_menu_registry_and_uninstall(self):
        cases = [
            # (how, arguments, hive, install folder under C:, Start-menu folder under C:). C:\Games
            # is there before, "New" is made by the install; per user, so is the programs folder.
            ("all users", [r"/D=C:\Games\New\drawkit"], "HKLM", r"Games\New\drawkit",
             r"ProgramData\Microsoft\Windows\Start Menu\Programs"),
            ("current user", ["/CurrentUser"], "HKCU", r"users\{user}\AppData\Local\Programs" + "\\" + PRODUCT,
             r"users\{user}\AppData\Roaming\Microsoft\Windows\Start Menu\Programs"),
        ]
        for i, (how, args, hive, folder, menu) in enumerate(cases):
            with self.subTest(how):
                if i:
                    self.wine_server("-k")
                    shutil.rmtree(self.prefix)
                    os.mkdir(self.prefix)
                self.install_run_uninstall(args, hive, folder, menu)

    def install_run_uninstall(self, args, hive, folder, menu):
        run(["wineboot", "-i"], env=self.env(), timeout=300)
        self.wine_server("-w")
        user = os.listdir(os.path.join(self.prefix, "drive_c", "users"))
        user = [u for u in user if u != "Public"][0]
        folder = "C:\\" + folder.format(user=user)
        shortcuts = self.unix("C:\\" + menu.format(user=user) + "\\" + PRODUCT)
        games = self.unix(r"C:\Games")
        os.mkdir(games)
        before = self.snapshot()

        # start /wait waits for the installer, which needs a display even when silent.
        self.assertEqual(self.wine("start", "/wait", "/unix", SETUP, "/S", *args).returncode, 0)
        installed = self.unix(folder)
        self.assertEqual(set(os.listdir(installed)), GAMES_FILES | {"uninstall.exe"})
        with tempfile.TemporaryDirectory(dir=BUILD) as tmp:
            unpack(GAMES_ZIP, tmp)
            for name in GAMES_FILES:
                with open(os.path.join(installed, name), "rb") as a, open(os.path.join(tmp, GAMES, name), "rb") as b:
                    self.assertTrue(a.read() == b.read(), f"{name} is not the zip's")

        entry = self.reg_values(f"{hive}\\{UNINSTALL_KEY}")
        self.assertIsNotNone(entry, "no Add/Remove Programs entry")
        other = "HKCU" if hive == "HKLM" else "HKLM"
        self.assertIsNone(self.reg_values(f"{other}\\{UNINSTALL_KEY}"), f"an entry in {other} too")
        self.assertEqual(entry["DisplayName"], PRODUCT)
        self.assertEqual(entry["DisplayVersion"], VERSION)
        self.assertTrue(entry["Publisher"])
        self.assertEqual(entry["InstallLocation"], folder)
        uninstall = command_line(entry["UninstallString"])
        self.assertEqual(uninstall[0], folder + "\\uninstall.exe")
        size = sum(os.path.getsize(os.path.join(installed, n)) for n in os.listdir(installed))
        self.assertLessEqual(abs(entry["EstimatedSize"] - size / 1024), 5, (entry["EstimatedSize"], size))

        # The shortcuts start the installed programs: each window's title is its path.
        self.assertEqual(sorted(os.listdir(shortcuts)), [p + ".lnk" for p in PROGRAMS])
        for program in PROGRAMS:
            with self.subTest(program=program):
                subprocess.run(["wine", "start", "/unix", os.path.join(shortcuts, program + ".lnk")],
                               env=self.env(), timeout=60, check=True)
                window = window_titled(self.screen, f"{folder}\\{program}.exe")
                assert_draws(self, window, program)
                self.wine_server("-k")

        # What Add/Remove Programs runs, silent or not: it copies itself to the temporary folder
        # and runs from there, so that it can remove its own file. While a program runs, the
        # uninstall refuses before it removes anything, and the program goes on. driftpad is the
        # first file it would remove, quadbounce the last.
        quiet = command_line(entry["QuietUninstallString"])
        self.assertEqual(quiet, uninstall + ["/S"])
        kept = self.kept()
        self.assertIn(os.path.join(installed, "uninstall.exe"), kept[0])
        for program, answer in (("quadbounce", self.uninstall_silently), ("driftpad", self.uninstall_cancelled)):
            with self.subTest(f"{program} runs", uninstall=answer.__name__):
                subprocess.run(["wine", "start", "/unix", os.path.join(installed, program + ".exe")],
                               env=self.env(), timeout=60, check=True)
                window = window_titled(self.screen, f"{folder}\\{program}.exe")
                answer(uninstall)
                xwin.wait_for(lambda: not {"uninstall.exe", "Un.exe"} & self.processes(), 60)
                self.assertEqual(self.kept(), kept)
                self.assertIn(program + ".exe", self.processes())
                assert_goes_on(self, window, program)
                self.wine_server("-k")
        self.start_uninstaller(quiet)
        self.wine_server("-w")
        files, keys = self.snapshot()
        pending = self.pending_deletions()
        self.assertFalse(os.path.exists(installed), sorted(os.listdir(installed)) if os.path.exists(installed) else "")
        self.assertFalse(os.path.exists(shortcuts))
        self.assertTrue(os.path.isdir(games), "a folder the install did not make is gone")
        self.assertIsNone(self.reg_values(f"{hive}\\{UNINSTALL_KEY}"))
        # Wine's console host makes HKCU\Console when the kit opens its console; Windows has it.
        self.assertEqual({k for k in keys - before[1] if not k.startswith("user.reg:Console")}, set())
        self.assertEqual(self.registry_mentions("drawkit"), [])
        # Only the uninstaller's copies stay, in the temporary folder: the last one until the next
        # start of Windows deletes it. That deletion empties the copy's folder but keeps it, as
        # NSIS asks for the folder's deletion first (the failed uninstall's copy shows it).
        def uninstaller_copy(path):
            return (re.fullmatch(r"~nsu\d+\.tmp", os.path.basename(path)) and os.path.isdir(path)
                    and not os.listdir(path) and os.path.basename(os.path.dirname(path)) == "Temp")

        self.assertEqual({f for f in files - before[0] if f not in pending and not uninstaller_copy(f)}, set())

    def page_texts(self):
        """The (class, text) of each control the installer's window shows now."""
        done = subprocess.run(["wine", WINDOW_TEXTS, f"{PRODUCT} Setup"], env=self.env(), timeout=60,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        return [tuple(line.split("\t", 1)) for line in done.stdout.decode("utf-8", "replace").splitlines() if "\t" in line]

    def test_the_installers_pages_by_keys(self):
        # An administrator's run, every page answered with Enter: the welcome tells of the games,
        # the licence goes on with Next, the choice of all users or just me (all users chosen),
        # the folder, and the finish page starts driftpad.
        run(["wineboot", "-i"], env=self.env(), timeout=300)
        self.wine_server("-w")
        subprocess.run(["wine", "start", "/unix", SETUP], env=self.env(), timeout=60, check=True)
        s = self.screen

        def installer():
            found = self.viewable(lambda w: (s.title(w) or "").strip() == f"{PRODUCT} Setup")
            return found[0] if found else None

        window = xwin.wait_for(installer, 60)
        pages = [
            # (a text of the page, texts it must not show)
            ("driftpad, a keyboard steering trainer", ["update relevant system files"]),
            ("free software under the first licence below", ["I Agree"]),  # (the licence's own text, in a rich edit, reads empty)
            ("Install just for me", []),
            ("Destination Folder", []),
            ("Start driftpad", []),
        ]

        def page_showing(text):
            texts = self.page_texts()
            return texts if any(text in t for _, t in texts) else None

        for shown, absent in pages:
            with self.subTest(page=shown):
                texts = xwin.wait_for(lambda: page_showing(shown), 60)
                for text in absent:
                    self.assertFalse([x for _, x in texts if text in x], texts)
                if shown.startswith("free software"):
                    self.assertIn(("Button", "&Next >"), texts)
                if shown.startswith("Install just"):
                    self.assertIn(("Button", "Install for anyone using this computer"), texts)
                s.focus(window)
                s.tap("Return")
        driftpad = window_titled(self.screen, r"C:\Program Files" + "\\" + PRODUCT + "\\driftpad.exe")
        assert_draws(self, driftpad, "driftpad")
        self.assertIsNotNone(self.reg_values(f"HKLM\\{UNINSTALL_KEY}"))

    UNINSTALL_TITLE = f"{PRODUCT} Uninstall"

    def uninstall_silently(self, uninstall):
        # What the copy left is checked by the caller.
        before = self.uninstaller_copies()
        self.start_uninstaller(uninstall + ["/S"])
        self.assertTrue(self.uninstaller_copies() - before, "the uninstaller made no copy to run")

    def start_uninstaller(self, command):
        """Starts the uninstaller as a user does. It copies itself to the temporary folder, starts
        the copy and ends with 0 without waiting for it; 2 means it could not start the copy (seen
        once, on a loaded machine), and it is started again, as the user would."""
        for _ in range(3):
            done = subprocess.run(["wine", "start", "/wait", *command], env=self.env(), timeout=60)
            if done.returncode != 2:
                break
        self.assertEqual(done.returncode, 0)

    def uninstaller_copies(self):
        """The folders of the uninstaller's copies (~nsuN.tmp) in the prefix's temporary folders."""
        drive = os.path.join(self.prefix, "drive_c")
        return {os.path.join(folder, n) for folder, folders, _ in os.walk(drive)
                for n in folders if re.fullmatch(r"~nsu\d+\.tmp", n)}

    def uninstall_cancelled(self, uninstall):
        """Started as Add/Remove Programs starts it: Enter uninstalls, and the question what to do
        about the running program is answered Escape (Cancel); Enter then closes the uninstaller."""
        subprocess.run(["wine", "start", *uninstall], env=self.env(), timeout=60, check=True)
        s = self.screen

        def uninstaller():
            found = self.viewable(lambda w: (s.title(w) or "").strip() == self.UNINSTALL_TITLE and w.get_wm_transient_for() is None)
            return found[0] if found else None

        main = xwin.wait_for(uninstaller, 60)
        xwin.wait_for(lambda: len(set(s.grab(main).raw)) > 2, 30)
        s.focus(main)
        s.tap("Return")
        question = self.dialog(main)
        s.focus(question)
        s.tap("Escape")
        self.dialog(main, shown=False)
        s.focus(main)
        s.tap("Return")

    def kept(self):
        """What a refused uninstall must leave as it was: the prefix's files and folders (but
        Windows' own and the temporary folders) with their bytes, and every registry line that
        names the games."""
        files = {}
        drive = os.path.join(self.prefix, "drive_c")
        for folder, folders, names in os.walk(drive):
            folders[:] = [n for n in folders if n != "Temp" and not (folder == drive and n == "windows")]
            for n in folders:
                files[os.path.join(folder, n)] = None
            for n in names:
                path = os.path.join(folder, n)
                if not os.path.islink(path):
                    with open(path, "rb") as f:
                        files[path] = hash(f.read())
        return files, self.registry_mentions("drawkit")

    def pending_deletions(self):
        """The host paths Windows deletes when it next starts (PendingFileRenameOperations). Read
        before the prefix's next start, which does that."""
        with open(os.path.join(self.prefix, "system.reg"), encoding="utf-8", errors="replace") as f:
            text = f.read()
        found = re.search(r'^"PendingFileRenameOperations"=str\(7\):"(.*)"$', text, re.M)
        if not found:
            return set()
        paths = found.group(1).replace("\\\\", "\\").split("\\0")
        return {self.unix(p[4:]) for p in paths if p.startswith("\\??\\")}


class Zip(WineTest):
    def test_the_unpacked_programs_run(self):
        with tempfile.TemporaryDirectory(dir=BUILD) as tmp:
            unpack(GAMES_ZIP, tmp)
            for program in PROGRAMS:
                with self.subTest(program):
                    exe = os.path.join(tmp, GAMES, program + ".exe")
                    p = self.start(exe)
                    window = self.screen.window_of(p.proc.pid)
                    self.assertEqual(self.screen.title(window), windows_path(exe))
                    assert_draws(self, window, program)
                    p.__exit__()


class Kit(WineTest):
    """The example, built out of tree from the unpacked kit with the mingw-w64 compilers."""

    # A user's toolchain file for the mingw-w64 cross compilers, as the kit's readme asks for.
    TOOLCHAIN = f"""set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER {TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER {TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER {TRIPLE}-windres)
"""

    def setUp(self):
        super().setUp()
        tmp = tempfile.TemporaryDirectory(dir=BUILD, prefix="kit.")
        self.addCleanup(tmp.cleanup)
        self.tmp = tmp.name
        unpack(KIT_ZIP, self.tmp)
        self.kit = os.path.join(self.tmp, KIT)
        self.examples = os.path.join(self.kit, "examples")

    def assert_square_runs(self, exe):
        p = self.start(exe)
        window = self.screen.window_of(p.proc.pid)
        self.assertEqual(self.screen.title(window), windows_path(exe))
        self.assertEqual(self.screen.geometry(window)[2:], (400, 300))
        xwin.wait_for(lambda: self.screen.grab(window).count((0, 255, 0)) >= 40 * 40, 30)
        self.screen.focus(window)
        self.screen.key("Escape", True)
        try:
            self.assertEqual(p.wait(30), 0)
        finally:
            self.screen.key("Escape", False)
        self.assertEqual(p.output(), f"Hello from drawkit {VERSION}\n".encode())

    def test_cmake_builds_the_example_and_its_headless_test(self):
        toolchain = os.path.join(self.tmp, "mingw-w64.cmake")
        with open(toolchain, "w") as f:
            f.write(self.TOOLCHAIN)
        build = os.path.join(self.tmp, "build")
        run(["cmake", "-S", self.examples, "-B", build, f"-DCMAKE_TOOLCHAIN_FILE={toolchain}",
             f"-DCMAKE_PREFIX_PATH={self.kit}", "-DCMAKE_EXE_LINKER_FLAGS=-static"], env=clean_env(), timeout=300)
        run(["cmake", "--build", build, "-j", "4"], env=clean_env(), timeout=600)
        done = subprocess.run(["wine", os.path.join(build, "square_test.exe")], env=wine_env(), timeout=120,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.assertEqual(done.returncode, 0, done.stdout)
        self.assert_square_runs(os.path.join(build, "square.exe"))

    def readme_commands(self, heading):
        """The commands of the kit readme's block after the paragraph that starts with heading,
        DIR standing for the kit's folder."""
        with open(os.path.join(self.kit, "README.txt"), newline="") as f:
            text = f.read()
        self.assertNotIn("\n", text.replace("\r\n", ""))
        found = re.search(rf"^{re.escape(heading)}.*?\r\n\r\n((?:    \S[^\r\n]*\r\n)+)", text, re.M | re.S)
        self.assertTrue(found, heading)
        return [line.strip().replace("DIR", self.kit) for line in found.group(1).splitlines()]

    def test_the_readmes_cross_build_builds_and_tests_the_examples(self):
        commands = self.readme_commands("Cross-compiling on Linux")
        self.assertTrue(os.path.isfile(os.path.join(self.kit, "mingw-w64.cmake")))
        # Run as written, in the examples folder; the last one starts the example's window.
        *build, start = commands
        self.assertEqual(shlex.split(start), ["wine", "build/square.exe"])
        env = dict(clean_env(), WINEPREFIX=wine_env()["WINEPREFIX"], WINEDEBUG="-all")
        for command in build:
            done = subprocess.run(shlex.split(command), cwd=self.examples, env=env, timeout=600,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            self.assertEqual(done.returncode, 0, f"{command}\n{done.stdout}")
        self.assertRegex(done.stdout, r"100% tests passed, 0 tests failed out of [1-9]")
        self.assertIn("square_test", done.stdout)
        self.assert_square_runs(os.path.join(self.examples, "build", "square.exe"))

    def test_pkg_config_builds_the_example(self):
        pc = clean_env(PKG_CONFIG_LIBDIR=os.path.join(self.kit, "lib", "pkgconfig"))
        flags = shlex.split(run(["pkg-config", "--cflags", "--libs", "drawkit"], env=pc))
        exe = os.path.join(self.tmp, "square.exe")
        run([f"{TRIPLE}-g++-posix", "-std=c++17", os.path.join(self.examples, "square.cpp"), *flags, "-static",
             "-o", exe], env=clean_env(), timeout=300)
        self.assert_square_runs(exe)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[1:], verbosity=2)
