// Everything the program sets on Qt once, before the first window.
#pragma once

#include <string>
#include <string_view>

namespace veltrano::qt {

// Makes a fatal error of Qt's message on standard error, below `headline`
// when there is one, and exit status 1, instead of an abort with a core dump.
void installFatalHandler(std::string headline = {});

// Keeps Qt away from the desktop services it would wait on without a
// time-out, and from making a runtime folder of its own. Call before the
// application object is made: it changes only this process's environment.
void avoidStallingServices();

// The font substitutions, the default font, a fixed style, menu bars kept in
// their windows and the application's name for the window system (its
// window class); no display name, so Qt appends nothing to window titles.
void configureApplication(std::string_view applicationTitle);

}  // namespace veltrano::qt
