// drawkit: one fixed-size drawing window with a persistent canvas, a console overlay that
// shows what the program writes to stdout, polled keys and a confirmed close.
//
// Threads. Call every operation from one thread, the program thread. Opening the window starts
// the kit's window thread, which makes every window-system call (init, window, events, repaint,
// message box) and only reads the canvas; X11, Wayland and Windows allow that thread to be any
// thread. A third thread moves what the program writes to stdout into the console overlay.
//
// Errors. createWindow() reports why it failed on stderr and returns false; any later operation
// then reports that no drawing window exists, on stderr and, where a display and a font exist,
// in a message box, and ends the process with exit code 1 once the box is answered. A display
// that goes away, or that refuses a request for the window (another program destroyed it, say),
// ends the process with a message on stderr and exit code 1.
//
// The end. The window's close button asks before the process ends: OK ends it at once with exit
// code 0, Cancel lets the program go on where it was. Returning from main, or calling exit(),
// ends the process with that exit code and closes the window, as for any program. On every one
// of these ways out, what the program wrote to stdout is handed on to the original stdout
// first, waiting while a slow reader keeps taking it but never more than about 2 s, nor 0.1 s
// for a reader that takes nothing. A reader of stdout that goes away stops only that copy: the
// console and the program go on. What atexit handlers and static destructors print after the
// kit's own exit handler goes straight to the original stdout, after everything before it. A
// program started with stdout closed shows its text in the console only.
//
// stdout's bytes. The console and the overlay read what the program writes as CP1251, a byte a
// character (a UTF-8 string shows as two letters a character: "café" shows "cafГ©"). A file or
// a pipe gets the exact bytes. A terminal (Linux) or a console (Windows) gets the text decoded
// from CP1251, as UTF-8 or as wide text, so Russian reads right there too.
//
// The console. stdout's text shows over the picture, never on the canvas, as a console of 80
// columns and 25 rows: a character fills the cursor's cell and moves it on, wrapping after the
// 80th column; a line feed (or a wrap) on the 25th row scrolls every row up by one, the top one
// lost. Carriage return, backspace and tab move the cursor as on a terminal. All 25 rows show,
// from the window's top-left corner, each a 25th of the window's height (rounded down), in light
// grey (192, 192, 192) with no background, in a monospace font four fifths of a row high, or
// smaller where 80 columns of it would not fit the window's width. A window shown at another
// size than the canvas draws the console at its own size. The blinking "_" (setTextCursor) marks
// the cursor's cell.
//
// Units. Positions and sizes are canvas pixels, from the top-left corner, x to the right and y
// down; times are milliseconds. The kit's version is in drawkit/version.h.
#pragma once

#include <cstdint>
#include <vector>

