#pragma once

// What every program with windows does first, right after it created its
// QApplication, so that none of them can forget a part:
// - message boxes on the screen; on a platform without one (offscreen, a
//   headless run) every box is written to standard error and takes its
//   default button, since nobody could answer it;
// - Qt's own texts (file and print dialogs, standard buttons) in Brazilian
//   Portuguese, the language of every window of the suite;
// - SIGTERM, SIGINT and SIGHUP end the program (TerminationSignals.h).

namespace plat {

void startWindowedProgram();

// Whether the running application draws on a real screen.
bool hasScreen();

} // namespace plat
