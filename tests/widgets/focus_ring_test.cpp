// The focus mark of every push button of every form, in-process: a ring of
// at least 3:1 against the same button unfocused, whatever brought the
// focus, that leaves the frame and the face as they are (the style marks a
// default button by tinting both).
#include "pixels.h"
#include "model_printers.h"
#include "no_events.h"

#include "forms/catalogue.h"
#include "runtime/qt/form_window.h"

#include <gtest/gtest.h>

#include <string>

namespace veltrano::testing_support {
namespace {

class FocusRing : public testing::TestWithParam<const FormDef *> {};

TEST_P(FocusRing, EveryButtonShowsItWhateverBroughtTheFocus)
{
    const FormDef &f = *GetParam();
    NoEvents events;
    qt::FormWindow w(f, events);
    for (const ControlDef &c : f.controls) {
        if (c.kind != Kind::CommandButton)
            continue;
        QWidget *button = w.control(c.id());
        if (QWidget *had = w.focusWidget())
            had->clearFocus();
        ASSERT_EQ(w.focusWidget(), nullptr);
        const QImage plain = button->grab().toImage();
        for (const Qt::FocusReason reason : {Qt::OtherFocusReason, Qt::MouseFocusReason,
                                             Qt::TabFocusReason, Qt::ActiveWindowFocusReason}) {
            button->setFocus(reason);
            const QImage marked = button->grab().toImage();
            EXPECT_GE(ringContrast(marked, plain), 3.0) << f.name << "/" << c.name << " " << reason;
            // The outermost ring (the frame) and the middle of the left edge
            // of the face are untouched.
            for (int x = 0; x < plain.width(); ++x)
                EXPECT_EQ(marked.pixel(x, 0), plain.pixel(x, 0)) << f.name << "/" << c.name;
            const int y = plain.height() / 2;
            EXPECT_EQ(marked.pixel(5, y), plain.pixel(5, y)) << f.name << "/" << c.name;
            button->clearFocus();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, FocusRing,
                         testing::ValuesIn(catalogue().forms.begin(), catalogue().forms.end()),
                         [](const testing::TestParamInfo<const FormDef *> &info) {
                             return std::string(info.param->name);
                         });

}  // namespace
}  // namespace veltrano::testing_support
