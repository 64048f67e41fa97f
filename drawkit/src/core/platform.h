// The seam between the kit's window thread (core/window_thread.h) and a window platform (sdl/,
// win32/, web/, and null/ for the core's own tests): every call the core makes of the window
// system, and every event the platform hands back. The core owns the thread, the loop, the pace,
// the picture and its pixels at the shown size, the close protocol (the question's cancel
// included) and the fit arithmetic, and runs the kit's own dialog where the system has no box to
// use (core/dialog_window.h: the platform supplies its window, events and blit); a platform makes
// its system's calls and nothing else. A window platform implements Platform and defines
// makePlatform(); the rest of what a new platform's folder writes (its font, canvas, stdout
// capture, sleep and stderr) is listed in core/system.h.
//
// Threads
//   Program thread  makePlatform(), programPath(), playSound(), stdoutBegins() (after start() succeeded,
//                   before the window thread's first wait), showFailure() (no window open),
//                   keyState() (each key query while the window is open, at any point of the
//                   window thread's calls, ask() included).
//   Reader thread   stdoutText(), while stdout is captured.
//   Any thread      wake(), cancelAsk(), now(); the platform may call WindowEvents::exitAsked().
//   Window thread   every other call, one at a time, in this order:
//                     start()   then either abandon() and nothing more, or:
//                     screen() / resize() (the first fit), show(), then the loop:
//                     wait(), and when a repaint is due surface() + present(); ask() when the
//                     close was asked; screen() / resize() again when the screen changed;
//                     inside wait(), at a save of the picture composed in lent pixels,
//                     surface() + present() of no rows, to read them.
//   On a platform without threads of its own (a browser page), the "window thread" is the
//   program's thread inside the kit's calls: the core makes the same calls in the same order
//   from the program's pauses, and wait() hands control back to the page for its timeout.
//
// What the core keeps
//   The picture the window shows, at the size the last resize() gave (the core's back buffer),
//   and whether a question is cancelled: a platform keeps neither. present() hands it the rows to
//   show; a platform that must paint its window again by itself (WM_PAINT) takes the picture
//   from WindowEvents::shown(). A window whose own pixels take the picture as they are may lend
//   them (surface()): the core then composes there, and spares the copy.
//
// What a call may do
//   No call may block longer than its contract says: wait() returns at its timeout or when woken
//   (a wake() before the wait counts); ask() blocks until answered but keeps handing the drawing
//   window's events back and calls WindowEvents::idle() between them, so that the window stays
//   painted. Calls report failures as text (UTF-8) and never write to stderr or end the process
//   themselves: the core reports and ends the run (WindowEvents::lost for a window that is gone).
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/keys.h"
#include "core/present.h"

namespace drawkit {

class Font;
struct Sound;

// Rows of XRGB8888 pixels, width x height, stride words apart.
struct Pixels {
    const std::uint32_t* data = nullptr;
    int stride = 0;
    int width = 0, height = 0;
};

// A window's own pixels lent for a repaint: rows of XRGB8888 words (the top byte unshown), stride
// words apart, at least the shown size, that hold the last picture presented in them unless
// fresh. Null pixels: nothing lent.
struct Surface {
    std::uint32_t* pixels = nullptr;
    int stride = 0;
    bool fresh = false;
};

// What a platform tells the window thread, on the window thread, while it waits or asks
// (exitAsked() alone from any thread).
class WindowEvents {
  public:
    // The picture as the window shows it, every row, at its size (none, black, from a resize()
    // to the first present() after it); it holds what the last present() showed. For a platform
    // that paints the window again by itself and lends no surface; the pixels stay valid until
    // the next resize() or present().
    virtual Pixels shown() const = 0;
    // The window's close button (or the system's close request). Further requests before the
    // question is answered are one.
    virtual void closeAsked() = 0;
    // The window no longer holds its last picture: the next repaint draws every row.
    virtual void exposed() = 0;
    // The window's frame, the screen or its density changed: the core fits the window again.
    virtual void screenChanged() = 0;
    // The window lost the keyboard: every key is up.
    virtual void focusLost() = 0;
    // A key went down or up, as its virtual-key code (0: a key the kit does not map); a mouse
    // button pressed over the window, or let go, as VK_LBUTTON, VK_RBUTTON or VK_MBUTTON.
    virtual void key(int vk, bool down) = 0;
    // The pointer is at (x, y) in window pixels from the client area's top-left corner, over the
    // client area or not (over false: it left, the position is its last one or where a held
    // button dragged it). The core maps it to the canvas.
    virtual void pointer(int x, int y, bool over) = 0;
    // The user typed a character, as its code point (Enter 13, Backspace 8, Tab 9, Escape 27,
    // which the platform takes from their keys where its text input has none); the core keeps
    // those CP1251 holds.
    virtual void typed(char32_t codePoint) = 0;
    // The wheel turned over the window by steps, positive away from the user; fractions add up.
    virtual void wheel(double steps) = 0;
    // The user asked to save what the window shows (a button of the platform's own; F12 comes as
    // a key, and the core saves on it by itself).
    virtual void saveAsked() = 0;
    // The window or its display is gone: the core reports reason and ends the process (exit 1).
    [[noreturn]] virtual void lost(const std::string& reason) = 0;
    // Inside ask(): the platform's own loop handled the drawing window's events; the core
    // repaints it if its picture is stale.
    virtual void idle() = 0;
    // Any thread: the system asks the process to end (Ctrl+C in a console it shares with others).
    // The program thread calls exit(code) at its next kit call, so that the program's atexit
    // handlers and static destructors run on its own thread, never beside it; meanwhile this
    // waits, and the process ends under it. Returns only when the program thread made no kit
    // call for about 2 s: the caller then ends the process itself.
    virtual void exitAsked(int code) = 0;

