// The selectors, the species lists and the species pages: focus, Tab, the
// routes through the modal stack and the windows beneath staying unchanged.
#include "app_driver.h"

#include "runtime/qt/widgets/push_button.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace veltrano::testing_support {
namespace {

using Stack = std::vector<std::string_view>;
using Names = std::vector<std::string>;

// The push buttons of a form by their tab index, as the user should meet them.
Names tabIndexOrder(const FormDef &form)
{
    // The pointers refer into form.controls, so the form must stay alive and unchanged while they
    // are used; sorting them leaves the form's own order alone.
    std::vector<const ControlDef *> buttons;
    for (const ControlDef &c : form.controls) {
        if (c.kind == Kind::CommandButton)
            buttons.push_back(&c);
    }
    std::sort(buttons.begin(), buttons.end(),
              [](const ControlDef *a, const ControlDef *b) { return a->tab < b->tab; });
    Names names;
    // Names take the "form/control(index)" shape that focusName() returns, so the two can be
    // compared directly.
    for (const ControlDef *b : buttons)
        names.push_back(std::string(form.name) + "/" + describe(b->id()));
    return names;
}

struct FocusCase {
    const char *form;
    std::function<void(AppDriver &)> route;  // from Form1 to the form
    // Without the form's name; the test puts "form/" in front before comparing.
    const char *firstFocus;
};

// GoogleTest finds this by argument-dependent lookup and prints the form's name for a parameter
// instead of its raw bytes.
void PrintTo(const FocusCase &c, std::ostream *os) { *os << c.form; }

class FocusAndTab : public testing::TestWithParam<FocusCase> {};

// The expected order comes from the form's tab indexes, while firstFocus is written out by hand,
// so a wrong index in the catalogue can still show up as a wrong first focus.
TEST_P(FocusAndTab, FocusStartsAtTheLowestTabIndexAndTabCyclesInOrder)
{
    const FocusCase &c = GetParam();
    AppDriver app;
    app.start();
    c.route(app);
    // This only queues the step. Capturing by reference works because run(), at the end of the
    // test, plays it while the locals still exist.
    app.waitForTop(c.form).then([&] {
        EXPECT_EQ(app.focusName(), std::string(c.form) + "/" + c.firstFocus);
        const Names expected = tabIndexOrder(*catalogue().find(c.form));
        Names forward;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // Focus is recorded before each Tab. With n buttons, n presses record each one once
            // and should bring the focus back to the first, which the next check relies on.
            forward.push_back(app.focusName());
            app.key(c.form, Qt::Key_Tab);
        }
        EXPECT_EQ(forward, expected);
        EXPECT_EQ(app.focusName(), expected.front()) << "Tab wraps to the first";
        // Starts from the first button, so one step back has to wrap round to the last.
        app.key(c.form, Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(app.focusName(), expected.back()) << "Shift+Tab goes back";
    });
    app.run();
}

// The menu routes share their first three levels; sizeItem and leaf choose the last two. It only
// queues the clicks, so the caller must add a waitForTop for the form that opens.
void viaMenu(AppDriver &a, const char *sizeItem, ControlId leaf)
{
    a.chooseMenu("Form1", {{"mnuview"}, {"mnucichlids"}, {"mnusouthamerica"}, {sizeItem}, leaf});
}

// The last argument names each case after its form, so a form may appear only once here and its
// name must be valid in a test name.
INSTANTIATE_TEST_SUITE_P(
    Forms, FocusAndTab,
    testing::Values(
        FocusCase{"frmcichlids",
                  [](AppDriver &a) { a.open("Form1", "cmdcichlids", "frmcichlids"); },
                  "cmdsacichlid"},
        FocusCase{"frmcichsizesa",
                  [](AppDriver &a) {
                      // Here the form is reached through another one, so two windows lie beneath
                      // it; the menu routes leave only Form1 beneath.
                      a.open("Form1", "cmdcichlids", "frmcichlids")
                          .open("frmcichlids", "cmdsacichlid", "frmcichsizesa");
                  },
                  "Command1"},
        FocusCase{"frmcatfish", [](AppDriver &a) { a.open("Form1", "cmdcatfish", "frmcatfish"); },
                  "Command1"},
        FocusCase{"frmcichlidsmall",
                  [](AppDriver &a) { viaMenu(a, "mnusacichsmall", {"mnusacicham"}); }, "Command1"},
        FocusCase{"frmcichlidsmallnz",
                  [](AppDriver &a) {
                      // The number is the index within a group of menu items that share one name.
                      viaMenu(a, "mnusacichsmall", {"mnusacichnz", 1});
                  },
                  "Command1(0)"},
        FocusCase{"frmmediumcichlid",
                  [](AppDriver &a) { viaMenu(a, "mnusacichmed", {"mnusacichmedam"}); },
                  "cmdeartheat"},
        FocusCase{"frmmediumcichlidnz",
                  [](AppDriver &a) { viaMenu(a, "mnusacichmed", {"mnusacichmednz"}); }, "Command1"},
        FocusCase{"frmcichlidlg",
                  [](AppDriver &a) { viaMenu(a, "mnusacichlg", {"mnusacichlgam"}); },
                  "Command11(0)"},
        FocusCase{"frmcichlidlgnz",
                  [](AppDriver &a) {
                      viaMenu(a, "mnusacichlg", {"mnusacichnzf", 2});
                  },
                  "Command16(10)"},
        FocusCase{"frmoscar", [](AppDriver &a) { a.open("Form1", "imgaloscar", "frmoscar"); },
                  "Command1"}),
    [](const testing::TestParamInfo<FocusCase> &info) { return std::string(info.param.form); });

TEST(Browse, LargeListTabWalksTheGridAsItsNumbersSay)
{
    // Up column 2 from row 5, up column 1 from row 6, up column 3 from row 6,
    // column 2 row 6, up column 4 from row 3, then N-Z and Previous Menu.
    const Names expected = {"Command11(0)",  "Command10(1)",  "Command9(2)",   "Command8(3)",
                            "Command7(4)",   "Command6(5)",   "Command5(6)",   "Command4(7)",
                            "Command3(8)",   "Command2(9)",   "Command1(10)",  "Command18(11)",
                            "Command17(12)", "Command16(13)", "Command15(14)", "Command14(15)",
                            "Command13(16)", "Command12(17)", "Command21(0)",  "Command20(1)",
                            "Command19(2)",  "Command22",     "Command23"};
    AppDriver app;
    app.start();
    viaMenu(app, "mnusacichlg", {"mnusacichlgam"});
    app.waitForTop("frmcichlidlg").then([&] {
        Names seen;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // Cuts the 13 characters of "frmcichlidlg/" so that the entries match the list above.
            seen.push_back(app.focusName().substr(std::string("frmcichlidlg/").size()));
            app.key("frmcichlidlg", Qt::Key_Tab);
        }
        EXPECT_EQ(seen, expected);
    });
    app.run();
}

