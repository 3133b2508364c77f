#pragma once

namespace quelvar::app {

// Starts the desktop program and ends the process itself: with the event
// loop's exit code once the window is closed, or with an error on stderr.
[[noreturn]] void run(int argc, char** argv);

// For the payload benchmark only: with QUELVAR_STALL_PROBE naming a file, a
// timer on the main loop appends "<monotonic µs> <µs late> <µs of the main
// thread's CPU time since the tick before>" to it each time the loop comes
// back to it 5 ms or more behind its time. The CPU time tells the loop's own
// work from waiting for a processor on a loaded machine.
void install_stall_probe();

}  // namespace quelvar::app
