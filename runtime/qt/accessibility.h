// What assistive technology hears of the program's windows: Qt's own
// accessibility layer, with names where the widgets alone would say nothing
// useful.
#pragma once

#include "runtime/form_model.h"

#include <QString>

namespace veltrano::qt {

// Call once after the application object exists.
void installAccessibility();

// A caption as speech should have it: runs of spaces folded into one and
// the ends trimmed. The label itself keeps every space.
QString foldedForSpeech(std::string_view caption);

}  // namespace veltrano::qt
