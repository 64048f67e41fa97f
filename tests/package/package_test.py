"""The Debian packages, made by cpack from this build, and what is installed from them.

    package_test.py build        makes the packages and unpacks them into PACKAGE_TEST_DIR/root
    package_test.py Class.test   one test on that root (every test only reads it)

The example program is built from the unpacked files alone, once with find_package(drawkit)
and once with pkg-config, and runs in a real window under a private Xvfb; its headless test is
built with the package's drawkit_add_headless_test and passes."""

import json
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

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "window"))
import xwin  # noqa: E402

BUILD_DIR = os.path.realpath(os.environ.get("BUILD_DIR", ""))
SOURCE_DIR = os.path.realpath(os.environ.get("SOURCE_DIR", ""))
TEST_DIR = os.path.realpath(os.environ.get("PACKAGE_TEST_DIR", ""))
VERSION = os.environ.get("DRAWKIT_VERSION", "")
CMAKE = os.environ.get("CMAKE", "cmake")
CPACK = os.environ.get("CPACK", "cpack")
CTEST = os.environ.get("CTEST", "ctest")
LINTIAN = os.environ.get("LINTIAN", "lintian")
DESKTOP_FILE_VALIDATE = os.environ.get("DESKTOP_FILE_VALIDATE", "desktop-file-validate")

DEBS = os.path.join(TEST_DIR, "debs")
ROOT = os.path.join(TEST_DIR, "root")
PROGRAMS, DEV = "drawkit-games", "libdrawkit-dev"
PROGRAM_NAMES = ("driftpad", "quadbounce")
GREEN = (0, 255, 0)


def run(argv, **kwargs):
    """Runs argv; its stdout as text, or an assertion with everything it printed."""
    done = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kwargs)
    if done.returncode != 0:
        raise AssertionError(f"{shlex.join(argv)} exited {done.returncode}:\n{done.stdout}")
    return done.stdout


def deb(package):
    return os.path.join(DEBS, f"{package}_{VERSION}_{run(['dpkg', '--print-architecture']).strip()}.deb")


def field(package, name):
    return run(["dpkg-deb", "-f", deb(package), name]).strip()


def libdir():
    """The unpacked libdrawkit.a's folder."""
    for folder, _, files in os.walk(os.path.join(ROOT, "usr", "lib")):
        if "libdrawkit.a" in files:
            return folder
    raise AssertionError("no libdrawkit.a in the packages")


