// One palette object for every widget of the same colours.
#pragma once

#include <QPalette>

namespace veltrano::qt {

// Every widget's palette is a copy with a cache key of its own, and the style
// caches what it draws (button faces, a menu item's submenu arrow) under that
// key: with each widget's own palette the cache fills with pictures no later
// widget can use. Drawing through the one palette equal to `own` keeps the
// key, and the cache, the same for all of them.
QPalette sharedPalette(const QPalette &own);

}  // namespace veltrano::qt
