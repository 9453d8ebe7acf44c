// Everything the program sets on Qt once, before the first window.
#pragma once

#include "runtime/catalogue.h"

namespace veltrano::qt {

// The font substitutions, the catalogue's default font and icons, a fixed
// style, menu bars kept in their windows and the catalogue's title as the
// application's name for the window system (its window class); no display
// name, so Qt appends nothing to window titles.
void configureApplication(const Catalogue &catalogue);

}  // namespace veltrano::qt
