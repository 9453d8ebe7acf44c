// The faces and sizes the forms name. The runtime maps each face to an
// installed one of like widths.
#pragma once

#include "runtime/form_model.h"

namespace veltrano {

// The font of every control that names none: small enough that one line fits
// the program's one-line labels, 17 pixels high.
inline constexpr FontSpec kDefaultFont{.face = "MS Sans Serif", .points = 8.25};
inline constexpr FontSpec kSans975{.face = "MS Sans Serif", .points = 9.75};
inline constexpr FontSpec kSans12{.face = "MS Sans Serif", .points = 12};
inline constexpr FontSpec kSans135{.face = "MS Sans Serif", .points = 13.5};
inline constexpr FontSpec kSans15{.face = "MS Sans Serif", .points = 15};
inline constexpr FontSpec kSans18{.face = "MS Sans Serif", .points = 18};
inline constexpr FontSpec kLucida18Italic{.face = "Lucida Sans", .points = 18, .italic = true};
inline constexpr FontSpec kCourier975BoldItalic{
    .face = "Courier New", .points = 9.75, .bold = true, .italic = true};

}  // namespace veltrano
