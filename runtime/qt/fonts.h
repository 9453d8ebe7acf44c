// The faces the forms name, mapped to installed faces of like widths, and the
// program's default font.
#pragma once

#include "runtime/form_model.h"

#include <QFont>

namespace veltrano::qt {

// Call once before any widget exists.
void installFontSubstitutions();

QFont toQFont(const FontSpec &fontDef);

// The font of every control that names none: small enough that one line fits
// the program's one-line labels, 17 pixels high.
QFont defaultFont();

}  // namespace veltrano::qt
