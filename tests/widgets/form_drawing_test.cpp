// Every form of the catalogue drawn from its table: sizes, colours at chosen
// pixels, labels at their rectangles, buttons inside the client area.
#include "forms/catalogue.h"
#include "runtime/qt/form_window.h"
#include "runtime/qt/label_view.h"
#include "runtime/qt/units.h"
#include "tests/model_printers.h"

#include "no_events.h"

#include <gtest/gtest.h>

namespace veltrano::testing_support {
namespace {

class EveryForm : public testing::TestWithParam<const FormDef *> {};

bool insideAnyControl(const FormDef &f, QPoint p)
{
    for (const ControlDef &c : f.controls) {
        if (qt::toPixels(c.rect).adjusted(-1, -1, 1, 1).contains(p))
            return true;
    }
    return false;
}

TEST_P(EveryForm, IsDrawnFromItsTable)
{
    const FormDef &f = *GetParam();
    NoEvents events;
    qt::FormWindow w(f, events);
    w.placeAtClientRect();
    const QImage img = w.clientArea()->grab().toImage();
    const QRect client = qt::toPixels(f.rect);
    ASSERT_EQ(img.size(), client.size());
    EXPECT_EQ(w.windowTitle().trimmed(), qt::toQString(f.caption));

    // The back colour wherever no control lies.
    int backChecked = 0;
    for (int y = 2; y < client.height() - 2; y += 7) {
        for (int x = 2; x < client.width() - 2; x += 7) {
            if (!insideAnyControl(f, {x, y})) {
                ++backChecked;
                ASSERT_EQ(img.pixelColor(x, y), qt::toQColor(f.back)) << "at " << x << "," << y;
            }
        }
    }
    EXPECT_GT(backChecked, 0);

    for (const ControlDef &c : f.controls) {
        const QRect r = qt::toPixels(c.rect);
        QWidget *widget = w.control(c.id());
        ASSERT_NE(widget, nullptr) << c.name;
        if (c.kind == Kind::Image)
            continue;
        EXPECT_EQ(widget->geometry(), r) << c.name;
        if (c.kind == Kind::CommandButton) {
            // Every button lies wholly inside the client area.
            EXPECT_TRUE(QRect(QPoint(0, 0), client.size()).contains(r)) << c.name;
            continue;
        }
        // Opaque labels: their colour at the top corners, above any glyph.
        const QColor back = qt::toQColor(*c.back);
        const int right = std::min(r.right() - 1, client.width() - 1);
        EXPECT_EQ(img.pixelColor(r.left() + 1, r.top() + 1), back) << c.name;
        EXPECT_EQ(img.pixelColor(right, r.top() + 1), back) << c.name;
    }
}

TEST_P(EveryForm, EveryLabelShowsAllItsLines)
{
    const FormDef &f = *GetParam();
    NoEvents events;
    qt::FormWindow w(f, events);
    for (const ControlDef &c : f.controls) {
        if (c.kind != Kind::Label)
            continue;
        auto *label = static_cast<qt::LabelView *>(w.control(c.id()));
        const double needed = double(label->lines().size()) * label->lineSpacing();
        EXPECT_LE(needed, label->height() + 1.0)
            << f.name << "/" << c.name << ": " << label->lines().size() << " lines";
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, EveryForm, testing::ValuesIn(catalogue().forms.begin(),
                                                                 catalogue().forms.end()),
                         [](const testing::TestParamInfo<const FormDef *> &info) {
                             return std::string(info.param->name);
                         });

}  // namespace
}  // namespace veltrano::testing_support
