#pragma once

// SIGTERM, SIGINT and SIGHUP end every program, whatever a library did to
// them. The Firebird client puts handlers of its own on SIGTERM and SIGINT
// once it is attached, and they do not end the process: a script's
// `timeout` or a Ctrl+C would be ignored, and a compiler run stopped that
// way could still report success afterwards.
//
// On such a signal a thread of its own (the main thread may be waiting in
// a modal window or inside a database call) runs the program's ending
// steps, shuts the Firebird client down when it is loaded (so an embedded
// database is left closed cleanly) and then ends the process by the signal
// itself, as a caller expects of a stopped program: it never exits 0. A
// second signal while that runs ends the process at once.

#include <functional>

namespace plat {

// Installs the handlers; call once at start-up, before any library is
// attached (a library that installs its handlers later keeps ours in its
// chain). Later calls do nothing.
void endOnTerminationSignals();

// Adds a step to run on the ending thread before the process ends, e.g.
// stopping a child process. It must not wait for the main thread.
void addTerminationStep(std::function<void()> step);

// Closes every attachment of the Firebird client and stops the embedded
// engine's threads, when the client library is loaded (otherwise nothing).
// The ending steps call it; a test program calls it before it returns, so
// no engine thread still runs while the leak check scans the process.
void shutDownFirebird();

// Whether a termination signal has arrived: from then on the process is
// ending and nothing may report the work as done.
bool terminationRequested();

} // namespace plat