namespace drawkit {

using Colour = std::uint32_t;  // 0x00BBGGRR: red in the low byte; the top byte is ignored

// The colour of red, green and blue, each 0 to 255 (higher bits are dropped): 0x00BBGGRR, as
// Windows' RGB() makes it.
constexpr Colour rgb(unsigned red, unsigned green, unsigned blue) {
    return (red & 0xFFu) | (green & 0xFFu) << 8 | (blue & 0xFFu) << 16;
}

struct Point {
    std::int32_t x;
    std::int32_t y;
};

// Opens the drawing window on a canvas of width x height pixels, all black, and returns once the
// canvas exists. Its title is the program's full path (on Linux the executable's file, links
// resolved). It is centred on the screen. With centred false the kit does not place it: on Linux
// SDL opens it centred for the canvas's own size, where a window manager may place it elsewhere,
// and it stays there when its size changes for the screen or DRAWKIT_SCALE; on Windows it opens
// where the system puts a new window. The window shows the canvas at its own size where that fits
// the screen, smaller where it does not, larger on a dense screen, or at the factor DRAWKIT_SCALE
// gives; the canvas and its coordinates are the same whatever the window's size. Positions given as
// double are truncated toward zero. Returns false, with the reason on stderr, when the window is
// already open, when a size is not 1 to 16384 pixels, or when no window can be made (no display, no
// monospace font).
bool createWindow(double width, double height, bool centred = true);

// Shows or hides the blinking "_" at the console cursor (shown by default).
void setTextCursor(bool on);

// Outline colour and width in pixels of later shapes; text is drawn in the outline colour.
// Widths below 1 count as 1, above 65536 as 65536. Until set: white, 1 pixel; the fill black.
void setOutline(Colour colour, int width);
// Interior colour of later shapes, and the colour clear() fills with.
void setFill(Colour colour);

// Shapes in the box spanned by two corners given in either order: its pixels run from the
// smaller coordinate up to, not including, the larger one, and its border pixels are the
// outermost of them. Filled, then outlined. The outline's path runs through the centres of the
// border pixels, the fill covers what lies inside the path, and an outline of width w covers the
// pixels whose centres lie within w/2 of the path, round at the corners. Across a straight edge
// through border pixel c that is pixels c - w/2 to c + (w-1)/2 (rounded down: the odd pixel of
// an even width falls toward the smaller coordinate). So a 1-pixel outline lies on the border
// pixels, and a 4-pixel outline of rectangle(20, 20, 60, 60) covers x = 18..21 and 57..60, the
// fill x = 22..56. Along curves and slants a pixel within half a pixel of the outline's edge may
// fall either way, and may differ between Linux and Windows. Boxes at most two pixels across are
// all outline. Shapes may reach any distance past the canvas; what falls on it is drawn.
void rectangle(double x1, double y1, double x2, double y2);
void ellipse(double x1, double y1, double x2, double y2);  // inscribed in the box
// Closed polygon through the points in order, filled (even-odd) and outlined as above, its path
// through the centres of the points' pixels: the polygon through (20, 20), (60, 20), (60, 60)
// and (20, 60) covers x = 20..60, one column more than rectangle(20, 20, 60, 60). Two points
// make a line. Points are whole pixels, in integers where the other shapes take doubles:
// programs keep their corners as integers and fill a Point with {x, y}, which a Point of doubles
// would reject as a narrowing conversion. Nothing for no points (null, or a count below 1).
void polygon(const Point* points, int count);

// A line in the outline colour between the centres of the pixels of (x1, y1) and (x2, y2): it
// covers the pixels whose centres lie within w/2 of that segment, w the outline's width, so it
// is round at its ends. A 1-pixel line covers both end pixels and at least one pixel of every
// column it spans (of every row, where it is steeper than 45 degrees): it has no gaps. A line
// from a pixel to itself is a dot, that pixel alone at width 1. A pixel whose centre lies on the
// band's edge, within a hundredth of a pixel, may fall either way, and may differ between Linux
// and Windows. Lines may reach any distance past the canvas; what falls on it is drawn.
void line(double x1, double y1, double x2, double y2);

// Part of the ellipse that ellipse() draws in the same box, from start degrees through sweep
// degrees. Angles count counter-clockwise from 3 o'clock as seen on the screen (90 is 12
// o'clock); a negative sweep runs clockwise; start may be any number of turns. The ends lie
// where rays from the box's centre at those angles meet the curve, so arc(0, 0, 200, 100, 0, 90)
// runs from the middle of the right side to the middle of the top whatever the box's shape. arc
// draws the curve only, in the outline colour, covering what line() would along it, round at
// its ends; pie fills the slice between the curve and the radii from the box's centre to its
// ends, then outlines the slice, both radii and the curve, as the shapes above. A sweep of 360
// or more either way is the whole ellipse (for pie, exactly what ellipse() draws); a sweep of 0
// is a dot at the start (for pie, the one radius). Along the curve, pixels within half a pixel of
// the outline's edge may fall either way, as for every curve, and so may a few more near a
// slice's corners (its centre and the curve's ends). Nothing for a start that is not a finite
// number or a sweep that is not a number. Boxes at most two pixels across are all outline, as
// for ellipse(); empty boxes draw nothing.
void arc(double x1, double y1, double x2, double y2, double start, double sweep);
void pie(double x1, double y1, double x2, double y2, double start, double sweep);

// The canvas pixel at (x, y), truncated as every position is: setPixel() gives it the colour
// (its top byte ignored), and pixel() the colour the canvas holds there, 0x00BBGGRR, never the
// console shown over it. Outside the canvas, or at a coordinate that is not a number,
// setPixel() does nothing and pixel() gives 0. Both are cheap enough to set or read every pixel
// of a large canvas each frame: a call writes or reads the pixel, with no path drawn.
void setPixel(double x, double y, Colour colour);
Colour pixel(double x, double y);

// CP1251 text with its top-left corner at (x, y), in the outline colour, at the text size,
// nothing for a null or empty string. Only glyph pixels change, so the same text drawn again in
// the background colour erases it exactly.
void text(double x, double y, const char* cp1251);

// The em size of later text, in pixels: 24 until set. Sizes below 1 count as 1, above 4096 as
// 4096.
void setTextSize(int pixels);

struct Size {
    int width;
    int height;
};
// The box that text(x, y, cp1251) covers at the current size: columns x .. x + width - 1 and
// rows y .. y + height - 1. Its width is the text's advance, the same for every character in
// the kit's monospace font, and its height the font's line, widened wherever a glyph reaches
// farther: no pixel that text() changes falls outside it. {0, 0} for a null or empty string.
// The font is the system's own, so sizes on Windows differ from Linux's; the page's are Linux's.
Size textSize(const char* cp1251);

// Fills the whole canvas with the fill colour.
void clear();

// Pictures.
//
// A picture in memory: width() x height() pixels, each with its alpha, owned by the Image and
// freed with it. Images move; they do not copy. An empty image is 0 x 0 and draws nothing.
class Image {
  public:
    Image() = default;
    Image(Image&& other) noexcept;
    Image& operator=(Image&& other) noexcept;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    ~Image() = default;

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ == 0; }
    // Pixel (x, y) from the top-left corner as 0xAABBGGRR: a Colour with its alpha in the top
    // byte, 255 opaque, 0 transparent. 0 outside the picture.
    std::uint32_t pixel(int x, int y) const;

