// The model's values to Qt's: rectangles in logical pixels, colours, text.
#pragma once

#include "runtime/form_model.h"

#include <QColor>
#include <QRect>
#include <QString>

#include <string_view>

namespace veltrano::qt {

using veltrano::toPixels;

inline QRect toPixels(const Rect &r)
{
    return {toPixels(r.left), toPixels(r.top), toPixels(r.width), toPixels(r.height)};
}

inline QColor toQColor(Color c) { return QColor(c.red(), c.green(), c.blue()); }

inline QString toQString(std::string_view s)
{
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

}  // namespace veltrano::qt
