// Window managers other than openbox, each with its own way of letting the
// user at a window beneath a modal one.
#include "e2e_support.h"

namespace veltrano::e2e {
namespace {

template <XSession::Manager manager>
class UnderManager : public ProgramTest {
public:
    UnderManager() : ProgramTest(manager) {}

    // Passes the notice and opens the cichlid selector over the main window.
    void openSelector()
    {
        form1 = passNotice();
        ASSERT_FALSE(form1.isEmpty());
        clickControl(kForm1, "Form1", "cmdcichlids");
        ASSERT_TRUE(opens("Cichlids"));
        selector = x.windowsNamed("Cichlids").front();
    }

    QString form1;
    QString selector;
};

// icewm minimises a modal window alone, leaves the windows beneath on
// screen, and lists a transient window on no task bar.
using IcewmTest = UnderManager<XSession::Manager::Icewm>;

TEST_F(IcewmTest, AClickBeneathAMinimisedModalWindowBringsItBackToTakeTheKeys)
{
    ASSERT_NO_FATAL_FAILURE(openSelector());
    x.minimise(selector);
    ASSERT_TRUE(XSession::waitFor([&] { return !x.mapped(selector); }, kPatience)) << x.describe();
    ASSERT_TRUE(x.sync(form1));
    // Minimising alone neither brings it back nor takes the window beneath
    // away: the state the user was stuck in.
    ASSERT_FALSE(x.mapped(selector));
    ASSERT_TRUE(x.mapped(form1));

    // A click on a button of the blocked window: the window above returns
    // and the button does nothing.
    clickControl(kForm1, "Form1", "cmdcatfish");
    ASSERT_TRUE(XSession::waitFor(
        [&] { return x.mapped(selector) && x.activeWindow() == selector; }, kPatience))
        << x.describe();
    ASSERT_TRUE(x.sync(selector));
    EXPECT_EQ(x.windowTitles(), (QStringList{kForm1, "Cichlids"}));

    x.key("Escape");  // does nothing, as on any window of the program
    ASSERT_TRUE(x.sync(selector));
    EXPECT_EQ(x.activeWindow().toStdString(), selector.toStdString());
    x.key("space");  // the focus is on "South American", as it was
    ASSERT_TRUE(opens("Size of Cichlid"));
    x.key("alt+F4");
    ASSERT_TRUE(x.waitForNoWindow("Size of Cichlid", kPatience)) << x.describe();
    ASSERT_TRUE(opens("Cichlids"));
    x.key("alt+F4");
    ASSERT_TRUE(x.waitForNoWindow("Cichlids", kPatience)) << x.describe();
    EXPECT_TRUE(opens(kForm1));
}

// KWin makes a window active when it is clicked, even one beneath a modal
// window; its Alt+F4, which closes the active window, then went to a window
// that takes no input.
using KwinTest = UnderManager<XSession::Manager::Kwin>;

TEST_F(KwinTest, AClickInABlockedWindowLeavesTheModalOneActiveToBeClosed)
{
    ASSERT_NO_FATAL_FAILURE(openSelector());
    clickControl(kForm1, "Form1", "cmdcatfish");
    // The click, the program's answer to it and the window manager's to
    // that, twice over: the focus has settled wherever it goes.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(x.syncWindowManager(form1)) << x.describe();
        ASSERT_TRUE(x.sync(form1)) << x.describe();
    }
    ASSERT_TRUE(x.syncWindowManager(form1)) << x.describe();
    EXPECT_EQ(x.activeWindow().toStdString(), selector.toStdString()) << x.describe();
    EXPECT_EQ(x.windowTitles(), (QStringList{kForm1, "Cichlids"}));
    // What KWin's Alt+F4 does, asked of it directly: its keys go through a
    // shortcut service that Debian 13 starts only in a systemd session.
    x.closeActiveWindow();
    ASSERT_TRUE(x.waitForNoWindow("Cichlids", kPatience)) << x.describe();
    EXPECT_TRUE(opens(kForm1));
}

}  // namespace
}  // namespace veltrano::e2e
