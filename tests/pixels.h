// Checks on pictures of the screen: where a rectangle of the tables lies,
// pixels changed between two pictures, WCAG contrast, and the test of a focus
// mark (of every one-pixel ring inset from the edge of a control, the one that
// changes most between two pictures of it, taken focused and unfocused).
#pragma once

#include "runtime/form_model.h"

#include <QColor>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <cmath>

namespace veltrano::testing_support {

// A rectangle of the tables in logical pixels, by the model's rounding.
inline QRect inPixels(const Rect &r)
{
    return {toPixels(r.left), toPixels(r.top), toPixels(r.width), toPixels(r.height)};
}

// Pixels of the rectangle that differ between two pictures.
inline int changedPixels(const QImage &a, const QImage &b, QRect r)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

inline double luminance(QColor c)
{
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

inline double contrast(QColor a, QColor b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The weakest pixel's contrast on the best whole ring: a mark that leaves a
// gap anywhere on every ring scores that gap's 1:1.
inline double ringContrast(const QImage &focused, const QImage &unfocused)
{
    if (focused.size() != unfocused.size())
        return 0;
    double best = 1;
    const int w = focused.width(), h = focused.height();
    for (int k = 0; 2 * k < std::min(w, h); ++k) {
        double weakest = 1e9;
        const auto at = [&](int x, int y) {
            weakest =
                std::min(weakest, contrast(focused.pixelColor(x, y), unfocused.pixelColor(x, y)));
        };
        for (int x = k; x < w - k; ++x) {
            at(x, k);
            at(x, h - 1 - k);
        }
        for (int y = k; y < h - k; ++y) {
            at(k, y);
            at(w - 1 - k, y);
        }
        best = std::max(best, weakest);
    }
    return best;
}

}  // namespace veltrano::testing_support