  private:
    friend struct ImageAccess;
    int width_ = 0, height_ = 0;
    std::vector<std::uint32_t> argb_;  // rows top to bottom, 0xAARRGGBB, not premultiplied
};

// Reads a PNG or BMP file, told apart by its first bytes, whatever its name.
//   PNG: every colour type and bit depth (grey, grey with alpha, RGB, RGBA, palette, 1 to 16
//   bits), transparency (alpha, or tRNS for palette, grey and RGB), interlaced or not. 16-bit
//   samples keep their high byte. Every chunk's checksum is checked.
//   BMP: 1, 4, 8, 16, 24 and 32 bits a pixel; uncompressed, RLE8, RLE4 and bit fields; rows
//   stored bottom-up (a positive height) or top-down (a negative one). 32-bit pixels take
//   their alpha from the bit fields' alpha mask, or without one from the fourth byte, unless
//   that byte is 0 in every pixel (then all are opaque). Pixels an RLE picture skips are
//   transparent.
// It needs no window: a program may load its pictures before createWindow(). Any failure gives
// an empty image and one line on stderr naming the file and the reason: no such file, not a
// file, not a PNG or BMP, a size of 0 or over 16384 pixels on a side, a file shorter than its
// header promises, a wrong checksum, damaged data. A file that cannot hold the pixels its header
// promises (compressed beyond what its compression can reach: PNG's deflate 1032 to 1, a BMP's
// RLE 128 pixels to a byte) is refused before any room for them is taken.
Image loadImage(const char* path);