TEST(Browse, DeepestChainStacksFiveWindowsAndStepsBackOneAtATime)
{
    AppDriver app;
    // Each form as it looked the moment the next window covered it.
    std::map<std::string, QImage> covered;
    // Returns a step instead of grabbing at once, since the picture must be taken when the script
    // reaches that point. form is captured by value because the parameter is gone by then.
    auto cover = [&](const char *form) {
        return [&app, &covered, form] { covered[form] = app.grab(form); };
    };
    // Each cover step follows the open that hides its form, so the picture shows the form already
    // covered by the next window. The pictures are used twice: while the form is still covered,
    // and for some forms again when they are back on top.
    app.start()
        .open("Form1", "cmdcichlids", "frmcichlids")
        .then(cover("Form1"))
        .open("frmcichlids", "cmdsacichlid", "frmcichsizesa")
        .then(cover("frmcichlids"))
        .open("frmcichsizesa", "Command2", "frmmediumcichlid")
        .then(cover("frmcichsizesa"))
        .open("frmmediumcichlid", "cmdeartheat", "frmeartheater")
        .then(cover("frmmediumcichlid"))
        .then([&] {
            const Stack chain = {"Form1", "frmcichlids", "frmcichsizesa", "frmmediumcichlid",
                                 "frmeartheater"};
            // The manager's stack and the windows actually visible are checked separately; both
            // must list the same five, oldest first.
            EXPECT_EQ(app.stack(), chain);
            EXPECT_EQ(app.shown(), Names(chain.begin(), chain.end()));
            // Only the top takes input: clicks, keys and close requests on
            // the windows beneath change nothing.
            app.click("Form1", "cmdcatfish");
            app.click("frmcichlids", "Command1");
            app.click("frmcichsizesa", "Command4");
            app.key("frmmediumcichlid", Qt::Key_Space);
            app.closeRequest("frmcichlids");
            // Unlike the actions before it, this one goes to the top window; a click on its label
            // must not close it either.
            app.click("frmeartheater", "Label1");
            EXPECT_EQ(app.stack(), chain);
            for (const auto &[form, img] : covered)
                EXPECT_EQ(app.grab(form), img) << form << " changed while covered";
            // Tab has to leave the focus on Command1, because the Space that follows presses
            // whichever button has it.
            app.key("frmeartheater", Qt::Key_Tab);
            EXPECT_EQ(app.focusName(), "frmeartheater/Command1");
            app.key("frmeartheater", Qt::Key_Space);
        })
        .waitForTop("frmmediumcichlid")
        .then([&] {
            // The focus must be back on the button that opened the window just closed.
            EXPECT_EQ(app.focusName(), "frmmediumcichlid/cmdeartheat");
            EXPECT_EQ(app.grab("frmmediumcichlid"), covered["frmmediumcichlid"]);
        })
        .open("frmmediumcichlid", "Command1", "frmcichsizesa")
        .then([&] { EXPECT_EQ(app.focusName(), "frmcichsizesa/Command2"); })
        .open("frmcichsizesa", "Command4", "frmcichlids")
        .open("frmcichlids", "Command1", "Form1")
        .then([&] {
            // The steps back use open() as well: it clicks a control and waits for the named form
            // to be on top, whether that form is new or was there beneath.
            EXPECT_EQ(app.stack(), Stack{"Form1"});
            EXPECT_EQ(app.focusName(), "Form1/cmdcichlids");
            EXPECT_EQ(app.grab("Form1"), covered["Form1"]);
        });
    app.run();
}

