// Bursts of input queued together, as a fast user or a busy machine gives
// them: one window per opening, and nothing reaches a window that is gone.
#include "app_driver.h"

#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veltrano::testing_support {
namespace {

// Queues a press and a release at the centre of a control without delivering
// them; they go out together with whatever else is queued.
void queueClick(AppDriver &app, std::string_view form, std::string_view control)
{
    qt::FormWindow *w = app.window(form);
    ASSERT_NE(w, nullptr);
    QWidget *c = w->control({control});
    ASSERT_NE(c, nullptr);
    const QPointF local = c->mapTo(w, c->rect().center());
    const QPointF global = w->mapToGlobal(local);
    QWindow *win = w->windowHandle();
    QWindowSystemInterface::handleMouseEvent(win, local, global, Qt::LeftButton, Qt::LeftButton,
                                             QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent(win, local, global, Qt::NoButton, Qt::LeftButton,
                                             QEvent::MouseButtonRelease);
}

std::size_t windowsNamed(AppDriver &app, std::string_view form)
{
    std::size_t n = 0;
    for (qt::FormWindow *w : app.windows().windows())
        n += w->def().name == form;
    return n;
}

TEST(RapidInput, ABurstOfClicksOnAButtonOpensExactlyOneWindow)
{
    AppDriver app;
    app.start()
        .then([&] {
            for (int i = 0; i < 6; ++i)
                queueClick(app, "Form1", "cmdabout");
        })
        .waitForTop("frmabout2")
        .then([&] {
            EXPECT_EQ(windowsNamed(app, "frmabout2"), 1u);
            EXPECT_EQ(app.stack(), (std::vector<std::string_view>{"Form1", "frmabout2"}));
            app.click("frmabout2", "Command1");
        })
        .waitForTop("Form1")
        .then([&] {
            // The rest of the burst was dropped, not kept for later.
            EXPECT_EQ(app.stack(), (std::vector<std::string_view>{"Form1"}));
            EXPECT_EQ(windowsNamed(app, "frmabout2"), 0u);
        });
    app.run();
}

TEST(RapidInput, ClicksQueuedWithAnUnloadNeverReachTheUnloadedWindow)
{
    AppDriver app;
    app.start()
        .open("Form1", "cmdcichlids", "frmcichlids")
        .then([&] {
            // "Previous Menu" twice and "South American" in one batch: the
            // first unloads the selector; the others find it gone.
            queueClick(app, "frmcichlids", "Command1");
            queueClick(app, "frmcichlids", "Command1");
            queueClick(app, "frmcichlids", "cmdsacichlid");
        })
        .waitForTop("Form1")
        .then([&] {
            EXPECT_EQ(app.stack(), (std::vector<std::string_view>{"Form1"}));
            EXPECT_EQ(windowsNamed(app, "frmcichsizesa"), 0u);
            EXPECT_EQ(app.focusName(), "Form1/cmdcichlids");
        });
    app.run();
}

// Clicks on two buttons queued before any is handled, as a user gives them
// to a program that is briefly paused. The first opens a window; the second
// was delivered while its own window was still on top, but reaches the
// manager only once the new window is over it, and must be dropped there.
struct QueuedPair {
    const char *name;
    std::function<void(AppDriver &)> route;               // from Form1 to where the clicks go
    std::pair<const char *, const char *> first, second;  // form, control
    std::vector<std::string_view> stack;                  // once the first click's window is on top
};

void PrintTo(const QueuedPair &c, std::ostream *os) { *os << c.name; }

class QueuedClicks : public testing::TestWithParam<QueuedPair> {};

TEST_P(QueuedClicks, OnlyTheFirstActsAndTheOtherWindowStaysClosed)
{
    const QueuedPair &c = GetParam();
    AppDriver app;
    app.start();
    c.route(app);
    app.then([&] {
           queueClick(app, c.first.first, c.first.second);
           queueClick(app, c.second.first, c.second.second);
       })
        .waitForTop(c.stack.back())
        .then([&] {
            EXPECT_EQ(app.stack(), c.stack);
            std::vector<std::string> shown(c.stack.begin(), c.stack.end());
            EXPECT_EQ(app.shown(), shown);
        });
    app.run();
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, QueuedClicks,
    testing::Values(QueuedPair{"TwoSelectorsFromTheMainWindow",
                               [](AppDriver &) {},
                               {"Form1", "cmdcichlids"},
                               {"Form1", "cmdcatfish"},
                               {"Form1", "frmcichlids"}},
                    // The second would unload a window that is no longer on top.
                    QueuedPair{"OnwardAndBackOnTheCichlidSelector",
                               [](AppDriver &a) { a.open("Form1", "cmdcichlids", "frmcichlids"); },
                               {"frmcichlids", "cmdsacichlid"},
                               {"frmcichlids", "Command1"},
                               {"Form1", "frmcichlids", "frmcichsizesa"}},
                    // Two windows: the main window beneath is blocked already.
                    QueuedPair{"TheSelectorAndTheMainWindowBeneath",
                               [](AppDriver &a) { a.open("Form1", "cmdcichlids", "frmcichlids"); },
                               {"frmcichlids", "cmdsacichlid"},
                               {"Form1", "cmdcatfish"},
                               {"Form1", "frmcichlids", "frmcichsizesa"}}),
    [](const testing::TestParamInfo<QueuedPair> &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrano::testing_support
