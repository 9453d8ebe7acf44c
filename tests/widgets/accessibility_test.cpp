// What a screen reader is told of every window, and the whole program used
// from the keyboard alone.
#include "app_driver.h"

#include "runtime/qt/accessibility.h"
#include "runtime/qt/units.h"

#include <QAccessible>

#include "no_events.h"

#include <gtest/gtest.h>

namespace veltrano::testing_support {
namespace {

class Accessible : public testing::TestWithParam<const FormDef *> {};

TEST_P(Accessible, EveryControlAndTheWindowSayWhatTheyAre)
{
    const FormDef &f = *GetParam();
    NoEvents events;
    qt::FormWindow w(f, events);
    QAccessibleInterface *win = QAccessible::queryAccessibleInterface(&w);
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->role(), QAccessible::Window);
    EXPECT_EQ(win->text(QAccessible::Name),
              qt::toQString(f.accessibleName.empty() ? f.caption : f.accessibleName));
    for (const ControlDef &c : f.controls) {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w.control(c.id()));
        ASSERT_NE(a, nullptr) << c.name;
        const QString name = a->text(QAccessible::Name);
        switch (c.kind) {
        case Kind::CommandButton:
            EXPECT_EQ(a->role(), QAccessible::Button) << c.name;
            EXPECT_EQ(name, qt::toQString(c.caption.empty() ? c.accessibleName : c.caption));
            EXPECT_FALSE(name.isEmpty()) << c.name;
            EXPECT_TRUE(a->actionInterface() &&
                        a->actionInterface()->actionNames().contains(
                            QAccessibleActionInterface::pressAction()))
                << c.name;
            break;
        case Kind::Label:
            EXPECT_EQ(a->role(), QAccessible::StaticText) << c.name;
            EXPECT_EQ(a->text(QAccessible::Description), qt::toQString(c.caption)) << c.name;
            EXPECT_EQ(name, qt::toQString(c.caption).simplified()) << c.name;
            EXPECT_FALSE(name.contains(QStringLiteral("  "))) << c.name;
            break;
        case Kind::Image:
            EXPECT_EQ(a->role(), QAccessible::Graphic) << c.name;
            EXPECT_FALSE(name.isEmpty()) << c.name;
            EXPECT_GT(a->text(QAccessible::Description).size(), 40) << c.name;
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, Accessible,
                         testing::ValuesIn(catalogue().forms.begin(), catalogue().forms.end()),
                         [](const testing::TestParamInfo<const FormDef *> &info) {
                             return std::string(info.param->name);
                         });

TEST(Accessible, SpeechFoldsTheRunsOfATitleButTheLabelKeepsThem)
{
    const std::string caption = "      Geophagus jurupari" + std::string(50, ' ') + "\"Eartheater\"";
    EXPECT_EQ(qt::foldedForSpeech(caption), "Geophagus jurupari \"Eartheater\"");
}

TEST(Keyboard, TheDeepestChainAndBackAndExitWithoutAMouse)
{
    AppDriver app;
    auto keys = [&app](const char *form, std::initializer_list<int> ks) {
        for (int k : ks)
            app.key(form, k);
    };
    app.start()
        .then([&] { keys("Form1", {Qt::Key_Space}); })
        .waitForTop("frmcichlids")
        .then([&] { keys("frmcichlids", {Qt::Key_Return}); })
        .waitForTop("frmcichsizesa")
        .then([&] { keys("frmcichsizesa", {Qt::Key_Tab, Qt::Key_Enter}); })
        .waitForTop("frmmediumcichlid")
        .then([&] { keys("frmmediumcichlid", {Qt::Key_Space}); })
        .waitForTop("frmeartheater")
        .then([&] {
            EXPECT_EQ(app.stack().size(), 5u);
            keys("frmeartheater", {Qt::Key_Space});
        })
        .waitForTop("frmmediumcichlid")
        .then([&] { keys("frmmediumcichlid", {Qt::Key_Tab, Qt::Key_Space}); })
        .waitForTop("frmcichsizesa")
        .then([&] { keys("frmcichsizesa", {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Space}); })
        .waitForTop("frmcichlids")
        .then([&] { keys("frmcichlids", {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Space}); })
        .waitForTop("Form1")
        .then([&] {
            EXPECT_EQ(app.focusName(), "Form1/cmdcichlids");
            keys("Form1", {Qt::Key_Backtab, Qt::Key_Backtab, Qt::Key_Space});
        });
    EXPECT_EQ(app.run(), 0);
    EXPECT_TRUE(app.manager().ended());
}

}  // namespace
}  // namespace veltrano::testing_support
