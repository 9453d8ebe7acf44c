/*
 * Runs a FormManager over a catalogue of four small forms and checks which forms it stacks,
 * builds, destroys, activates and blocks. A test hands run() a list of steps, and whichever loop
 * the manager is in takes the next one, so a click that opens a form makes the steps after it run
 * inside that form's nested loop. The list therefore reads in time order whatever the depth. Steps
 * check the stack as it changes, while the window system's log is mostly compared after run()
 * returns. Apart from the death test, a script must end the program with its last step.
 */
#include "fake_window_system.h"
#include "runtime/form_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veltrano {
namespace {

using testing_support::FakeWindowSystem;
using Stack = std::vector<std::string_view>;
using Log = std::vector<std::string>;

// "dead" has no row in kBindings and "text" is a label without one, so a click on either must
// change nothing.
constexpr ControlDef kMainControls[] = {
    {.name = "open", .tab = 0},
    {.name = "quit", .tab = 1},
    {.name = "dead", .tab = 2},
    {.kind = Kind::Label, .name = "text", .caption = "x", .tab = 3},
};
// "arr" is declared with index 7 while its row in kBindings gives no index, so the row has to be
// found by name.
constexpr ControlDef kChildControls[] = {
    {.name = "back", .tab = 0},
    {.name = "deeper", .tab = 1},
    {.name = "arr", .index = 7, .tab = 2},
};
constexpr ControlDef kGrandControls[] = {
    {.name = "back", .tab = 0},
    {.name = "kill", .tab = 1},
    {.name = "again", .tab = 2},
};
constexpr FormDef kMain{.name = "Main", .controls = kMainControls};
// Without controls, the notice can be left only by a close request.
constexpr FormDef kNotice{.name = "Notice"};
constexpr FormDef kChild{.name = "Child", .controls = kChildControls};
constexpr FormDef kGrand{.name = "Grand", .controls = kGrandControls};
constexpr std::array<const FormDef *, 4> kForms = {&kMain, &kNotice, &kChild, &kGrand};
// A row that gives just a control and a target shows the target modally when the control is
// clicked. The Load row runs before Main is shown, which is why the notice appears first.
constexpr auto kBindings = std::to_array<EventBinding>({
    {.form = "Main", .event = Event::Load, .target = "Notice"},
    {.form = "Main", .control = "open", .target = "Child"},
    {.form = "Main", .control = "quit", .action = Action::EndProgram},
    {.form = "Child", .control = "back", .action = Action::UnloadForm},
    {.form = "Child", .control = "deeper", .target = "Grand"},
    {.form = "Child", .control = "arr", .target = "Grand"},
    {.form = "Grand", .control = "back", .action = Action::UnloadForm},
    // Not a row the program has: ending from deep inside the stack shows
    // that pending ShowModal calls are abandoned.
    {.form = "Grand", .control = "kill", .action = Action::EndProgram},
    // Nor this: it shows a form that is loaded already, beneath.
    {.form = "Grand", .control = "again", .target = "Child"},
});
constexpr Catalogue kCatalogue{
    .forms = kForms, .bindings = kBindings, .startupForm = "Main", .applicationTitle = "T"};

class FormManagerTest : public testing::Test {
protected:
    using W = FakeWindowSystem &;

    int run(std::vector<FakeWindowSystem::Step> steps)
    {
        // The steps must be queued first: manager.run() returns only when the program has ended,
        // and a loop that finds no step fails the test.
        ws.script(std::move(steps));
        return manager.run();
    }
    // The log from here on is what the test's expectation lists.
    static FakeWindowSystem::Step logFromHere()
    {
        return [](W w) { w.log.clear(); };
    }
    FakeWindowSystem::Step expectStack(Stack expected)
    {
        // The list is copied because the step runs long after this call returns. Its elements are
        // still views, so the names must outlive the script, as string literals do.
        return [this, expected](W) { EXPECT_EQ(manager.stack(), expected); };
    }
    static FakeWindowSystem::Step click(std::string_view form, std::string_view control,
                                        int index = kNoIndex)
    {
        // This copies the views and not their characters, so pass literals or strings that outlive
        // run().
        return [=](W w) { w.click(form, control, index); };
    }
    static FakeWindowSystem::Step close(std::string_view form)
    {
        return [=](W w) { w.close(form); };
    }
    static FakeWindowSystem::Step turnTo(std::string_view form)
    {
        return [=](W w) { w.turnTo(form); };
    }
    static FakeWindowSystem::Step expectBlocked(std::vector<std::string> expected)
    {
        return [expected](W w) { EXPECT_EQ(w.blockedForms(), expected); };
    }

