// The faces the forms name, mapped to installed faces of like widths, and the
// catalogue's default font as Qt's.
#pragma once

#include "runtime/form_model.h"

#include <QFont>

namespace veltrano::qt {

// Qt lists and sorts every face the desktop has when it first needs one,
// which on a desktop of thousands of faces costs more than all the rest of
// the start. The forms are drawn in three families only: this leaves Qt those
// alone, under the desktop's own font configuration. Call before anything
// asks Qt for a font.
void useOnlyTheFormsFaces();

// Call once before any widget exists.
void installFontSubstitutions();

QFont toQFont(const FontSpec &fontDef);

// The font of every control that names none, as the catalogue gives it; set
// before any widget exists.
void setDefaultFont(const FontSpec &fontDef);
QFont defaultFont();

// Where a label's lines of text sit, in pixels: the first baseline below the
// label's top edge, and the distance from each baseline to the next.
struct LineMetrics {
    double ascent = 0;
    double pitch = 0;
};

// Read from the face's own horizontal header: ascender, descender and line
// gap, scaled to the font's pixel size. What Qt reports instead changes
// between its releases (the line gap is there on some, gone on others) and
// with the desktop's hinting, and the labels would move with it.
LineMetrics lineMetrics(const QFont &font);

}  // namespace veltrano::qt
