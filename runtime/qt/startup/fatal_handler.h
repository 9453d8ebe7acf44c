// Qt's fatal messages as the program's own: a line on standard error and
// exit status 1.
#pragma once

#include <string>

namespace veltrano::qt {

// Makes a fatal error of Qt's message on standard error, below `headline`
// when there is one, and exit status 1, instead of an abort with a core dump.
// Until platformStarted() Qt's other messages are held back, to follow the
// headline should Qt fail: it warns of a platform plugin it cannot find or
// load before its fatal message, and the user is to read the headline first.
void installFatalHandler(std::string headline = {});

// Lets the messages held back since installFatalHandler() through, in their
// order, and every later one at once.
void platformStarted();

}  // namespace veltrano::qt
