// SIGTERM and SIGINT take the way of Quit: the handler only writes a byte to a pipe; the GUI thread
// watches the pipe and calls `quit` there.
#pragma once

#include <functional>

class QObject;

// Installs the handlers; false (with a line on standard error) when the pipe cannot be made.
bool InstallTerminationSignals(QObject* owner, std::function<void()> quit);