// The same kind of list sits at different depths: reached through the selectors it is the fourth
// or fifth window, reached from the menu it is the second. Going back must lead to the form
// beneath in either case.
TEST(Browse, NzOpensOverItsAmListAndMenuListsOpenOverTheMainWindow)
{
    AppDriver app;
    app.start()
        .open("Form1", "cmdcichlids", "frmcichlids")
        .open("frmcichlids", "cmdsacichlid", "frmcichsizesa")
        .open("frmcichsizesa", "Command1", "frmcichlidsmall")
        .open("frmcichlidsmall", "Command22", "frmcichlidsmallnz")
        .then([&] {
            EXPECT_EQ(app.stack(), (Stack{"Form1", "frmcichlids", "frmcichsizesa",
                                          "frmcichlidsmall", "frmcichlidsmallnz"}));
            // The blank species button the tables once bound: inert here.
            app.click("frmcichlidsmallnz", "Command9", 5);
            // Neither click may open or close a window, so the count stays at the five listed
            // above.
            app.click("frmcichlidsmallnz", "Command1", 0);
            EXPECT_EQ(app.stack().size(), 5u);
        })
        .open("frmcichlidsmallnz", "Command22", "frmcichlidsmall", 0)
        .open("frmcichlidsmall", "Command23", "frmcichsizesa")
        .then([&] { app.closeRequest("frmcichsizesa"); })
        .waitForTop("frmcichlids")
        .then([&] { app.closeRequest("frmcichlids"); })
        .waitForTop("Form1");
    // These steps join the end of the same queue; nothing has run yet. The chain is broken here
    // only because viaMenu is a free function that takes the driver.
    viaMenu(app, "mnusacichlg", {"mnusacichnzf", 2});
    app.waitForTop("frmcichlidlgnz")
        .then([&] {
            EXPECT_EQ(app.stack(), (Stack{"Form1", "frmcichlidlgnz"}));
            // Trimmed, so a title made only of spaces passes as blank too.
            EXPECT_TRUE(app.window("frmcichlidlgnz")->windowTitle().trimmed().isEmpty());
        })
        .open("frmcichlidlgnz", "Command20", "Form1");
    viaMenu(app, "mnusacichmed", {"mnusacichmednz"});
    app.waitForTop("frmmediumcichlidnz")
        .then([&] {
            EXPECT_EQ(app.stack(), (Stack{"Form1", "frmmediumcichlidnz"}));
            // This form is expected to have no icon of its own.
            EXPECT_TRUE(app.window("frmmediumcichlidnz")->windowIcon().isNull());
        })
        .open("frmmediumcichlidnz", "Command23", "Form1");
    app.run();
}

