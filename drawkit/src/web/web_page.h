// The page's side of the web platform (web_library.js): the calls the kit makes of the page, and
// the events the page queues for it. Texts are UTF-8; sizes and positions are in device pixels.
#pragma once

#include <cstdint>

namespace drawkit {

// One event from the page's queue.
struct PageEvent {
    enum Type : int {
        none = 0,
        key = 1,            // a: down, b: auto-repeat, c: Shift held; code: KeyboardEvent.code
        focusLost = 2,
        closeAsked = 3,     // the frame's close button
        screenChanged = 4,  // the viewport or devicePixelRatio changed
        pointerMoved = 5,   // a, b: position on the canvas; c: over it
        button = 6,         // a: MouseEvent.button; b: down
        dialogPointer = 7,  // a: 0 down, 1 moved, 2 up; b, c: position on the dialog's picture
        dialogClose = 8,    // the dialog frame's close button
        saveAsked = 9,      // the frame's save button
        dialogAnswer = 10,  // a: the dialog's button activated as the page's own button (a screen reader's)
        textTyped = 11,     // a: the code point a key typed (KeyboardEvent.key), or 13, 8, 9, 27, or one
                            // of the text the page's text target took (an input method's, ...)
        wheelTurned = 12,   // a: thousandths of a wheel step, positive away from the user
    };
    int type = none;
    int a = 0, b = 0, c = 0;
    char code[32] = {};
};

}  // namespace drawkit

extern "C" {
// Lets the page run for milliseconds, ending then and not later as far as the browser's timers
// allow (0: lets the page run once), or until an event comes; the program's stack waits
// meanwhile (suspended by the browser, or put aside by ASYNCIFY: web_library.js).
void drawkit_page_wait(double milliseconds);
// The next event into event (its type none when there is none).
void drawkit_page_next(drawkit::PageEvent* event);
// The page's path, as the browser knows it, into a buffer of size bytes.
void drawkit_page_path(char* buffer, int size);
// Sets the titles and takes the page's events from now on; false when the page has no canvas.
int drawkit_page_start(const char* title);
// Undoes drawkit_page_start().
void drawkit_page_stop();
// The viewport's usable part, the frame round the canvas, the device pixel ratio (x 1000).
void drawkit_page_screen(int* usableWidth, int* usableHeight, int* frame, int* ratio);
void drawkit_page_resize(int width, int height);
void drawkit_page_show();
// Rows first .. last-1 of the picture, width pixels wide, as RGBA bytes from rgba on.
void drawkit_page_present(const std::uint8_t* rgba, int width, int first, int last);
// The dialog's frame with its title and a width x height picture over the canvas; painted again
// with each call of paint; gone with hide, which gives the program (the page's text target) the
// focus back. Its words are in the page as text too, for screen readers and for reading the
// page: the message, and the count buttons' labels as the page's buttons over their pictures,
// button i's box at boxes[4i .. 4i+3] (x, y, width, height in the picture). focus gives button i
// the page's focus.
void drawkit_page_dialog_show(const char* title, const char* message, const char* const* buttons, const int* boxes,
                              int count, int width, int height);
void drawkit_page_dialog_paint(const std::uint8_t* rgba, int width, int height);
void drawkit_page_dialog_focus(int button);
void drawkit_page_dialog_hide();
// Hands the file at path (in the page's own file system) to the browser as a download of that
// name, and removes it.
void drawkit_page_download(const char* path);
// A kit failure's text, in the page and in the browser's console.
void drawkit_page_failure(const char* title, const char* text);
// A message in the browser's console; and a request for drawkit_page_stdout_log() in a second.
void drawkit_page_log(const char* text);
// Plays size bytes of PCM samples (8-bit unsigned or 16-bit little-endian, channels to a frame,
// rate frames a second) in place of the sound playing; null samples stop it. 0 where the page has
// no Web Audio.
int drawkit_page_sound(const std::uint8_t* samples, int size, int rate, int channels, int bits);
void drawkit_page_log_soon();
}

namespace drawkit {

// Rows of XRGB8888 words, stride words apart, as the page's RGBA bytes, opaque.
inline void toRgba(const std::uint32_t* from, int stride, int width, int rows, std::uint8_t* to) {
    for (int y = 0; y < rows; ++y, from += stride)
        for (int x = 0; x < width; ++x, to += 4) {
            const std::uint32_t p = from[x];
            to[0] = std::uint8_t(p >> 16);
            to[1] = std::uint8_t(p >> 8);
            to[2] = std::uint8_t(p);
            to[3] = 0xFF;
        }
}

}  // namespace drawkit
