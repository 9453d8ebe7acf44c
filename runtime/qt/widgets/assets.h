// The built-in pictures and icons, compiled in as Qt resources.
#pragma once

#include "runtime/catalogue.h"
#include "runtime/form_model.h"

#include <QIcon>
#include <QPixmap>

namespace veltrano::qt {

// Decoded once and shared through Qt's pixmap cache, which goes with the
// application object.
QPixmap picture(const PictureDef &which);
// The icons are read from the resources the catalogue names, set before any
// window exists.
void setIconResources(const IconResources &resources);
QIcon icon(Icon which);

}  // namespace veltrano::qt