def clean_env(**changes):
    """The environment without any search path of the caller's that could find another drawkit."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("CMAKE_PREFIX_PATH", "PKG_CONFIG_PATH", "PKG_CONFIG_LIBDIR", "PKG_CONFIG_SYSROOT_DIR",
                        "CPATH", "CPLUS_INCLUDE_PATH", "LIBRARY_PATH", "drawkit_DIR")}
    env.update(changes)
    return env


def build_packages():
    shutil.rmtree(TEST_DIR, ignore_errors=True)
    os.makedirs(ROOT)
    print(run([CPACK, "--config", os.path.join(BUILD_DIR, "CPackConfig.cmake"), "-G", "DEB", "-B", DEBS],
              cwd=BUILD_DIR))
    for package in (PROGRAMS, DEV):
        run(["dpkg-deb", "-x", deb(package), ROOT])


class Packages(unittest.TestCase):
    def test_control_fields(self):
        self.maxDiff = None
        for package, section in ((PROGRAMS, "games"), (DEV, "libdevel")):
            with self.subTest(package):
                self.assertEqual(field(package, "Package"), package)
                self.assertEqual(field(package, "Version"), VERSION)
                self.assertEqual(field(package, "Section"), section)
                self.assertEqual(field(package, "Priority"), "optional")
                self.assertRegex(field(package, "Maintainer"), r"^[^<>]+ <[^@<>]+@[^@<>]+>$")
                summary, *extended = field(package, "Description").split("\n")
                self.assertTrue(summary and len(extended) >= 2, "a summary and a long description")
        # The programs' dependencies come from their libraries, with the versions they need.
        depends = field(PROGRAMS, "Depends")
        for library in ("libc6", "libsdl2-2.0-0", "libcairo2", "libfontconfig1", "libx11-6", "libstdc++6"):
            self.assertRegex(depends, rf"(^|, ){re.escape(library)}( \(>= [^)]+\))?(,|$)")
        self.assertRegex(depends, r"libsdl2-2\.0-0 \(>= ")
        # A static library's users link its dependencies: they need their development files.
        dev_depends = [d.strip() for d in field(DEV, "Depends").split(",")]
        for dev in ("libsdl2-dev", "libcairo2-dev", "libfontconfig-dev", "libx11-dev"):
            self.assertIn(dev, dev_depends)

    def test_files_and_permissions(self):
        arch = run(["dpkg-architecture", "-qDEB_HOST_MULTIARCH"]).strip() if shutil.which("dpkg-architecture") else ""
        lib = f"usr/lib/{arch}" if arch else "usr/lib"
        expected = {
            PROGRAMS: {"usr/games/driftpad", "usr/games/quadbounce",
                       "usr/share/applications/driftpad.desktop", "usr/share/applications/quadbounce.desktop",
                       "usr/share/icons/hicolor/48x48/apps/driftpad.png",
                       "usr/share/icons/hicolor/48x48/apps/quadbounce.png",
                       "usr/share/icons/hicolor/scalable/apps/driftpad.svg",
                       "usr/share/icons/hicolor/scalable/apps/quadbounce.svg",
                       "usr/share/man/man6/driftpad.6.gz", "usr/share/man/man6/quadbounce.6.gz",
                       f"usr/share/doc/{PROGRAMS}/copyright", f"usr/share/doc/{PROGRAMS}/changelog.gz"},
            DEV: {"usr/include/drawkit/drawkit.h", "usr/include/drawkit/headless.h", "usr/include/drawkit/call.h",
                  "usr/include/drawkit/version.h", f"{lib}/libdrawkit.a", f"{lib}/libdrawkit_headless.a",
                  f"{lib}/cmake/drawkit/drawkit-config.cmake", f"{lib}/cmake/drawkit/drawkit-config-version.cmake",
                  f"{lib}/cmake/drawkit/drawkit-targets.cmake",
                  f"{lib}/cmake/drawkit/drawkit-headless-test.cmake", f"{lib}/pkgconfig/drawkit.pc",
                  f"{lib}/pkgconfig/drawkit-headless.pc", f"usr/share/doc/{DEV}/copyright",
                  f"usr/share/doc/{DEV}/changelog.gz", f"usr/share/doc/{DEV}/examples/square.cpp",
                  f"usr/share/doc/{DEV}/examples/square_test.cpp", f"usr/share/doc/{DEV}/examples/sketch.cpp",
                  f"usr/share/doc/{DEV}/examples/paint.cpp", f"usr/share/doc/{DEV}/examples/viewer.cpp",
                  f"usr/share/doc/{DEV}/examples/clock.cpp", f"usr/share/doc/{DEV}/examples/typing.cpp",
                  f"usr/share/doc/{DEV}/examples/CMakeLists.txt"},
        }
        for package, wanted in expected.items():
            with self.subTest(package):
                files = {}
                for line in run(["dpkg-deb", "-c", deb(package)]).splitlines():
                    mode, owner, _size, _date, _time, path = line.split(None, 5)
                    path = path[2:] if path.startswith("./") else path
                    self.assertEqual(owner, "root/root", path)
                    if mode.startswith("d"):
                        self.assertEqual(mode, "drwxr-xr-x", path)
                    else:
                        files[path] = mode
                self.assertTrue(wanted <= set(files), f"missing: {sorted(wanted - set(files))}")
                for path, mode in files.items():
                    executable = path.startswith("usr/games/")
                    self.assertEqual(mode, "-rwxr-xr-x" if executable else "-rw-r--r--", path)
                    self.assertFalse(path.startswith(("usr/local/", "usr/bin/")), path)

    def test_binaries_and_archives_are_stripped_of_debugging_information(self):
        targets = [os.path.join(ROOT, "usr", "games", p) for p in PROGRAM_NAMES]
        targets += [os.path.join(libdir(), a) for a in ("libdrawkit.a", "libdrawkit_headless.a")]
        for path in targets:
            with self.subTest(os.path.basename(path)):
                sections = run(["readelf", "-SW", path])
                self.assertNotIn(".debug_", sections)
                if not path.endswith(".a"):
                    self.assertNotIn(".symtab", sections)

    def test_static_libraries_stand_alone(self):
        # Each archive holds the core's objects as well as its backend's: every kit symbol one of
        # its objects needs is defined by another, and the operations are there.
        wanted = {
            "libdrawkit.a": ["drawkit::createWindow(double, double, bool)", "GetAsyncKeyState(int)",
                             "drawkit::backend::open(int, int, bool)"],
            "libdrawkit_headless.a": ["drawkit::createWindow(double, double, bool)",
                                      "drawkit::headless::run(int (*)(), drawkit::headless::Config const&)",
                                      "drawkit::backend::open(int, int, bool)"],
        }
        kit_symbol = re.compile(r"7drawkit|GetAsyncKeyState")
        for archive, names in wanted.items():
            with self.subTest(archive):
                path = os.path.join(libdir(), archive)
                defined = set(run(["nm", "--defined-only", "--format=just-symbols", path]).split())
                undefined = set(run(["nm", "--undefined-only", "--format=just-symbols", path]).split())
                missing = {s for s in undefined - defined if kit_symbol.search(s)}
                self.assertEqual(missing, set(), "kit symbols no member defines")
                demangled = run(["nm", "-C", "--defined-only", path])
                for name in names:
                    self.assertTrue(re.search(rf"(?m) T {re.escape(name)}$", demangled), f"{name} not defined")

    def test_copyright_covers_what_the_binaries_hold(self):
        # Machine-readable: every licence a stanza names has its text in a paragraph of its own;
        # stb, whose reader the archives hold, has a stanza with its dual licence.
        defined = run(["nm", "--defined-only", "--format=just-symbols", os.path.join(libdir(), "libdrawkit.a")]).split()
        self.assertIn("stbi_load_from_memory", defined)
        for package in (PROGRAMS, DEV):
            with self.subTest(package):
                with open(os.path.join(ROOT, "usr", "share", "doc", package, "copyright")) as f:
                    paragraphs = [dict(re.findall(r"(?m)^([A-Za-z-]+):[ \t]*(.*)$", p)) | {"text": p}
                                  for p in f.read().split("\n\n")]
                self.assertTrue(paragraphs[0]["Format"].startswith("https://www.debian.org/doc/packaging-manuals/copyright-format/"))
                stanzas = [p for p in paragraphs if "Files" in p]
                texts = {p["License"]: p["text"] for p in paragraphs if "Files" not in p and "License" in p}
                for stanza in stanzas:
                    self.assertTrue(stanza.get("Copyright"), stanza["Files"])
                    for name in re.split(r" or | and ", stanza["License"]):
                        self.assertIn(name, texts, f"{stanza['Files']}: no text for {name}")
                        self.assertGreater(len(texts[name].splitlines()), 5, name)
                stb = [p for p in stanzas if "stb_image" in p["Files"] and "stb_image_write" in p["Files"]]
                self.assertEqual(len(stb), 1, "a stanza for stb_image and stb_image_write")
                self.assertEqual(stb[0]["License"], "public-domain or Expat")

    def test_versions_agree(self):
        # The packages, the CMake package, pkg-config and the header all say the project's version.
        self.assertEqual(field(PROGRAMS, "Version"), VERSION)
        self.assertEqual(field(DEV, "Version"), VERSION)
        pc = clean_env(PKG_CONFIG_PATH=os.path.join(libdir(), "pkgconfig"))
        for module in ("drawkit", "drawkit-headless"):
            self.assertEqual(run(["pkg-config", "--modversion", module], env=pc).strip(), VERSION)
        with open(os.path.join(ROOT, "usr", "include", "drawkit", "version.h")) as f:
            self.assertIn(f'#define DRAWKIT_VERSION "{VERSION}"\n', f.read())
        major = int(VERSION.split(".")[0])
        with tempfile.TemporaryDirectory() as tmp:
            with open(os.path.join(tmp, "CMakeLists.txt"), "w") as f:
                f.write("cmake_minimum_required(VERSION 3.18)\nproject(probe CXX)\n"
                        "find_package(drawkit REQUIRED)\nmessage(STATUS \"found ${drawkit_VERSION}\")\n"
                        f"find_package(drawkit {major + 1} QUIET)\n"
                        "message(STATUS \"next major ${drawkit_FOUND}\")\n")
            out = run([CMAKE, "-S", tmp, "-B", os.path.join(tmp, "build"),
                       f"-DCMAKE_PREFIX_PATH={ROOT}/usr"], env=clean_env())
        self.assertIn(f"-- found {VERSION}\n", out)
        self.assertIn("-- next major 0\n", out)

    def test_lintian(self):
        # Errors fail; warnings are printed for whoever reads the log.
        done = subprocess.run([LINTIAN, "--fail-on", "error", deb(PROGRAMS), deb(DEV)],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        print(done.stdout)
        self.assertEqual([line for line in done.stdout.splitlines() if line.startswith("E:")], [])
        self.assertEqual(done.returncode, 0, done.stdout)


class Example(xwin.WindowTest):
    """The example program, built against the unpacked packages only."""

    def setUp(self):
        super().setUp()
        self.tmp = tempfile.mkdtemp(prefix="drawkit-example.")
        self.source = os.path.join(ROOT, "usr", "share", "doc", DEV, "examples")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)
        super().tearDown()

    def assertNoTreeLeaks(self, text):
        """text names the unpacked root, and nothing else of the project's trees (which hold it)."""
        self.assertIn(ROOT, text)
        text = text.replace(ROOT, "<root>")
        for tree in (SOURCE_DIR, BUILD_DIR):
            self.assertNotIn(tree + "/", text, "the build uses the project's own tree")

    def check_runs(self, program):
        """The example's window: green square moving, its message printed, Escape held ends it."""
        # At the canvas's own size, one window pixel for each canvas pixel.
        with xwin.Program(program, self.x.name, env={"DRAWKIT_SCALE": "1"}, tmpdir=self.tmp) as p:
            w = self.screen.window_of(p.proc.pid)
            self.assertEqual(self.screen.title(w), os.path.realpath(program))

            def square_left():
                """The left edge of the green 40 x 40 square, while all of it is in the window."""
                image = self.screen.grab(w)
                green = [(x, y) for y in range(image.height) for x in range(image.width) if image.rgb(x, y) == GREEN]
                xs, ys = {x for x, _ in green}, {y for _, y in green}
                whole = len(green) == 1600 and len(xs) == 40 and (min(ys), max(ys)) == (130, 169)
                return min(xs) + 1 if whole else None  # + 1: a square at x = 0 is still found

            first = xwin.wait_for(square_left)
            xwin.wait_for(lambda: square_left() not in (None, first))  # and it moves
            xwin.wait_for(lambda: p.output())
            self.assertEqual(p.output(), f"Hello from drawkit {VERSION}\n".encode())
            self.screen.focus(w)
            self.screen.key("Escape", True)
            try:
                self.assertEqual(p.wait(20), 0)
            finally:
                self.screen.key("Escape", False)

    def test_cmake_find_package(self):
        build = os.path.join(self.tmp, "build")
        configure = run([CMAKE, "-S", self.source, "-B", build, f"-DCMAKE_PREFIX_PATH={ROOT}/usr",
                         "-DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF", "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON"],
                        env=clean_env())
        run([CMAKE, "--build", build], env=clean_env())
        with open(os.path.join(build, "CMakeCache.txt")) as f:
            cache = f.read()
        self.assertRegex(cache, rf"drawkit_DIR:PATH={re.escape(ROOT)}/usr/lib/.*cmake/drawkit\n")
        with open(os.path.join(build, "compile_commands.json")) as f:
            compile_commands = " ".join(entry["command"] for entry in json.load(f))
        with open(os.path.join(build, "CMakeFiles", "square.dir", "link.txt")) as f:
            link = f.read()
        self.assertNoTreeLeaks(compile_commands)
        self.assertNoTreeLeaks(link)
        self.assertNotIn(BUILD_DIR + "/", configure)
        self.check_runs(os.path.join(build, "square"))

    def test_pkg_config(self):
        # The README's one-liner, with the unpacked .pc found through PKG_CONFIG_PATH: a plain
        # --libs names the libraries the static kit is made of.
        env = clean_env(PKG_CONFIG_PATH=os.path.join(libdir(), "pkgconfig"))
        flags = shlex.split(run(["pkg-config", "--cflags", "--libs", "drawkit"], env=env))
        self.assertNoTreeLeaks(" ".join(flags))
        self.assertTrue({"-ldrawkit", "-lSDL2", "-lcairo", "-lfontconfig", "-lX11", "-pthread"} <= set(flags), flags)
        program = os.path.join(self.tmp, "square")
        run(["g++", "-std=c++17", os.path.join(self.source, "square.cpp"), *flags, "-o", program], env=env)
        self.check_runs(program)


