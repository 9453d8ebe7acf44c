// The main window, the notice and the About box, in-process on the
// offscreen platform, driven with real key and mouse events.
#include "app_driver.h"

#include "runtime/qt/widgets/label_view.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace veltrano::testing_support {
namespace {

using Names = std::vector<std::string>;

QColor at(const QImage &img, int x, int y) { return img.pixelColor(x, y); }

TEST(Home, NoticeComesFirstAloneAndIgnoresKeysThenTheMainWindowHasTheFocus)
{
    AppDriver app;
    app.waitForTop("frmdisclaimer").then([&] {
        EXPECT_EQ(app.shown(), Names{"frmdisclaimer"});
        EXPECT_EQ(app.focusName(), "frmdisclaimer");
        for (int k : {int(Qt::Key_Tab), int(Qt::Key_Space), int(Qt::Key_Return), int(Qt::Key_Enter),
                      int(Qt::Key_Escape)})
            app.key("frmdisclaimer", k);
        app.clickAt("frmdisclaimer", {100, 100});
        EXPECT_EQ(app.shown(), Names{"frmdisclaimer"});
    });
    app.start().then([&] {
        EXPECT_EQ(app.shown(), Names{"Form1"});
        EXPECT_EQ(app.focusName(), "Form1/cmdcichlids");
        qt::FormWindow *w = app.window("Form1");
        EXPECT_EQ(w->clientArea()->size(), QSize(638, 445));
        EXPECT_EQ(w->clientArea()->mapToGlobal(QPoint(0, 0)).y(), 39);
        EXPECT_EQ(w->windowTitle(), "Veltrano DR-2");
    });
    EXPECT_EQ(app.run(), 0);
}

TEST(Home, TabRunsOverTheButtonsInTabIndexOrderAndWraps)
{
    const Names order = {"cmdcichlids", "cmdcatfish", "cmdcharacoids", "cmdbarbs",   "cmdoddball",
                         "cmdhelp",     "cmdabout",   "cmdexit",       "cmdlivebear"};
    AppDriver app;
    app.start().then([&] {
        Names forward, backward;
        for (std::size_t i = 0; i <= order.size(); ++i) {
            forward.push_back(app.focusName().substr(6));
            app.key("Form1", Qt::Key_Tab);
        }
        for (std::size_t i = 0; i <= order.size(); ++i) {
            app.key("Form1", Qt::Key_Tab, Qt::ShiftModifier);
            backward.push_back(app.focusName().substr(6));
        }
        Names expected = order;
        expected.push_back(order.front());
        EXPECT_EQ(forward, expected);
        Names reversed(order.rbegin(), order.rend());
        reversed.insert(reversed.begin(), order.front());
        reversed.pop_back();
        EXPECT_EQ(Names(backward.begin(), backward.end() - 1), reversed);
    });
    app.run();
}

TEST(Home, MainWindowIsDrawnFromItsTable)
{
    AppDriver app;
    app.waitForTop("frmdisclaimer").then([&] {
        const QImage notice = app.grab("frmdisclaimer");
        EXPECT_EQ(at(notice, 5, 5), QColor(0x80, 0, 0));
        EXPECT_EQ(at(notice, 41, 25), QColor(0xFF, 0xFF, 0));
    });
    app.start().then([&] {
        qt::FormWindow *w = app.window("Form1");
        const QImage img = app.grab("Form1");
        EXPECT_EQ(img.size(), QSize(638, 445));
        EXPECT_EQ(at(img, 637, 444), QColor(0, 0xFF, 0xFF));
        EXPECT_EQ(at(img, 5, 5), QColor(0, 0xFF, 0xFF));
        // Natural size for the kribensis, stretched for the other two.
        EXPECT_EQ(w->control({"imgkrib"})->geometry(), QRect(496, 200, 143, 84));
        EXPECT_EQ(w->control({"imgaloscar"})->geometry(), QRect(8, 200, 139, 73));
        EXPECT_EQ(w->control({"imgangel"})->geometry(), QRect(240, 8, 169, 137));
        // Label1's cyan box lies in front of the picture's bottom rows;
        // Label1 and the picture run past the right edge and are cut off.
        EXPECT_EQ(at(img, 498, 281), QColor(0, 0xFF, 0xFF));
        EXPECT_GT(w->control({"Label1"})->geometry().right(), 637);
        // Buttons lie in front of labels and pictures.
        const QObjectList &kids = w->clientArea()->children();
        EXPECT_GT(kids.indexOf(w->control({"cmdcichlids"})), kids.indexOf(w->control({"imgkrib"})));
        EXPECT_GT(kids.indexOf(w->control({"Label1"})), kids.indexOf(w->control({"imgkrib"})));
    });
    app.run();
}

TEST(Home, AboutBoxBlocksTheMainWindowWhichStaysPixelIdentical)
{
    AppDriver app;
    QImage before;
    app.start()
        .then([&] {
            // The click gives ABOUT the focus, and so its mark, before the
            // box opens over Form1.
            app.window("Form1")->control({"cmdabout"})->setFocus(Qt::MouseFocusReason);
            before = app.grab("Form1");
            app.click("Form1", "cmdabout");
        })
        .waitForTop("frmabout2")
        .then([&] {
            EXPECT_EQ(app.focusName(), "frmabout2/Command1");
            EXPECT_EQ(app.window("frmabout2")->windowTitle(), "About...");
            // Blocked: a click on EXIT, a close request and keys reach nothing.
            app.click("Form1", "cmdexit");
            app.closeRequest("Form1");
            app.key("Form1", Qt::Key_Space);
            app.key("frmabout2", Qt::Key_Escape);
            app.key("frmabout2", Qt::Key_Tab);
            EXPECT_EQ(app.stack(), (std::vector<std::string_view>{"Form1", "frmabout2"}));
            EXPECT_EQ(app.focusName(), "frmabout2/Command1");
            EXPECT_EQ(app.grab("Form1"), before);
            app.key("frmabout2", Qt::Key_Return);
        })
        .waitForTop("Form1")
        .then([&] {
            // The focus is back on the button that opened the box.
            EXPECT_EQ(app.focusName(), "Form1/cmdabout");
            EXPECT_EQ(app.window("frmabout2"), nullptr);
        })
        .chooseMenu("Form1", {{"mnuwindow"}, {"mnuabout"}})
        .waitForTop("frmabout2")
        .then([&] { app.closeRequest("frmabout2"); })
        .waitForTop("Form1")
        .then([&] { app.key("Form1", Qt::Key_Space); })  // ABOUT again, by keyboard
        .waitForTop("frmabout2")
        .then([&] { app.click("frmabout2", "Command1"); })
        .waitForTop("Form1")
        .then([&] { EXPECT_EQ(app.grab("Form1"), before); });
    app.run();
}

TEST(Home, ResizingShowsMoreBackColourOrCutsOffAndMovesNothing)
{
    AppDriver app;
    app.start().then([&] {
        qt::FormWindow *w = app.window("Form1");
        const QRect exit = w->control({"cmdexit"})->geometry();
        w->resize(800, 600);
        QCoreApplication::processEvents();
        const QImage larger = app.grab("Form1");
        EXPECT_GT(larger.width(), 700);
        EXPECT_EQ(larger.pixelColor(750, larger.height() - 5), QColor(0, 0xFF, 0xFF));
        EXPECT_EQ(w->control({"cmdexit"})->geometry(), exit);
        w->resize(300, 200);
        QCoreApplication::processEvents();
        EXPECT_EQ(w->control({"cmdexit"})->geometry(), exit);
        EXPECT_FALSE(w->rect().contains(w->control({"cmdexit"})->mapTo(w, QPoint(0, 0))));
    });
    app.run();
}

struct EndCase {
    const char *name;
    std::function<void(AppDriver &)> script;
};

void PrintTo(const EndCase &c, std::ostream *os) { *os << c.name; }

class HomeEnd : public testing::TestWithParam<EndCase> {};

TEST_P(HomeEnd, EndsTheProgramWithStatusZero)
{
    AppDriver app;
    app.start();
    GetParam().script(app);
    EXPECT_EQ(app.run(), 0);
    EXPECT_TRUE(app.manager().ended());
    EXPECT_TRUE(app.stack().empty());
    EXPECT_TRUE(app.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, HomeEnd,
    testing::Values(
        EndCase{"ExitButton", [](AppDriver &a) { a.then([&a] { a.click("Form1", "cmdexit"); }); }},
        EndCase{"FileExit",
                [](AppDriver &a) {
                    a.chooseMenu("Form1", {{"mnufile"}, {"mnuExit"}});
                }},
        EndCase{"CloseBox", [](AppDriver &a) { a.then([&a] { a.closeRequest("Form1"); }); }}),
    [](const testing::TestParamInfo<EndCase> &info) { return std::string(info.param.name); });

TEST(Home, InertControlsAndMenuItemsChangeNothing)
{
    AppDriver app;
    app.start()
        .chooseMenu("Form1", {{"mnuview"}, {"mnucatfish"}, {"mnucorydoras"}})
        .chooseMenu("Form1", {{"mnuwindow"}, {"mnuhelp"}})
        .waitUntil([] { return QApplication::activePopupWidget() == nullptr; }, "menus closed")
        .then([&] {
            EXPECT_EQ(app.stack(), (std::vector<std::string_view>{"Form1"}));
            for (const char *c : {"cmdhelp", "cmdcharacoids", "cmdbarbs", "cmdlivebear",
                                  "cmdoddball", "Label1", "Label2", "Label3", "Label4", "Label5"})
                app.click("Form1", c);
            EXPECT_EQ(app.stack(), (std::vector<std::string_view>{"Form1"}));
        });
    app.run();
}

}  // namespace
}  // namespace veltrano::testing_support