  protected:
    ~WindowEvents() = default;
};

// The screen as the window sees it: its usable area (empty where unknown), the frame round the
// window's client area (framed: known, and final), and the factor a dense screen asks for.
struct Screen {
    ScreenArea usable;
    Frame frame;
    bool framed = false;
    int dense = 1;
};

// A question with buttons, in the platform's dialog.
struct Question {
    std::string title;       // UTF-8
    std::string text;        // UTF-8
    const Font* font = nullptr;  // the kit's font, for platforms that draw their dialogs themselves
    // True once the core cancels the question (at exit; any thread): ask() then ends soon, unanswered.
    const std::atomic<bool>* cancelled = nullptr;
};

// cancelled: the question ended unanswered, as Question::cancelled asked.
enum class Answer { ok, cancel, cancelled, failed };

class Platform {
  public:
    virtual ~Platform() = default;

    // False where the platform has no threads of its own (a browser page): the core then makes
    // the window thread's calls in turns on the program's thread.
    virtual bool threaded() const { return true; }

    // The time the core's loop, pace and pauses run on: the steady clock. A platform without
    // threads may keep a clock of its own (the null platform's, which its tests drive); a threaded
    // one's program thread sleeps on the steady clock, so it keeps that.
    virtual std::chrono::steady_clock::time_point now() const { return std::chrono::steady_clock::now(); }

    // The program's full path, UTF-8: the window's title.
    virtual std::string programPath() = 0;
    // Makes the window for a width x height canvas, not yet shown, titled title; centred: the
    // core will place it, else the window system does. The window's events go to events from
    // now on, on the window thread. Returns "" or the reason it failed, after undoing what it did.
    virtual std::string start(int width, int height, bool centred, const std::string& title,
                              WindowEvents& events) = 0;
    // The window made by start() is not wanted (the canvas could not be made): undoes start().
    virtual void abandon() = 0;

    virtual Screen screen() = 0;
    // The client area becomes width x height; with at, its top-left corner goes to (at->x, at->y).
    virtual void resize(int width, int height, const ScreenArea* at) = 0;
    // Shows the window and gives it the keyboard.
    virtual void show() = 0;

    // Hands the events that are waiting to the window's WindowEvents, then waits for more up to
    // timeout or until woken, and hands those on.
    virtual void wait(std::chrono::steady_clock::duration timeout) = 0;
    // Makes a waiting or the next wait() return at once.
    virtual void wake() = 0;

    // A repaint: surface() may lend the window's own pixels for a width x height picture, and the
    // core composes in them; else it composes in its own picture. present() then shows rows
    // first .. last-1 of picture, the whole picture at the window's size, in the lent pixels or
    // the core's (none when first >= last). Where the window no longer holds the other rows (a
    // new window surface), it shows every row. present() follows every surface() that lent.
    virtual Surface surface(int width, int height) {
        (void)width;
        (void)height;
        return {};
    }
    virtual void present(const Pixels& picture, int first, int last) = 0;

    // Asks question with OK (the default, Enter) and Cancel (Escape); failed with the reason in
    // error. On Cancel the window has the keyboard back when this returns. The core asks no
    // question once it is cancelled. A platform without a box of its own asks in the kit's dialog
    // (askInDialog(), core/dialog_window.h).
    virtual Answer ask(const Question& question, std::string& error) = 0;
    // Any thread, at exit, once the question's cancelled flag is set: wakes the ask() under way,
    // if any, so that it returns soon (well within a tenth of a second), its dialog gone. Returns
    // at once, without waiting for ask() to return. Nothing to do where ask() looks at the flag
    // often enough by itself.
    virtual void cancelAsk() {}
    // A kit failure: the text in a box answered by OK, where the system can show one (with no
    // window open). Returns when answered, or at once.
    virtual void showFailure(const Question& failure) = 0;

    // What the program's GetAsyncKeyState(vk) answers: 0x8000 while the key is down, plus
    // 0x0001 if it went down since the previous query of it; 0 for codes outside 1 to 255. By
    // default the table that WindowEvents::key() and focusLost() fill; a platform whose system
    // keeps the keyboard's state itself may answer from that.
    virtual std::uint16_t keyState(int vk, KeyTable& table) { return table.query(vk); }

    // Plays sound in place of the one playing, in the background (null: stops it). Opens the
    // audio device at the first sound. False, with the reason in error, when there is no audio
    // device or it cannot take the sound; never waits for the sound to play.
    virtual bool playSound(const Sound* sound, std::string& error) {
        (void)sound;
        error = "this platform plays no sound";
        return false;
    }

    // The window's picture was saved as path in the working folder (F12, saveAsked()): a platform
    // whose user cannot reach that folder (a page) hands the file on.
    virtual void pictureSaved(const std::string& path) { (void)path; }

    // The program's stdout is about to be captured, and its text then goes to stdoutText() too.
    virtual void stdoutBegins() {}
    virtual void stdoutText(const char* bytes, std::size_t size) {
        (void)bytes;
        (void)size;
    }
};

// The platform this build links, made once on the program thread.
std::unique_ptr<Platform> makePlatform();

}  // namespace drawkit
