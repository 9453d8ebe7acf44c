// Everything the program sets on Qt once, before the first window.
#pragma once

#include <string>
#include <string_view>

namespace veltrano::qt {

// Makes a fatal error of Qt's message on standard error, below `headline`
// when there is one, and exit status 1, instead of an abort with a core dump.
void installFatalHandler(std::string headline = {});

// The font substitutions, the default font, a fixed style, menu bars kept in
// their windows and the application's name for the window system (its
// window class); no display name, so Qt appends nothing to window titles.
void configureApplication(std::string_view applicationTitle);

}  // namespace veltrano::qt