class HeadlessTwin(unittest.TestCase):
    def test_the_examples_headless_test_builds_and_passes_from_the_installed_package(self):
        # drawkit_add_headless_test from the unpacked CMake package: square.cpp once more on
        # drawkit::headless, its main renamed, run by square_test.cpp under ctest.
        source = os.path.join(ROOT, "usr", "share", "doc", DEV, "examples")
        with tempfile.TemporaryDirectory(prefix="drawkit-headless.") as tmp:
            build = os.path.join(tmp, "build")
            run([CMAKE, "-S", source, "-B", build, f"-DCMAKE_PREFIX_PATH={ROOT}/usr"], env=clean_env())
            run([CMAKE, "--build", build, "--target", "square_test"], env=clean_env())
            out = run([CTEST, "--test-dir", build, "--output-on-failure", "-V"], env=clean_env())
        self.assertIn("hello=1 stopped=0 time=200 size=400x300 green=1600: ok", out)
        self.assertIn("100% tests passed, 0 tests failed out of 1", out)


class InstalledPrograms(xwin.WindowTest):
    def test_programs_run_from_their_installed_path(self):
        for name in PROGRAM_NAMES:
            with self.subTest(name):
                path = os.path.join(ROOT, "usr", "games", name)
                with xwin.Program(path, self.x.name) as p:
                    w = self.screen.window_of(p.proc.pid)
                    self.assertEqual(self.screen.title(w), os.path.realpath(path))

    def test_menu_entries(self):
        main_categories = {"AudioVideo", "Audio", "Video", "Development", "Education", "Game", "Graphics",
                           "Network", "Office", "Science", "Settings", "System", "Utility"}
        for name in PROGRAM_NAMES:
            with self.subTest(name):
                desktop = os.path.join(ROOT, "usr", "share", "applications", f"{name}.desktop")
                run([DESKTOP_FILE_VALIDATE, desktop])
                with open(desktop) as f:
                    entry = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
                # Shown in the menu, under a main category, starting the installed program.
                self.assertNotEqual(entry.get("NoDisplay"), "true")
                self.assertTrue(main_categories & set(entry["Categories"].split(";")), entry["Categories"])
                command = shlex.split(entry["Exec"])[0]
                self.assertTrue(os.access(os.path.join(ROOT, "usr", "games", command), os.X_OK), command)
                # Its icon, in both sizes the theme has: a 48 x 48 PNG and an SVG.
                icons = os.path.join(ROOT, "usr", "share", "icons", "hicolor")
                with open(os.path.join(icons, "48x48", "apps", entry["Icon"] + ".png"), "rb") as f:
                    head = f.read(24)
                self.assertEqual(head[:8], b"\x89PNG\r\n\x1a\n")
                self.assertEqual(struct.unpack(">II", head[16:24]), (48, 48))
                svg = ElementTree.parse(os.path.join(icons, "scalable", "apps", entry["Icon"] + ".svg")).getroot()
                self.assertEqual(svg.tag, "{http://www.w3.org/2000/svg}svg")


if __name__ == "__main__":
    if sys.argv[1:] == ["build"]:
        build_packages()
    else:
        unittest.main(argv=[sys.argv[0]] + sys.argv[1:], verbosity=2)
