// On a high-density screen every window is its twips times the scale over
// 15 in device pixels, and every label breaks into the lines it has at 96
// dots per inch. Run at the screen's scale (ctest runs it at 1, 1.5 and 2).
#include "forms/all_forms.h"
#include "runtime/form_model.h"
#include "runtime/qt/widgets/fonts.h"
#include "runtime/qt/widgets/form_window.h"
#include "runtime/qt/widgets/label_view.h"
#include "tests/model_printers.h"

#include <QFontMetricsF>
#include <QImage>
#include <QWindow>
#include <qpa/qplatformwindow.h>

#include "every_form.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>

namespace veltrano::testing_support {
namespace {

class HighDpi : public EachFormAlone {};

TEST_P(HighDpi, WindowsScaleAndLabelsBreakAsAtOneHundredPercent)
{
    const FormDef &f = form();
    qt::FormWindow &w = shownWindow();
    const qreal scale = w.devicePixelRatioF();
    const QSize expected(int(std::lround(f.rect.width * scale / 15)),
                         int(std::lround(f.rect.height * scale / 15)));
    // The client area in device pixels; the menu bar lies above it.
    const QRect native = w.windowHandle()->handle()->geometry();
    const int menuDevice =
        native.height() - int(std::lround(w.clientArea()->y() * scale)) - expected.height();
    EXPECT_EQ(native.width(), expected.width());
    EXPECT_LE(std::abs(menuDevice), 1) << "client height off by " << menuDevice;
    if (f.rect.left / 15 >= 2) {  // the offscreen screen pushes windows in from its edge
        EXPECT_EQ(native.x(), int(std::lround(f.rect.left * scale / 15)));
    }
    // Fonts are in points: their pixel size follows the scale.
    const QImage shot = w.clientArea()->grab().toImage();
    EXPECT_EQ(shot.size(), expected);

    // Each label's lines against a layout at 96 dpi and a ratio of 1.
    QImage at96(1, 1, QImage::Format_RGB32);
    at96.setDotsPerMeterX(3780);
    at96.setDotsPerMeterY(3780);
    for (const ControlDef &c : f.controls) {
        if (c.kind != Kind::Label)
            continue;
        const QFont font = c.font ? qt::toQFont(*c.font) : qt::defaultFont();
        const QFontMetricsF metrics(font, &at96);
        const auto plain = layoutText(c.caption, toPixels(c.rect.width), c.align, [&](char ch) {
            return metrics.horizontalAdvance(QLatin1Char(ch));
        });
        const auto &shown = static_cast<qt::LabelView *>(w.control(c.id()))->lines();
        ASSERT_EQ(shown.size(), plain.size()) << f.name << "/" << c.name << " at " << scale;
        for (std::size_t i = 0; i < plain.size(); ++i) {
            EXPECT_EQ(shown[i].start, plain[i].start) << f.name << "/" << c.name;
            EXPECT_EQ(shown[i].length, plain[i].length) << f.name << "/" << c.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, HighDpi, everyForm(), formName);

}  // namespace
}  // namespace veltrano::testing_support