    // Declared before the manager, which is constructed with it and is destroyed first.
    FakeWindowSystem ws;
    FormManager manager{kCatalogue, ws};
};

TEST_F(FormManagerTest, NoticeComesFirstAndAloneThenTheStartupFormIsShown)
{
    const int status = run({
        expectStack({"Notice"}),
        click("Main", "open"),  // Main is still hidden: nothing happens
        expectStack({"Notice"}),
        close("Notice"),
        expectStack({"Main"}),
        click("Main", "quit"),
    });
    EXPECT_EQ(status, 0);
    // Main is built before its Load row runs but shown only after the notice has gone. No window
    // is on show for the notice to open over, hence "none".
    EXPECT_EQ(ws.log, (Log{"build Main", "build Notice", "show Notice modal over none",
                           "destroy Notice", "show Main", "destroy Main", "end"}));
    EXPECT_TRUE(manager.stack().empty());
}

TEST_F(FormManagerTest, ShowModalNestsAndUnloadStepsBackOneLevelWithFocusReturned)
{
    run({
        close("Notice"),
        logFromHere(),
        click("Main", "open"),
        click("Child", "deeper"),
        expectStack({"Main", "Child", "Grand"}),
        click("Grand", "back"),
        expectStack({"Main", "Child"}),
        click("Child", "back"),
        expectStack({"Main"}),
        click("Main", "quit"),
    });
    // The notice's loop is over by then and the main loop is not counted, so Child's is depth 1
    // and Grand's depth 2.
    EXPECT_EQ(ws.maxDepth, 2);  // Grand's loop runs inside Child's
    EXPECT_EQ(ws.log, (Log{"build Child", "show Child modal over Main", "build Grand",
                           "show Grand modal over Child", "destroy Grand", "activate Child",
                           "destroy Child", "activate Main", "destroy Main", "end"}));
}

TEST_F(FormManagerTest, FormsBeneathTheTopTakeNoInput)
{
    run({
        close("Notice"),
        click("Main", "open"),
        click("Child", "deeper"),
        click("Main", "open"),
        click("Main", "quit"),
        close("Main"),
        click("Child", "back"),
        close("Child"),
        click("Child", "deeper"),
        expectStack({"Main", "Child", "Grand"}),
        click("Grand", "back"),
        click("Child", "back"),
        click("Main", "quit"),
    });
    // A second build would mean that the click on Main's "open" got through from beneath Grand.
    EXPECT_EQ(std::count(ws.log.begin(), ws.log.end(), "build Child"), 1);
}

TEST_F(FormManagerTest, TurningToAWindowBeneathActivatesTheOneThatTakesInput)
{
    run({
        turnTo("Main"),  // hidden beneath the notice
        close("Notice"),
        turnTo("Main"),  // it takes input itself
        click("Main", "open"),
        click("Child", "deeper"),
        turnTo("Main"),
        turnTo("Child"),
        turnTo("Grand"),
        [](W w) {
            // Both calls share one step because no loop takes another step once the program has
            // ended; a separate step would be left over and fail the test.
            w.click("Grand", "kill");
            w.turnTo("Main");  // while the loops unwind
        },
    });
    // Three activations for six turns: one to the notice from hidden Main, then two to Grand, from
    // Main and from Child. Turning to the top form itself adds none, nor does the turn after the
    // end.
    EXPECT_EQ(ws.log,
              (Log{"build Main", "build Notice", "show Notice modal over none", "activate Notice",
                   "destroy Notice", "show Main", "build Child", "show Child modal over Main",
                   "build Grand", "show Grand modal over Child", "activate Grand", "activate Grand",
                   "destroy Grand", "destroy Child", "destroy Main", "end"}));
}

TEST_F(FormManagerTest, InertControlsLabelsAndUnknownNamesDoNothing)
{
    run({
        close("Notice"),
        logFromHere(),
        click("Main", "dead"),
        click("Main", "text"),
        click("Main", "nosuch"),
        expectStack({"Main"}),
        click("Main", "quit"),
    });
    EXPECT_EQ(ws.log, (Log{"destroy Main", "end"}));
}

TEST_F(FormManagerTest, ArrayMembersShareTheRowWhateverTheirIndex)
{
    run({
        close("Notice"),
        click("Main", "open"),
        click("Child", "arr", 7),
        expectStack({"Main", "Child", "Grand"}),
        click("Grand", "back"),
        click("Child", "back"),
        click("Main", "quit"),
    });
}

TEST_F(FormManagerTest, CloseRequestUnloadsTheTopAndClosingTheLastFormEnds)
{
    const int status = run({
        close("Notice"),
        click("Main", "open"),
        close("Child"),
        expectStack({"Main"}),
        close("Main"),
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(manager.ended());
    EXPECT_EQ(ws.log.back(), "end");
}

TEST_F(FormManagerTest, EndProgramDestroysEveryFormNewestFirstAndNothingRunsAfter)
{
    run({
        close("Notice"),
        click("Main", "open"),
        click("Child", "deeper"),
        logFromHere(),
        [](W w) {
            w.click("Grand", "kill");
            // A report that arrives while the loops unwind is dropped.
            w.click("Main", "open");
        },
    });
    // No "activate" stands between the destroys: the forms beneath are not returned to one by one,
    // as they are when a form is unloaded.
    EXPECT_EQ(ws.log, (Log{"destroy Grand", "destroy Child", "destroy Main", "end"}));
    EXPECT_TRUE(manager.stack().empty());
}

TEST_F(FormManagerTest, ALateReportFromAnUnloadedFormIsDropped)
{
    run({
        close("Notice"),
        click("Main", "open"),
        click("Child", "deeper"),
        [](W w) {
            // A double click whose second half arrives after the unload.
            w.click("Grand", "back");
            // The fake still gives the handle of Grand's destroyed window. Child has a "back" of
            // its own, so a report matched by control name against the top form would unload Child
            // too, and the stack check would catch it.
            w.click("Grand", "back");
            w.close("Grand");
        },
        expectStack({"Main", "Child"}),
        click("Child", "back"),
        click("Main", "quit"),
    });
}

// No row of the program's shows a form that is loaded already, and the test
// builds stop at one with the reason; the program's own build refuses it.
TEST_F(FormManagerTest, ShowingAFormThatIsLoadedAlreadyStopsWithItsReason)
{
    // The statement runs in a child process, so the script is never queued in this one and the
    // fake's destructor finds no steps left. It needs no quit, as the fourth step stops the
    // process.
    EXPECT_DEATH(run({
                     close("Notice"),
                     click("Main", "open"),
                     click("Child", "deeper"),
                     click("Grand", "again"),
                 }),
                 "check failed: the navigation graph has no cycle");
}

TEST_F(FormManagerTest, AFormShownAgainIsBuiltAfresh)
{
    run({
        close("Notice"),
        click("Main", "open"),
        click("Child", "back"),
        click("Main", "open"),
        expectStack({"Main", "Child"}),
        click("Child", "back"),
        click("Main", "quit"),
    });
    // Unloading destroyed the first window, so the second "open" has to build another.
    EXPECT_EQ(std::count(ws.log.begin(), ws.log.end(), "build Child"), 2);
}

TEST_F(FormManagerTest, AReportFromAFormsEarlierWindowDoesNotReachTheFormShownAgain)
{
    WindowHandle first = 0;
    run({
        close("Notice"),
        click("Main", "open"),
        [&first](W w) { first = w.handle("Child"); },
        click("Child", "back"),
        click("Main", "open"),
        [&first](W w) {
            // The saved handle is needed because click("Child", ...) would pick the newest window.
            // Let through, "deeper" would put Grand on the stack and "back" would unload the new
            // Child.
            w.clickIn(first, "deeper");
            w.clickIn(first, "back");
        },
        expectStack({"Main", "Child"}),
        click("Child", "back"),
        click("Main", "quit"),
    });
}

TEST_F(FormManagerTest, EveryShownWindowBeneathTheTopIsBlockedUntilItIsTheTopAgain)
{
    // The fake adds checks of its own here: it fails if a window that is not shown is told its
    // state, or if one is told the state it already has. So stepping back from Grand must free
    // Child and leave Main alone.
    run({
        // Main is loaded but hidden beneath the notice.
        expectBlocked({}),
        close("Notice"),
        expectBlocked({}),
        click("Main", "open"),
        expectBlocked({"Main"}),
        click("Child", "deeper"),
        expectBlocked({"Main", "Child"}),
        click("Grand", "back"),
        expectBlocked({"Main"}),
        close("Child"),
        expectBlocked({}),
        click("Main", "open"),
        click("Child", "deeper"),
        click("Grand", "kill"),
    });
    // Main and Child were blocked when the program ended. The fake lists only windows that still
    // exist, so none may be left behind blocked.
    EXPECT_TRUE(ws.blockedForms().empty());
}

}  // namespace
}  // namespace veltrano