TEST(Browse, InertButtonsChangeNothing)
{
    AppDriver app;
    app.start()
        .open("Form1", "cmdcatfish", "frmcatfish")
        .then([&] {
            for (const char *c : {"Command1", "Command2", "Command3"})
                app.click("frmcatfish", c);
            // Comparing the whole stack after the clicks catches a window that opened as well as
            // one that closed.
            EXPECT_EQ(app.stack(), (Stack{"Form1", "frmcatfish"}));
        })
        .open("frmcatfish", "Command4", "Form1")
        .open("Form1", "cmdcichlids", "frmcichlids")
        .then([&] {
            app.click("frmcichlids", "cmdcichaf");
            EXPECT_EQ(app.stack(), (Stack{"Form1", "frmcichlids"}));
        })
        .open("frmcichlids", "cmdsacichlid", "frmcichsizesa")
        .open("frmcichsizesa", "Command2", "frmmediumcichlid")
        .then([&] {
            // The buttons come from the catalogue, not from a list kept here, so a button whose
            // caption becomes empty is covered without a change to the test. Name and index are
            // both passed because several buttons can share a name.
            for (const ControlDef &c : catalogue().find("frmmediumcichlid")->controls) {
                if (c.kind == Kind::CommandButton && c.caption.empty())
                    app.click("frmmediumcichlid", c.name, c.index);
            }
            EXPECT_EQ(app.stack().back(), "frmmediumcichlid");
        });
    app.run();
}

struct PageCase {
    const char *page;
    // The control that is clicked to open the page.
    const char *picture;  // on Form1
};

void PrintTo(const PageCase &c, std::ostream *os) { *os << c.page; }

// Runs the page through three rounds of opening and leaving, by Space, by Enter and by a close
// request.
class SpeciesPageKeys : public testing::TestWithParam<PageCase> {};

TEST_P(SpeciesPageKeys, PreviousMenuHoldsTheFocusAndEveryWayOutReturnsUnchanged)
{
    const PageCase &c = GetParam();
    AppDriver app;
    // Declared outside the steps because one step fills them and later ones compare against them.
    QImage first, form1;
    app.start()
        .then([&] { form1 = app.grab("Form1"); })
        .open("Form1", c.picture, c.page)
        .then([&] {
            // Taken before any input, as the reference for the second opening.
            first = app.grab(c.page);
            EXPECT_EQ(app.focusName(), std::string(c.page) + "/Command1");
            // None of these four inputs may move the focus or close the page. They are checked
            // together afterwards, so a failure does not say which one caused it.
            app.key(c.page, Qt::Key_Tab);
            app.key(c.page, Qt::Key_Tab, Qt::ShiftModifier);
            app.key(c.page, Qt::Key_Escape);
            app.clickAt(c.page, {20, 10});  // the Size label
            EXPECT_EQ(app.focusName(), std::string(c.page) + "/Command1");
            EXPECT_EQ(app.stack().back(), c.page);
            // Leaves the page by pressing the focused button, which is why the focus check comes
            // first.
            app.key(c.page, Qt::Key_Space);
        })
        .waitForTop("Form1")
        .then([&] { EXPECT_EQ(app.grab("Form1"), form1); })
        .open("Form1", c.picture, c.page)
        .then([&] {
            // Shows that the keys and the click of the first visit left no trace on the page.
            EXPECT_EQ(app.grab(c.page), first) << "opened again, it looks the same";
            // Key_Enter is the keypad key; Qt reports the main one as Key_Return.
            app.key(c.page, Qt::Key_Enter);
        })
        .waitForTop("Form1")
        .open("Form1", c.picture, c.page)
        .then([&] { app.closeRequest(c.page); })
        .waitForTop("Form1")
        .then([&] { EXPECT_EQ(app.grab("Form1"), form1); });
    // Nothing above happens until this call, which starts the program and plays the queued steps
    // in order.
    app.run();
}

INSTANTIATE_TEST_SUITE_P(Pages, SpeciesPageKeys,
                         testing::Values(PageCase{"frmoscar", "imgaloscar"},
                                         PageCase{"frmangelfish", "imgangel"},
                                         PageCase{"frmkribensis", "imgkrib"}),
                         [](const testing::TestParamInfo<PageCase> &info) {
                             return std::string(info.param.page);
                         });

}  // namespace
}  // namespace veltrano::testing_support