// Draws the image with its top-left corner at (x, y) (truncated toward zero, as every position),
// one canvas pixel for each of its own, blended by its alpha a: each colour channel becomes
// (image * a + canvas * (255 - a)) / 255, rounded to nearest, so opaque pixels replace the
// canvas and transparent ones leave it.
void drawImage(const Image& image, double x, double y);
// Draws the image scaled into the box with corners (x, y) and (x + width, y + height), each
// truncated toward zero, whose pixels are taken as for rectangle(); nothing when the box is
// empty or the image is. Canvas column left + i (i from 0 to the box's width W - 1) shows image
// column floor((i + 0.5) * w / W), the picture pixel under the canvas pixel's centre, and rows
// likewise: crisp, with no smoothing. A negative width or height mirrors the picture. Blended as
// above.
void drawImage(const Image& image, double x, double y, double width, double height);

// Writes the canvas, without the console, to path as a PNG (8-bit RGB). Returns false, with
// the reason on stderr, when the file cannot be written.
// In the window, F12 saves what the window shows at the press, the canvas with the console over
// it as last shown (not what the program drew or printed since), at the canvas's size, as
// PROGRAM-YYYYMMDD-HHMMSS.png (the program's file name without extension, local time; -2, -3
// and on for more in one second) in the working folder, and names the file on stderr; F12 still
// counts as a key. In the browser the frame's save button, and F12, hand the same PNG to the
// browser as a download.
bool savePicture(const char* path);

// The mouse pointer: the canvas pixel it was last over (0, 0 until then), and whether it is over
// the canvas now. In a window shown at another size than the canvas, the canvas pixel that the
// window pixel under the pointer shows. Its buttons are keys: GetAsyncKeyState(VK_LBUTTON),
// VK_RBUTTON and VK_MBUTTON. For the pause that a program polling only keys gets (described at
// GetAsyncKeyState), pointer queries count as key queries.
struct Pointer {
    int x;
    int y;
    bool over;
};
Pointer pointer();

// Brings the window up to date with the canvas, then pauses the program thread for that many
// milliseconds (none for 0 or less), to within a fraction of a millisecond. Without pauses the
// window still follows the canvas, within about 8 ms of a change.
void sleep(int milliseconds);

// Milliseconds since createWindow() opened the window, with a fraction: a steady clock that
// never goes back, whatever the system's date does. On the headless kit, its virtual time.
double now();

// The next character the user typed, in CP1251 (1 to 255), or 0 when none waits. Enter gives 13,
// Backspace 8, Tab 9 and Escape 27, as a console's getch() does; other characters come from the
// system's text input, so Shift, the keyboard layout and dead keys count (a Russian layout gives
// Russian letters), and one CP1251 cannot hold is dropped. Characters are typed only while the
// drawing window has the keyboard focus; losing it keeps those that wait. At least 256 wait;
// past that, further ones are dropped until the program takes some.
int typed();

// The mouse wheel's steps turned over the drawing window since the previous call: positive away
// from the user, negative toward; 0 when it did not turn. Finer wheels and touchpads add up to
// whole steps, the rest kept for the next call.
int wheel();

// Plays a WAV file (PCM, 8 or 16 bits, mono or stereo, any rate) in the background, in place of
// one that still plays, and returns at once; playSound(nullptr) stops the sound. Returns false,
// with one line on stderr, when the file cannot be read, when it is not such a WAV, or when
// there is no audio device; the program goes on either way. Linux opens the audio device at the
// first sound (SDL's, so SDL_AUDIODRIVER chooses it). In a browser, the page may play sound only
// after a key or a click: a sound asked for before that starts with the first one.
bool playSound(const char* path);

}  // namespace drawkit

