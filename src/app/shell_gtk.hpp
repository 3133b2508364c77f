#pragma once

namespace quelvar::app {

// Starts the desktop program and ends the process itself: with the event
// loop's exit code once the window is closed, or with an error on stderr.
[[noreturn]] void run(int argc, char** argv);

}  // namespace quelvar::app
