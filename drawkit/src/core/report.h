// The kit's one way to tell the user something went wrong: every message goes to stderr from
// here, prefixed "drawkit: ", and the failures are kept for the box that a fatal kit error
// shows (where a display and a font exist).
#pragma once

#include <string>

namespace drawkit {

// A failure the program may go on from (the call that met it returns false): to stderr, and
// kept for a later failure box.
void report(const std::string& reason);
// Something the user should know while the run goes on as well as it can: to stderr only.
void note(const std::string& reason);
// A fatal kit error: message goes to stderr as it is. Returns the failure box's text: message
// first, as it stands, then after a blank line what report() was given so far, a line each.
std::string fatal(const std::string& message);
// What report() was given so far, a line each.
std::string reported();

}  // namespace drawkit