#ifdef _WIN32
// Windows has the virtual-key codes itself. GetAsyncKeyState is the kit's, as described below, with
// the system's keyboard state: keys count whichever window has the focus, and the mouse buttons
// (VK_LBUTTON, VK_RBUTTON, VK_MBUTTON) wherever the pointer is, except in the kit's own boxes and
// menus (the close question, the system menu, "About Library"). While one of them is open no key
// counts, and a key that is down when it closes, or that went down while it was open, counts again
// only once a query has seen it up. The name stands for drawkit_GetAsyncKeyState; after #undef
// GetAsyncKeyState it is the system's own again.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
extern "C" short drawkit_GetAsyncKeyState(int vk);
#define GetAsyncKeyState drawkit_GetAsyncKeyState
#else
// The key's state: 0x8000 while it is down, plus 0x0001 if it went down since the previous
// query of the same key. Keys count only while the drawing window has the keyboard focus; when
// it loses the focus every key is up, and no press from before counts after it. The mouse
// buttons are keys VK_LBUTTON, VK_RBUTTON and VK_MBUTTON (the side buttons VK_XBUTTON1 and
// VK_XBUTTON2): a press over the drawing window counts while the window has the focus, and so
// does the press that gives it the focus; the button is down until it is let go, wherever the
// pointer is then. A press over another window never counts. Codes outside 1 to 255 are always 0.
// A program that does nothing but query keys is waiting for one: after 100 queries in a row
// with no other kit call between them, each further query first waits 4 ms.
short GetAsyncKeyState(int vk);

// Virtual-key codes, with their Windows values. Letters and digits use their ASCII capital
// codes: 'A'..'Z', '0'..'9' (the number row; the number pad has VK_NUMPAD0..VK_NUMPAD9).
constexpr int VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_MBUTTON = 0x04, VK_XBUTTON1 = 0x05,
              VK_XBUTTON2 = 0x06;
constexpr int VK_BACK = 0x08, VK_TAB = 0x09, VK_CLEAR = 0x0C, VK_RETURN = 0x0D, VK_SHIFT = 0x10,
              VK_CONTROL = 0x11, VK_MENU = 0x12, VK_PAUSE = 0x13, VK_CAPITAL = 0x14,
              VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23,
              VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28,
              VK_SNAPSHOT = 0x2C, VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_LWIN = 0x5B,
              VK_RWIN = 0x5C, VK_APPS = 0x5D;
// The number pad: its digits with Num Lock on, and its operators.
constexpr int VK_NUMPAD0 = 0x60, VK_NUMPAD1 = 0x61, VK_NUMPAD2 = 0x62, VK_NUMPAD3 = 0x63,
              VK_NUMPAD4 = 0x64, VK_NUMPAD5 = 0x65, VK_NUMPAD6 = 0x66, VK_NUMPAD7 = 0x67,
              VK_NUMPAD8 = 0x68, VK_NUMPAD9 = 0x69, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B,
              VK_SEPARATOR = 0x6C, VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F;
constexpr int VK_F1 = 0x70, VK_F2 = 0x71, VK_F3 = 0x72, VK_F4 = 0x73, VK_F5 = 0x74, VK_F6 = 0x75,
              VK_F7 = 0x76, VK_F8 = 0x77, VK_F9 = 0x78, VK_F10 = 0x79, VK_F11 = 0x7A, VK_F12 = 0x7B,
              VK_F13 = 0x7C, VK_F14 = 0x7D, VK_F15 = 0x7E, VK_F16 = 0x7F, VK_F17 = 0x80,
              VK_F18 = 0x81, VK_F19 = 0x82, VK_F20 = 0x83, VK_F21 = 0x84, VK_F22 = 0x85,
              VK_F23 = 0x86, VK_F24 = 0x87;
constexpr int VK_NUMLOCK = 0x90, VK_SCROLL = 0x91, VK_LSHIFT = 0xA0, VK_RSHIFT = 0xA1,
              VK_LCONTROL = 0xA2, VK_RCONTROL = 0xA3, VK_LMENU = 0xA4, VK_RMENU = 0xA5;
// The punctuation keys, named by where they are on a US keyboard: ; = , - . / ` [ \ ] ' and the
// key beside the left Shift on a European keyboard (VK_OEM_102).
constexpr int VK_OEM_1 = 0xBA, VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD,
              VK_OEM_PERIOD = 0xBE, VK_OEM_2 = 0xBF, VK_OEM_3 = 0xC0, VK_OEM_4 = 0xDB,
              VK_OEM_5 = 0xDC, VK_OEM_6 = 0xDD, VK_OEM_7 = 0xDE, VK_OEM_102 = 0xE2;
#endif
