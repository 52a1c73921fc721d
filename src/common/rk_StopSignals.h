#pragma once
// A run asked to stop by the system (SIGTERM from a shutdown or systemd, SIGINT from a
// terminal, SIGHUP when its terminal goes) ends as a Stop does: the handler only writes the
// signal's number to a pipe of its own (nothing else is safe there), and the main thread,
// serving its events as every loop does, hands it to the program's own stop. No other
// signal is touched.
#include <QString>

#include <functional>

namespace rk_StopSignals {

// From now on SIGTERM, SIGINT and SIGHUP reach `onStop` (with the signal's number) in the
// main thread at its next event, the first of them once and any later one again. False
// when the pipe or the handlers cannot be had (the signals then end the process as before).
// Needs the application object.
bool Install(std::function<void(int signal)> onStop);
// The first stop signal received since Install; 0 when none.
int Received();
// "SIGTERM", "SIGINT", "SIGHUP" (or "signal N").
QString Name(int signal);
// Tests: the default handlers back, nothing received.
void reset();

}  // namespace rk_StopSignals
