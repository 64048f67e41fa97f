#!/usr/bin/env bash
# The project's commands. Each installs what is missing (Debian packages, with sudo when not
# root), builds, and then:
#   ./project.sh run [driftpad|quadbounce]   starts a program (driftpad unless named)
#   ./project.sh test                        runs every test through CTest
#   ./project.sh bench [soak seconds]        runs the benchmarks (Linux, Windows under Wine, the pages)
#   ./project.sh pictures                    draws docs/*.png, the README's pictures
#   ./project.sh windows [test]              cross-builds the .exe files (and tests them under Wine)
#   ./project.sh package                     makes the Debian packages in the build folder, and the
#                                            Windows installer and zips in build-windows
#   ./project.sh web [build]                 builds the programs' and examples' web pages and their
#                                            gallery in build-web and serves them on
#                                            http://127.0.0.1:8022/ (WEB_PORT), or only builds
#   ./project.sh sanitize                    runs the Linux suite whole under ASan with UBSan (in
#                                            build-asan), then under TSan (build-tsan)
#   ./project.sh fuzz [seconds]              builds the fuzz targets in build-fuzz and runs each for
#                                            that long (60 s unless given), all at once
# JOBS=N sets how many build and test jobs run at once (every core unless set).
set -euo pipefail
cd "$(dirname "$0")"

BUILD_PACKAGES=(build-essential cmake pkg-config libsdl2-dev libx11-dev libcairo2-dev libfontconfig-dev libstb-dev fonts-dejavu-core)
TEST_PACKAGES=(libgtest-dev xvfb xdotool x11-utils python3 python3-xlib openbox dpkg-dev file lintian desktop-file-utils)
# cpack's Debian packages: dpkg-shlibdeps computes their dependencies, file finds the binaries.
PACKAGE_PACKAGES=(dpkg-dev file)
BENCH_PACKAGES=(libbenchmark-dev)
# Windows: the mingw-w64 cross compiler (POSIX threads) and Wine to run the .exe files. The
# programs' icons are drawn with this machine's compiler and Cairo, and icoutils makes them .ico
# files (and reads them back in the release tests). NSIS makes the installer.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix wine wine64 g++ pkg-config libcairo2-dev libstb-dev icoutils)
WINDOWS_RELEASE_PACKAGES=(nsis)
WINDOWS_BUILD_DIR=${WINDOWS_BUILD_DIR:-build-windows}
# The browser: Debian's emscripten, and Chromium with Node.js for the pages' tests, which drive
# it over its DevTools pipe (tests/web/cdp.js). fonttools cuts the pages' font to the kit's characters.
WEB_PACKAGES=(emscripten cmake make patch libstb-dev fonts-dejavu-core fonttools)
WEB_TEST_PACKAGES=(chromium nodejs)
WEB_BUILD_DIR=${WEB_BUILD_DIR:-build-web}
WEB_PORT=${WEB_PORT:-8022}
# The fuzz targets: clang's libFuzzer (in libclang-rt) under ASan and UBSan, in a build of their own;
# llvm's symbolizer names the functions and lines in a fault's report.
FUZZ_PACKAGES=(clang libclang-rt-14-dev llvm-14 python3)
FUZZ_BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz}
BUILD_DIR=${BUILD_DIR:-build}
# Build and test jobs: JOBS, else CMake's own CMAKE_BUILD_PARALLEL_LEVEL, else every core.
JOBS=${JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}}

install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build() {
  cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$BUILD_DIR" -j "$JOBS"
}

# The pages, built with emscripten into WEB_BUILD_DIR; its JavaScript optimiser needs Debian's
# acorn, in /usr/share/nodejs.
build_web() {
  NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B "$WEB_BUILD_DIR" -DCMAKE_BUILD_TYPE=Release >/dev/null
  NODE_PATH=/usr/share/nodejs cmake --build "$WEB_BUILD_DIR" -j "$JOBS"
}

# The fuzz targets, built with clang into FUZZ_BUILD_DIR.
build_fuzz() {
  cmake -S . -B "$FUZZ_BUILD_DIR" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DDRAWKIT_TESTS=OFF -DDRAWKIT_FUZZ=ON >/dev/null
  cmake --build "$FUZZ_BUILD_DIR" --target fuzzers -j "$JOBS"
}

# The .exe files and their Wine tests, cross-built with mingw-w64 into WINDOWS_BUILD_DIR.
build_windows() {
  cmake -S . -B "$WINDOWS_BUILD_DIR" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DDRAWKIT_TESTS=ON "$@" >/dev/null
  cmake --build "$WINDOWS_BUILD_DIR" -j "$JOBS"
}

