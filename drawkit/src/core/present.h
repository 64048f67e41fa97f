// How large the window shows the canvas: at its own size where that fits the screen, larger on a
// dense screen, smaller where the screen is too small, or as the user says (DRAWKIT_SCALE). The
// canvas and everything the program sees stay as they are.
#pragma once

#include <string>

namespace drawkit {

// A part of the screen, or the frame a window manager puts round a window, in screen pixels.
struct ScreenArea {
    int x = 0, y = 0, width = 0, height = 0;
};
struct Frame {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// The factor DRAWKIT_SCALE gives (its text, or null when unset): 0 when unset; when it is not a
// number from 0.1 to 8, also 0, with the reason in error.
double userScale(const char* text, std::string& error);

// The Xft.dpi that an X resource string sets, or 0.
double resourceDpi(const char* resources);

// The factor a dense screen asks for: a whole number from dpi / 96, or GDK_SCALE; 1 for none.
int denseScale(double dpi, const char* gdkScale);

// The factor to show a width x height canvas at, framed so, in the usable area: dense when it
// fits at that, else 1 when it fits, else the largest factor below 1 that fits.
double fitScale(int width, int height, const Frame& frame, const ScreenArea& usable, int dense);

// A canvas size shown at a factor.
int presentedSize(int size, double scale);

// Where the window's client area goes so that the framed window is centred in the usable area.
ScreenArea centredIn(const ScreenArea& usable, int width, int height, const Frame& frame);

// The window for a canvas shown at a factor, on a screen with that usable area (empty where
// unknown) and frame: its client area's size and, when centred on a known screen, where it goes.
struct Placement {
    int width = 0, height = 0;
    bool placed = false;
    ScreenArea at;  // the client area's top-left corner, when placed
    // The framed window's size, and whether it is larger than the usable area.
    int outerWidth = 0, outerHeight = 0;
    bool tooLarge = false;
};
// Centred; a window larger than the screen keeps its frame's top-left corner on it, so that its
// title bar and close button can be reached.
Placement placeWindow(int width, int height, double scale, const ScreenArea& usable, const Frame& frame,
                      bool centred);

// The canvas pixel (cx, cy) under window pixel (x, y) of a width x height canvas shown at
// shownWidth x shownHeight: the one whose area holds the window pixel's centre. False where
// (x, y) is outside the picture.
bool canvasPixel(int x, int y, int width, int height, int shownWidth, int shownHeight, int& cx, int& cy);

}  // namespace drawkit
