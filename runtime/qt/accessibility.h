// What assistive technology hears of the program's windows: Qt's own
// accessibility layer, with names where the widgets alone would say nothing
// useful, windows that say whether they are dialogs, controls that say when
// a window above keeps them from taking input, and children in reading
// order.
#pragma once

#include "runtime/form_model.h"

#include <QString>

#include <string_view>

namespace veltrano::qt {

class FormWindow;

// Call once after the application object exists.
void installAccessibility();

// A caption as speech should have it: runs of spaces folded into one and
// the ends trimmed. The label itself keeps every space.
QString foldedForSpeech(std::string_view caption);

// Tells assistive technology that the window's controls and menu items have
// stopped or started taking input (see FormWindow::blocked).
void announceBlocked(const FormWindow &window);

}  // namespace veltrano::qt
