# The browser build (emcmake cmake): the libraries the kit draws with on Linux (cairo with its
# image surface and FreeType fonts, pixman and FreeType), built for WebAssembly from Debian's
# upstream tarballs, each checked against the SHA-256 its Debian source package lists. They are
# built once into the build folder (web-libraries/); later builds find them done. The pages go
# to the build folder's top.
include(ExternalProject)

set(DRAWKIT_DEBIAN_MIRROR "http://deb.debian.org/debian" CACHE STRING "Debian mirror for the web build's library sources")
find_program(EMCONFIGURE emconfigure REQUIRED)
find_program(EMMAKE emmake REQUIRED)
find_program(PATCH patch REQUIRED)

set(WEB_LIBS_PREFIX ${CMAKE_BINARY_DIR}/web-libraries)
set(WEB_LIBS_DOWNLOADS ${CMAKE_BINARY_DIR}/web-downloads)
# emscripten's JavaScript optimiser needs acorn, which Debian keeps in /usr/share/nodejs.
set(WEB_ENV ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
# The libraries are most of a page: compiled for size, and as LLVM bitcode, so that a page's link
# optimises them with the kit and drops what the kit never reaches (a tenth of a page, against
# -O2; the same archives serve the installed kit, built by the same emscripten).
set(WEB_CFLAGS "-Oz -flto")
set(WEB_CONFIGURE ${WEB_ENV} ${EMCONFIGURE} <SOURCE_DIR>/configure --host=wasm32-unknown-emscripten
  --prefix=${WEB_LIBS_PREFIX} --disable-shared --enable-static)
set(WEB_MAKE ${WEB_ENV} ${EMMAKE} make -j6)
# Where a drawing spends its time, the code is compiled for speed: pixman's fast paths (filling
# spans), and Cairo's splines, paths, polygons, stroker, scan converter and span filler. A page's
# 400 x 200 ellipse, filled and outlined, took 240 us with them at -Oz, 165 at -O2 (all of the
# libraries at -O2: 160, and a page 74 KB larger compressed, against 7 KB). GNU make reads the
# makefile MAKEFILES names in every make of the build, recursive ones too: its rules give those
# objects their own CFLAGS, and make them again when the rules change.
set(WEB_FAST_CFLAGS "-O2 -flto")
set(WEB_PIXMAN_DEFINES "-DPIXMAN_NO_TLS")
set(WEB_CAIRO_DEFINES "-DCAIRO_NO_MUTEX=1")
set(WEB_FAST ${CMAKE_BINARY_DIR}/web-fast)
function(web_fast name cflags)
  list(TRANSFORM ARGN APPEND .lo)
  list(JOIN ARGN " " objects)
  set(mk ${WEB_FAST}/${name}.mk)
  file(CONFIGURE OUTPUT ${mk} CONTENT "${objects}: CFLAGS = ${cflags}\n${objects}: ${mk}\n")
endfunction()
web_fast(pixman "${WEB_FAST_CFLAGS} ${WEB_PIXMAN_DEFINES}" pixman-fast-path)
web_fast(cairo "${WEB_FAST_CFLAGS} ${WEB_CAIRO_DEFINES}" cairo-spline cairo-path-fixed cairo-path-fill
  cairo-path-stroke-polygon cairo-polygon cairo-mono-scan-converter cairo-image-compositor)

# name, the tarball's path under the mirror's pool/main, its SHA-256 (from the package's .dsc).
function(web_source name path sha256)
  set(${name}_URL ${DRAWKIT_DEBIAN_MIRROR}/pool/main/${path} PARENT_SCOPE)
  set(${name}_HASH SHA256=${sha256} PARENT_SCOPE)
endfunction()
web_source(PIXMAN p/pixman/pixman_0.42.2.orig.tar.gz ea1480efada2fd948bc75366f7c349e1c96d3297d09a3fe62626e38e234a625e)
web_source(FREETYPE f/freetype/freetype_2.12.1+dfsg.orig.tar.xz 7dedb6b9adf331559daea614a83b8de42a753e685ec8e1c4bdb4529eb880b0d1)
web_source(CAIRO c/cairo/cairo_1.16.0.orig.tar.xz 5e7b29b3f113ef870d1e3ecf8adf21f923396401604bda16d44be45e66052331)

set(WEB_PROJECT_ARGS DOWNLOAD_DIR ${WEB_LIBS_DOWNLOADS} BUILD_IN_SOURCE 1 INSTALL_DIR ${WEB_LIBS_PREFIX}
  DOWNLOAD_EXTRACT_TIMESTAMP 1 LOG_CONFIGURE 1 LOG_BUILD 1 LOG_INSTALL 1 LOG_OUTPUT_ON_FAILURE 1)

# No SIMD of any processor, no OpenMP: plain C. No thread-local storage either (PIXMAN_NO_TLS: its
# fast-path cache a plain static; the page has one thread): linked from LTO objects without shared
# memory, the cache's thread-local address landed on the page's constant data, and each drawing
# overwrote text of the kit's there (the key names, so that no letter key counted).
ExternalProject_Add(web_pixman URL ${PIXMAN_URL} URL_HASH ${PIXMAN_HASH} ${WEB_PROJECT_ARGS}
  CONFIGURE_COMMAND ${WEB_CONFIGURE} --disable-openmp --disable-loongson-mmi --disable-mmx --disable-sse2
    --disable-ssse3 --disable-vmx --disable-arm-simd --disable-arm-neon --disable-arm-iwmmxt --disable-mips-dspr2
    --disable-gcc-inline-asm --disable-libpng --disable-gtk "CFLAGS=${WEB_CFLAGS} ${WEB_PIXMAN_DEFINES}"
  BUILD_COMMAND ${WEB_ENV} MAKEFILES=${WEB_FAST}/pixman.mk ${EMMAKE} make -j6 -C pixman
  INSTALL_COMMAND ${WEB_MAKE} -C pixman install
  BUILD_BYPRODUCTS ${WEB_LIBS_PREFIX}/lib/libpixman-1.a)
ExternalProject_Add_StepDependencies(web_pixman build ${WEB_FAST}/pixman.mk)

# FreeType with only what the kit's face needs (freetype-modules.cfg in place of FreeType's list
# of modules), and without the options for other fonts' tables and for compressed or Mac fonts
# (freetype-options.patch): no zlib.
ExternalProject_Add(web_freetype URL ${FREETYPE_URL} URL_HASH ${FREETYPE_HASH} ${WEB_PROJECT_ARGS}
  PATCH_COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/drawkit/src/web/freetype-modules.cfg modules.cfg
    COMMAND ${PATCH} -p1 -i ${PROJECT_SOURCE_DIR}/drawkit/src/web/freetype-options.patch
  CONFIGURE_COMMAND ${WEB_CONFIGURE} --without-zlib --without-bzip2 --without-png --without-harfbuzz
    --without-brotli CFLAGS=${WEB_CFLAGS}
  BUILD_COMMAND ${WEB_MAKE}
  INSTALL_COMMAND ${WEB_MAKE} install
  BUILD_BYPRODUCTS ${WEB_LIBS_PREFIX}/lib/libfreetype.a)

# The image surface and FreeType fonts only, without cairo's PNG functions (the kit reads and
# writes its pictures itself), so without libpng and zlib. Cairo 1.16's config.sub predates
# emscripten (pixman's knows it), its float-order probe cannot run a cross-built program, and a
# build without threads has no mutexes to use. With no fontconfig, a face made from FreeType's is
# hinted fully: the patch lets a light load target hint it slightly, as Debian's fontconfig has
# the Linux kit's face hinted, so that the glyphs' sizes and places are the desktop's. Cairo calls
# a few callbacks through pointers cast to another function type (a spline's points given to line
# functions of two parameters, the null surface's operations to one of none), which WebAssembly
# traps on: cairo-function-casts.patch gives each the type it is called with (clang's
# -Wcast-function-type finds no other in the three libraries). A changed patch unpacks the
# sources again, so that each patch applies to the tarball's files.
ExternalProject_Get_Property(web_pixman SOURCE_DIR)
set(WEB_PIXMAN_SOURCE ${SOURCE_DIR})
set(WEB_I ${WEB_LIBS_PREFIX}/include)
set(WEB_L ${WEB_LIBS_PREFIX}/lib)
ExternalProject_Add(web_cairo URL ${CAIRO_URL} URL_HASH ${CAIRO_HASH} ${WEB_PROJECT_ARGS}
  DEPENDS web_pixman web_freetype
  PATCH_COMMAND ${CMAKE_COMMAND} -E copy ${WEB_PIXMAN_SOURCE}/config.sub ${WEB_PIXMAN_SOURCE}/config.guess build/
    COMMAND ${PATCH} -p1 -i ${PROJECT_SOURCE_DIR}/drawkit/src/web/cairo-ft-slight-hinting.patch
    COMMAND ${PATCH} -p1 -i ${PROJECT_SOURCE_DIR}/drawkit/src/web/cairo-function-casts.patch
  CONFIGURE_COMMAND ${WEB_CONFIGURE} --disable-xlib --disable-xlib-xrender --disable-xcb --disable-png
    --enable-ft --disable-fc --disable-script --disable-ps --disable-pdf --disable-svg --disable-pthread
    --disable-gobject --disable-trace --disable-interpreter --disable-symbol-lookup --disable-gtk-doc
    --disable-full-testing --disable-test-surfaces --disable-tee --disable-xml ax_cv_c_float_words_bigendian=no
    "CFLAGS=${WEB_CFLAGS} ${WEB_CAIRO_DEFINES}"
    "FREETYPE_CFLAGS=-I${WEB_I}/freetype2" "FREETYPE_LIBS=-L${WEB_L} -lfreetype"
    "pixman_CFLAGS=-I${WEB_I}/pixman-1" "pixman_LIBS=-L${WEB_L} -lpixman-1"
  BUILD_COMMAND ${WEB_ENV} MAKEFILES=${WEB_FAST}/cairo.mk ${EMMAKE} make -j6 -C src
  INSTALL_COMMAND ${WEB_MAKE} -C src install
  BUILD_BYPRODUCTS ${WEB_L}/libcairo.a)
ExternalProject_Add_StepDependencies(web_cairo build ${WEB_FAST}/cairo.mk)
ExternalProject_Add_StepDependencies(web_cairo download ${PROJECT_SOURCE_DIR}/drawkit/src/web/cairo-ft-slight-hinting.patch
  ${PROJECT_SOURCE_DIR}/drawkit/src/web/cairo-function-casts.patch)

# The licence texts of the libraries the kit installs, one file each, made of the files their
# sources keep them in (cat.cmake) as soon as the sources are unpacked.
set(WEB_LICENCES ${CMAKE_BINARY_DIR}/licences)
function(web_licence project name)
  list(TRANSFORM ARGN PREPEND <SOURCE_DIR>/ OUTPUT_VARIABLE inputs)
  ExternalProject_Add_Step(${project} licence DEPENDEES patch
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${WEB_LICENCES}/${name}.txt -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/cat.cmake ${inputs}
    BYPRODUCTS ${WEB_LICENCES}/${name}.txt)
endfunction()
web_licence(web_pixman pixman COPYING)
web_licence(web_freetype freetype LICENSE.TXT docs/FTL.TXT docs/GPLv2.TXT)  # FTL or GPL 2, the user's choice
web_licence(web_cairo cairo COPYING COPYING-LGPL-2.1 COPYING-MPL-1.1)  # LGPL 2.1 or MPL 1.1

# What the kit compiles and links against; installed with the kit (drawkit_install_web_kit) into
# the kit's own folder of libraries.
include(GNUInstallDirs)
set(DRAWKIT_WEB_LIBDIR ${CMAKE_INSTALL_LIBDIR}/drawkit-web)
set(DRAWKIT_WEB_DATADIR ${CMAKE_INSTALL_DATADIR}/drawkit-web)
set(DRAWKIT_WEB_ARCHIVES libcairo.a libfreetype.a libpixman-1.a)
add_library(drawkit_web_libraries INTERFACE)
add_dependencies(drawkit_web_libraries web_cairo)
set_target_properties(drawkit_web_libraries PROPERTIES EXPORT_NAME web_libraries)
target_include_directories(drawkit_web_libraries INTERFACE
  $<BUILD_INTERFACE:${WEB_I}> $<BUILD_INTERFACE:${WEB_I}/cairo> $<BUILD_INTERFACE:${WEB_I}/freetype2>)
foreach(archive IN LISTS DRAWKIT_WEB_ARCHIVES)
  target_link_libraries(drawkit_web_libraries INTERFACE
    $<BUILD_INTERFACE:${WEB_L}/${archive}> $<INSTALL_INTERFACE:$<INSTALL_PREFIX>/${DRAWKIT_WEB_LIBDIR}/${archive}>)
endforeach()

include(${PROJECT_SOURCE_DIR}/drawkit/drawkit-web-page.cmake)

# The pages beside each other at the build folder's top: driftpad.html, its .js and .wasm (and
# its .asyncify.js and .asyncify.wasm).
set(CMAKE_EXECUTABLE_SUFFIX ".html")
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The page's own files: its scripts and template, and the kit's font.
set(DRAWKIT_WEB_SOURCE ${PROJECT_SOURCE_DIR}/drawkit/src/web)
set(DRAWKIT_WEB_PAGE_FILES web_library.js web_pre.js page.html)

# The kit's font, DejaVu Sans Mono, cut to the glyphs the kit can draw (fonttools' pyftsubset):
# the characters of CP1251 (its one undefined byte is U+FFFD, as in the kit's table, which the
# dialog draws too for text that is no UTF-8); a character outside them shows the font's
# missing-glyph box, kept as the whole font draws it. The glyphs keep their outlines and hinting,
# so they take the same pixels as in the whole font, which weighs 340 KB (204 KB compressed)
# where the cut one weighs 31 KB (22 KB).
find_file(DRAWKIT_SYSTEM_FONT DejaVuSansMono.ttf PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
# Its licence, in Debian's copyright of it, is installed with the kit.
find_file(DRAWKIT_FONT_COPYRIGHT copyright PATHS /usr/share/doc/fonts-dejavu-core NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_program(PYFTSUBSET pyftsubset REQUIRED)
set(DRAWKIT_WEB_FONT ${CMAKE_BINARY_DIR}/fonts/DejaVuSansMono.ttf)
find_program(DRAWKIT_PYTHON3 python3 REQUIRED)
set(font_text ${CMAKE_BINARY_DIR}/fonts/cp1251.txt)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/fonts)
add_custom_command(OUTPUT ${DRAWKIT_WEB_FONT}
  COMMAND ${DRAWKIT_PYTHON3} -c "import sys; open(sys.argv[1], 'w', encoding='utf-8').write(bytes(range(32, 256)).decode('cp1251', 'replace'))" ${font_text}
  COMMAND ${PYFTSUBSET} ${DRAWKIT_SYSTEM_FONT} --text-file=${font_text} --notdef-outline --drop-tables+=FFTM
    --output-file=${DRAWKIT_WEB_FONT}
  DEPENDS ${DRAWKIT_SYSTEM_FONT} VERBATIM COMMENT "Cutting DejaVu Sans Mono to CP1251's characters")
add_custom_target(drawkit_web_font DEPENDS ${DRAWKIT_WEB_FONT})

# The licence texts of emscripten's code in every page: its C library, musl's code with its own,
# compiled into the .wasm (musl's COPYRIGHT, in the emscripten the build uses), and its runtime,
# the .js (its licence, from Debian's copyright of emscripten, which leaves out the LICENSE file).
find_file(DRAWKIT_MUSL_COPYRIGHT COPYRIGHT PATHS ${EMSCRIPTEN_ROOT_PATH}/system/lib/libc/musl
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(DRAWKIT_EMSCRIPTEN_LICENCE ${PROJECT_SOURCE_DIR}/packaging/emscripten-licence.txt)

# The pages' LICENSE.txt, beside them in the build folder (the gallery links it) and in games/
# once installed, so that pages put on a web server carry it: the games' licence, then the text
# of each of others' works a page holds (stb in the kit, the three libraries, the font,
# emscripten's musl and its own code).
set(DRAWKIT_WEB_NOTICES ${CMAKE_BINARY_DIR}/LICENSE.txt)
set(notices ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/packaging/stb-licence.txt
  =Cairo ${WEB_LICENCES}/cairo.txt =pixman ${WEB_LICENCES}/pixman.txt =FreeType ${WEB_LICENCES}/freetype.txt
  "=DejaVu Sans Mono, the pages' font (Debian's copyright of the DejaVu fonts)" ${DRAWKIT_FONT_COPYRIGHT}
  =musl ${DRAWKIT_MUSL_COPYRIGHT} ${DRAWKIT_EMSCRIPTEN_LICENCE})
set(notice_files ${notices})
list(FILTER notice_files EXCLUDE REGEX "^=")
add_custom_command(OUTPUT ${DRAWKIT_WEB_NOTICES}
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${DRAWKIT_WEB_NOTICES} -P ${PROJECT_SOURCE_DIR}/cmake/cat.cmake ${notices}
  DEPENDS ${notice_files} ${PROJECT_SOURCE_DIR}/cmake/cat.cmake VERBATIM COMMENT "The pages' licence notices")
add_custom_target(drawkit_web_notices ALL DEPENDS ${DRAWKIT_WEB_NOTICES})
add_dependencies(drawkit_web_notices web_cairo)
install(FILES ${DRAWKIT_WEB_NOTICES} DESTINATION games COMPONENT programs)

# What every page links with. A page is two builds of the same objects (drawkit_add_web_page): its
# own, whose one import that waits (the page's) suspends the program's stack in the browser
# (JavaScript promise integration: a WebAssembly.Suspending import, and main called through
# WebAssembly.promising, which takes the module's own function: exports as they are), and its
# .asyncify build (DRAWKIT_WEB_ASYNCIFY) for browsers without it, where ASYNCIFY puts the
# stack aside in memory, with room for a recursion as deep as the browser lets it go. The
# browser's own stack (Chromium's: about 984 KB, half that in a worker) holds every level of a
# program's recursive function: a flood fill that draws as it goes reaches 10800 levels in the
# page's own build, 8800 in the .asyncify one, whose bookkeeping makes each level larger (110
# bytes; 180 when the optimiser copies into it a kit call the program makes in one place,
# setPixel's locals then in every level). So a function called from one place is copied in only
# when as small as the optimiser's copies elsewhere (20: under 1% of a page, compressed); and a
# build of no type, which would skip the optimiser (a fill stopped short of 800 levels, in a 5 MB
# page), links at -Oz;
# no emulation of function pointer casts (every indirect call through a thunk converting its
# arguments, 61 KB of a page, 9 KB compressed, 77 and 13 KB of its .asyncify build): the
# libraries call each callback through its own type (cairo-function-casts.patch); main called by
# the page (web_pre.js; ccall, ASYNCIFY's way to call it, in that build alone), and the runtime's
# exit that tells the page the exit code; the page's JavaScript and template (the HTML minifier
# of emscripten 3.1.6 fails, so it goes as written); the kit's font inside the page's files. The
# files are the source tree's in the build and the installed ones after.
function(drawkit_web_page_options target)
  set(installed $<INSTALL_PREFIX>/${DRAWKIT_WEB_DATADIR})
  foreach(file IN LISTS DRAWKIT_WEB_PAGE_FILES)
    set(${file} "$<BUILD_INTERFACE:${DRAWKIT_WEB_SOURCE}/${file}>$<INSTALL_INTERFACE:${installed}/${file}>")
  endforeach()
  set(font "$<BUILD_INTERFACE:${DRAWKIT_WEB_FONT}>$<INSTALL_INTERFACE:${installed}/DejaVuSansMono.ttf>")
  set(asyncify "$<BOOL:$<TARGET_PROPERTY:DRAWKIT_WEB_ASYNCIFY>>")
  target_link_options(${target} INTERFACE
    "$<${asyncify}:-sASYNCIFY;-sASYNCIFY_IMPORTS=drawkit_page_wait;-sASYNCIFY_STACK_SIZE=1048576;-sEXPORTED_RUNTIME_METHODS=ccall>"
    "$<$<NOT:${asyncify}>:-sDECLARE_ASM_MODULE_EXPORTS=0>"
    -sBINARYEN_EXTRA_PASSES=--one-caller-inline-max-function-size=20 "$<$<STREQUAL:$<CONFIG>,>:-Oz>"
    -sENVIRONMENT=web -sMINIFY_HTML=0 -sALLOW_MEMORY_GROWTH -sEXIT_RUNTIME -sINVOKE_RUN=0
    -sEXPORTED_FUNCTIONS=_main,_malloc,_drawkit_page_stdout,_drawkit_page_stdout_log,_drawkit_page_exit
    "SHELL:--js-library ${web_library.js}" "SHELL:--pre-js ${web_pre.js}"
    "SHELL:--shell-file ${page.html}" "SHELL:--embed-file ${font}@/fonts/DejaVuSansMono.ttf")
  set_property(TARGET ${target} APPEND PROPERTY INTERFACE_LINK_DEPENDS
    ${web_library.js} ${web_pre.js} ${page.html} ${font})
  drawkit_web_asyncify_list(${target})
endfunction()

# ASYNCIFY instruments every function that makes an indirect call, and Cairo, pixman and FreeType
# make them everywhere: their instrumentation was nearly a third of a page's code. None of them can
# reach a pause (what they call of the kit's is a destroy function), so a page's .asyncify build
# leaves their functions out (ASYNCIFY_REMOVE): those a page holds, read by library_functions.py
# from a probe page linked with the functions' names (every page holds the same ones; a name the
# page lacks would be warned of at every link). The probe links without the list; every
# .asyncify build of the build waits for it (drawkit_add_web_page), and the kit installs it.
function(drawkit_web_asyncify_list kit)
  set(list ${CMAKE_BINARY_DIR}/asyncify-remove.txt)
  add_executable(drawkit_web_asyncify_probe ${DRAWKIT_WEB_SOURCE}/asyncify_probe.cpp)
  target_link_libraries(drawkit_web_asyncify_probe PRIVATE ${kit})
  target_link_options(drawkit_web_asyncify_probe PRIVATE --profiling-funcs)
  set_target_properties(drawkit_web_asyncify_probe PROPERTIES DRAWKIT_WEB_PROBE ON DRAWKIT_WEB_ASYNCIFY ON
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/asyncify-probe)
  list(TRANSFORM DRAWKIT_WEB_ARCHIVES PREPEND ${WEB_L}/ OUTPUT_VARIABLE archives)
  add_custom_command(OUTPUT ${list}
    COMMAND ${DRAWKIT_PYTHON3} ${DRAWKIT_WEB_SOURCE}/library_functions.py ${CMAKE_NM}
      $<TARGET_FILE_DIR:drawkit_web_asyncify_probe>/drawkit_web_asyncify_probe.wasm ${list} ${archives}
    DEPENDS drawkit_web_asyncify_probe ${DRAWKIT_WEB_SOURCE}/library_functions.py
    COMMENT "Listing the drawing libraries' functions a page holds")
  add_dependencies(drawkit_web_asyncify_probe drawkit_web_font)
  add_custom_target(drawkit_web_asyncify_list DEPENDS ${list})
  set(installed $<INSTALL_PREFIX>/${DRAWKIT_WEB_DATADIR}/asyncify-remove.txt)
  target_link_options(${kit} INTERFACE
    "$<$<AND:$<BOOL:$<TARGET_PROPERTY:DRAWKIT_WEB_ASYNCIFY>>,$<NOT:$<BOOL:$<TARGET_PROPERTY:DRAWKIT_WEB_PROBE>>>>:-sASYNCIFY_REMOVE=@$<BUILD_INTERFACE:${list}>$<INSTALL_INTERFACE:${installed}>>")
  install(FILES ${list} DESTINATION ${DRAWKIT_WEB_DATADIR} COMPONENT dev)
endfunction()

# The web kit installed (cmake --install): the kit's library and the libraries it draws with, in
# the CMake package's export as drawkit::drawkit and drawkit::web_libraries; the page's files.
function(drawkit_install_web_kit target)
  install(TARGETS ${target} drawkit_web_libraries EXPORT drawkit-targets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
  list(TRANSFORM DRAWKIT_WEB_ARCHIVES PREPEND ${WEB_L}/ OUTPUT_VARIABLE archives)
  install(FILES ${archives} DESTINATION ${DRAWKIT_WEB_LIBDIR} COMPONENT dev)
  list(TRANSFORM DRAWKIT_WEB_PAGE_FILES PREPEND ${DRAWKIT_WEB_SOURCE}/ OUTPUT_VARIABLE files)
  install(FILES ${files} ${DRAWKIT_WEB_FONT} DESTINATION ${DRAWKIT_WEB_DATADIR} COMPONENT dev)
  # The licence texts of the kit and of others' work it installs: stb in the kit's library, the
  # three libraries, the font (Debian's copyright of it: Bitstream Vera's licence), and of
  # emscripten's code, which every page made with the kit holds as the kit's own pages do.
  set(doc ${CMAKE_INSTALL_DATAROOTDIR}/doc/drawkit)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${doc} COMPONENT dev)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/stb-licence.txt DESTINATION ${doc} RENAME stb.txt COMPONENT dev)
  install(FILES ${WEB_LICENCES}/cairo.txt ${WEB_LICENCES}/pixman.txt ${WEB_LICENCES}/freetype.txt
    DESTINATION ${doc} COMPONENT dev)
  install(FILES ${DRAWKIT_FONT_COPYRIGHT} DESTINATION ${doc} RENAME dejavu.txt COMPONENT dev)
  install(FILES ${DRAWKIT_MUSL_COPYRIGHT} DESTINATION ${doc} RENAME musl.txt COMPONENT dev)
  install(FILES ${DRAWKIT_EMSCRIPTEN_LICENCE} DESTINATION ${doc} RENAME emscripten.txt COMPONENT dev)
endfunction()

# The gallery (build-web/index.html): every program and every example as a page, each with its
# line under the frame, listed with the README's picture of it (drawn by the headless kit:
# ./project.sh pictures) and what it shows. Each entry: the page's name, its source ("" for the
# programs, built in their own folders), what it shows, its hint (no semicolons: the entries are
# CMake lists), and for a program that takes a file on its command line, the file the page
# carries and names there, by its path in the source tree (the viewer's: quadbounce's icon, named
# as ./project.sh pictures names it, a picture of 6 KB where the README's of quadbounce is 53).
function(drawkit_web_gallery)
  set(entries
    "driftpad||a keyboard steering trainer: an ellipse drifts and leaves a trail while Ctrl is held.|Hold Ctrl to drift: the arrows steer, the Windows keys grow and shrink the ellipse, Shift raises the level, Enter starts again."
    "quadbounce||four bouncing corners of a shape, with the cursor's mark.|Nothing to press: the corners bounce by themselves. The close button ends it."
    "square|examples/square.cpp|a green square crossing the window, and a line of text over it.|Nothing to press: the square crosses by itself. Hold Escape to end."
    "sketch|examples/sketch.cpp|lines drawn with the mouse.|Hold the left button and move to draw. Click the right one to start again, hold Escape to end."
    "paint|examples/paint.cpp|painting with the mouse in four colours.|Hold the left button to paint. Keys 1 to 4 choose the colour, the right button starts again, S saves, Escape ends."
    "viewer|examples/viewer.cpp|a picture as large as fits the window, its shape kept: here quadbounce's icon.|Nothing to press: it shows the picture. Hold Escape to end.|docs/quadbounce-icon.png"
    "clock|examples/clock.cpp|an analogue clock of the local time, of lines, an arc and text.|Nothing to press: it shows the time. Hold Escape to end."
    "typing|examples/typing.cpp|typed text, Russian letters too, and a greeting with a chime.|Type your name: Backspace corrects, Enter greets you, Escape ends.")
  set(items "")
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/gallery)
  foreach(entry IN LISTS entries)
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 name)
    list(GET entry 1 source)
    list(GET entry 2 shows)
    list(GET entry 3 hint)
    list(LENGTH entry fields)
    set(carried "")
    if(fields GREATER 4)
      list(GET entry 4 file)
      set(carried ARGUMENTS ${file} FILES ${file})
    endif()
    if(source)
      add_executable(${name} ${PROJECT_SOURCE_DIR}/${source})
      target_link_libraries(${name} PRIVATE drawkit::drawkit)
    endif()
    drawkit_add_web_page(${name} HINT "${hint}" ${carried})
    configure_file(${PROJECT_SOURCE_DIR}/docs/${name}.png ${CMAKE_BINARY_DIR}/gallery/${name}.png COPYONLY)
    string(APPEND items "  <li><a href=\"${name}.html\"><img src=\"gallery/${name}.png\" alt=\"${name}\"></a>\n"
      "    <p><a href=\"${name}.html\">${name}</a>: ${shows}</p><p class=\"keys\">${hint}</p></li>\n")
  endforeach()
  configure_file(${DRAWKIT_WEB_SOURCE}/index.html ${CMAKE_BINARY_DIR}/index.html @ONLY)
endfunction()
