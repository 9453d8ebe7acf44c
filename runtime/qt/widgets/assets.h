// The built-in pictures and icons, compiled in as Qt resources.
#pragma once

#include "runtime/form_model.h"

#include <QIcon>
#include <QPixmap>

namespace veltrano::qt {

// Decoded once and shared through Qt's pixmap cache, which goes with the
// application object.
QPixmap picture(const PictureDef &which);
QIcon icon(Icon which);

}  // namespace veltrano::qt