case "${1:-run}" in
  run)
    program=${2:-driftpad}
    case "$program" in driftpad|quadbounce) ;; *) echo "usage: $0 run [driftpad|quadbounce]" >&2; exit 2 ;; esac
    install_missing "${BUILD_PACKAGES[@]}"
    build -DDRAWKIT_TESTS=OFF
    exec "$BUILD_DIR/$program/$program"
    ;;
  test)
    # Linux and Windows: the Wine tests of the cross-built .exe files run as one test of the suite.
    # The pages in headless Chromium too, and a short run of every fuzz target.
    install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}" "${WINDOWS_RELEASE_PACKAGES[@]}" googletest \
      "${WEB_PACKAGES[@]}" "${WEB_TEST_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"
    build_windows
    build_web
    build_fuzz
    build -DDRAWKIT_TESTS=ON -DDRAWKIT_WINDOWS_BUILD="$(cd "$WINDOWS_BUILD_DIR" && pwd)" \
      -DDRAWKIT_WEB_BUILD="$(cd "$WEB_BUILD_DIR" && pwd)" -DDRAWKIT_FUZZ_BUILD="$(cd "$FUZZ_BUILD_DIR" && pwd)"
    cd "$BUILD_DIR"
    exec ctest --output-on-failure --timeout 600 -j "$JOBS"
    ;;
  bench)
    # Linux, then the .exe files under Wine beside it, then the pages in headless Chromium, then the
    # fuzz targets' pace.
    install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${BENCH_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}" \
      "${WEB_PACKAGES[@]}" "${WEB_TEST_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"
    build_web
    build_fuzz
    build -DDRAWKIT_TESTS=ON -DDRAWKIT_BENCH=ON -DDRAWKIT_WEB_BUILD="$(cd "$WEB_BUILD_DIR" && pwd)"
    build_windows -DDRAWKIT_BENCH=ON
    DRAWKIT_WINDOWS_BUILD="$(cd "$WINDOWS_BUILD_DIR" && pwd)" DRAWKIT_WEB_BUILD="$(cd "$WEB_BUILD_DIR" && pwd)" \
      DRAWKIT_FUZZ_BUILD="$(cd "$FUZZ_BUILD_DIR" && pwd)" exec /usr/bin/python3 bench/bench.py "$BUILD_DIR" "${2:-180}"
    ;;
  pictures)
    install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    build -DDRAWKIT_TESTS=ON
    # The viewer's picture: quadbounce's 256-pixel icon, as the build draws it. Small, so that the
    # viewer's page, which carries it, weighs little more than the others.
    cp "$BUILD_DIR/packaging/icons/quadbounce-256.png" docs/quadbounce-icon.png
    "$BUILD_DIR/tests/pictures" docs
    exec /usr/bin/python3 tests/pictures/small_screen.py "$BUILD_DIR/driftpad/driftpad" docs/driftpad-1366x768.png
    ;;
  package)
    install_missing "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}" "${WINDOWS_RELEASE_PACKAGES[@]}"
    build -DDRAWKIT_TESTS=OFF
    (cd "$BUILD_DIR" && cpack -G DEB)
    # The Windows release files: the installer and the two zips (packaging/windows).
    build_windows
    exec cmake --build "$WINDOWS_BUILD_DIR" --target windows_release
    ;;
  windows)
    # driftpad.exe and quadbounce.exe in build-windows; "windows test" also runs them under Wine.
    install_missing "${WINDOWS_PACKAGES[@]}"
    [ "${2:-}" != test ] || install_missing "${TEST_PACKAGES[@]}" "${WINDOWS_RELEASE_PACKAGES[@]}" googletest
    build_windows
    if [ "${2:-}" = test ]; then
      # Everything runs in the build folder's own Wine prefix; its processes end at the end.
      status=0
      ctest --test-dir "$WINDOWS_BUILD_DIR/tests/wine" --output-on-failure --timeout 600 -j "$JOBS" || status=$?
      WINEPREFIX="$(cd "$WINDOWS_BUILD_DIR" && pwd)/wine-prefix" wineserver -k 2>/dev/null || true
      exit "$status"
    fi
    ;;
  web)
    # build-web/index.html (the gallery) and a page for each program and example: static files any
    # web server serves.
    install_missing "${WEB_PACKAGES[@]}"
    build_web
    [ "${2:-}" != build ] || exit 0
    install_missing python3
    # The pages' files gzip-compressed where the browser accepts it, .wasm as application/wasm.
    exec python3 tools/web_serve.py "$WEB_BUILD_DIR" "$WEB_PORT"
    ;;
  sanitize)
    # Every program of the suite built with the sanitizer, its timing bounds stretched
    # (DRAWKIT_TEST_SLOWDOWN), with the settings a user's program gets from the kit (no list of
    # leaks to ignore of the suite's own). A report fails the test it comes from, and the run: each
    # report is written to <build>/sanitizer-reports, wherever it comes from, even a program a test
    # ends. TSan's second of sleep at every exit would fail the tests that bound how soon a
    # process ends.
    install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" googletest
    status=0
    for kind in address thread; do
      dir=build-${kind:0:1}san
      reports="$PWD/$dir/sanitizer-reports"
      echo "== The suite under $([ $kind = address ] && echo ASan with UBSan || echo TSan), in $dir"
      BUILD_DIR=$dir build -DDRAWKIT_TESTS=ON -DDRAWKIT_SANITIZE=$kind
      rm -rf "$reports" && mkdir -p "$reports"
      log="log_path=$reports/report"
      ASAN_OPTIONS="$log:detect_leaks=1" UBSAN_OPTIONS="$log:print_stacktrace=1" \
        TSAN_OPTIONS="$log:second_deadlock_stack=1:atexit_sleep_ms=0" \
        ctest --test-dir "$dir" --output-on-failure --timeout 1800 -j "$JOBS" || status=1
      if compgen -G "$reports/report*" >/dev/null; then
        echo "Sanitizer reports in $reports:" >&2
        head -n 40 "$reports"/report* >&2
        status=1
      fi
    done
    exit "$status"
    ;;
  fuzz)
    # A fault ends the command with status 1, its input kept in build-fuzz/fuzz/faults/<target>/.
    install_missing "${BUILD_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"
    build_fuzz
    exec /usr/bin/python3 fuzz/fuzz.py "$FUZZ_BUILD_DIR" "${2:-60}"
    ;;
  *)
    echo "usage: $0 run [driftpad|quadbounce] | test | bench [soak seconds] | pictures | windows [test] | package | web [build] | sanitize | fuzz [seconds]" >&2
    exit 2
    ;;
esac
