// The whole catalogue, and the compile-time checks that guard it: each
// broken fixture below must be refused, so a mistake in a real table
// cannot build.
#include "forms/all_forms.h"
#include "forms/catalogue_checks.h"
#include "forms/home/form1.h"
#include "tests/model_printers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veltrano {
namespace {

// Checks the finished catalogue by counting what it holds for Form1, then tries
// checks::firstBreach on small catalogues built here. fixture surrounds a list of forms and rows
// with sound settings, so a broken case differs from a sound one by its own mistake. firstBreach
// answers with the message of the rule that was broken, or with an empty string when all is well.
// The sound catalogues also go through static_assert, which shows that the checks can run at
// compile time, and the broken ones run as parameterized tests.
struct MenuCounts {
    int items = 0, withChildren = 0, leaves = 0, bound = 0;
};

// Walks the menu tree depth first and adds to c without resetting it, so the caller has to pass
// counts that start at zero. It looks up rows for Form1 only and gives a meaningful bound count
// for no other form.
void count(std::span<const MenuItemDef> items, MenuCounts &c)
{
    for (const MenuItemDef &m : items) {
        ++c.items;
        if (m.children.empty()) {
            ++c.leaves;
            // The comparison yields 0 or 1, so a command adds one when it has a Click row and
            // nothing when it is inert.
            c.bound += findBinding(catalogue().bindings, "Form1", m.name, Event::Click) != nullptr;
        } else {
            ++c.withChildren;
        }
        // For a command the children are empty and the call returns at once, which ends the
        // recursion.
        count(m.children, c);
    }
}

TEST(Catalogue, MainWindowHasItsControlsMenuTreeAndRows)
{
    const FormDef *form1 = catalogue().find("Form1");
    ASSERT_NE(form1, nullptr);
    EXPECT_EQ(form1->controls.size(), 17u);
    MenuCounts c;
    count(form1->menu, c);
    EXPECT_EQ(form1->menu.size(), 3u);
    EXPECT_EQ(c.items, 49);
    // Items that open a submenu and commands make up the whole tree: 15 + 34 = 49.
    EXPECT_EQ(c.withChildren, 3 + 12);  // the three menus and the items that cascade
    EXPECT_EQ(c.leaves, 34);
    // Eight of the 34 commands have a Click row, and the other 26 do nothing.
    EXPECT_EQ(c.bound, 8);
    int rows = 0;
    for (const EventBinding &b : catalogue().bindings)
        rows += b.form == "Form1";
    // Rows of Form1 alone. The 16 below is a separate number, the forms in the whole catalogue.
    EXPECT_EQ(rows, 16);
    EXPECT_EQ(catalogue().forms.size(), 16u);
    EXPECT_EQ(catalogue().startupForm, "Form1");
    EXPECT_EQ(catalogue().applicationTitle, "Veltrano");
}

TEST(Catalogue, OnlyTheNoticeFormHasNoButtonAndOnlyForm1EndsOrLoads)
{
    for (const FormDef *f : catalogue().forms) {
        const bool hasButton =
            std::any_of(f->controls.begin(), f->controls.end(),
                        [](const ControlDef &c) { return c.kind == Kind::CommandButton; });
        // Tests both directions: every other form must have a button, and the notice form must
        // have none.
        EXPECT_EQ(hasButton, f->name != "frmdisclaimer") << f->name;
    }
    for (const EventBinding &b : catalogue().bindings) {
        if (b.action == Action::EndProgram || b.event == Event::Load) {
            EXPECT_EQ(b.form, "Form1");
        }
    }
}

// Small catalogues, each sound but for one rule. The start-up form is "A".
constexpr ControlDef kOk[] = {{.name = "b", .tab = 0}, {.name = "c", .tab = 1}};
// Sound, because the two indices differ. They start at 1 to show that array indices, unlike tab
// indices, need not begin at 0.
constexpr ControlDef kArray[] = {{.name = "b", .index = 1, .tab = 0},
                                 {.name = "b", .index = 2, .tab = 1}};
// Neither control has an index, so name and index together are the same twice.
constexpr ControlDef kDuplicate[] = {{.name = "b", .tab = 0}, {.name = "b", .tab = 1}};
// Two controls need tabs 0 and 1; here 1 is missing.
constexpr ControlDef kTabGap[] = {{.name = "b", .tab = 0}, {.name = "c", .tab = 2}};
// The second control leaves its tab at the default, which counts as having none.
constexpr ControlDef kUntabbed[] = {{.name = "b", .tab = 0}, {.name = "c"}};
// The tabs run 0, 1 without a gap, so the only thing wrong is that a picture has one.
constexpr ControlDef kTabbedPicture[] = {{.name = "b", .tab = 0},
                                         {.kind = Kind::Image, .name = "i", .tab = 1}};
// Sound in itself, as a label may have a tab index. It breaks a rule only once a Click row names
// the label.
constexpr ControlDef kLabel[] = {{.name = "b", .tab = 0},
                                 {.kind = Kind::Label, .name = "l", .tab = 1}};
constexpr MenuItemDef kCommands[] = {{.name = "m", .caption = "M"}, {.name = "n", .caption = "N"}};
constexpr MenuItemDef kMenu[] = {{.name = "top", .caption = "Top", .children = kCommands}};
// The captions differ but the names are equal, and rows refer to items by name.
constexpr MenuItemDef kTwinCommands[] = {{.name = "m", .caption = "M"},
                                         {.name = "m", .caption = "M again"}};
constexpr MenuItemDef kTwinMenu[] = {{.name = "top", .caption = "Top", .children = kTwinCommands}};
// This item shares its name with a control in kOk. It sits below a top-level item, so the check
// has to look inside submenus to find it.
constexpr MenuItemDef kCommandB[] = {{.name = "b", .caption = "B"}};
constexpr MenuItemDef kMenuNamedB[] = {{.name = "top", .caption = "Top", .children = kCommandB}};

constexpr FormDef kA{.name = "A", .controls = kOk};
constexpr FormDef kB{.name = "B", .controls = kOk};
constexpr FormDef kC{.name = "C", .controls = kOk};
constexpr FormDef kAWithMenu{.name = "A", .menu = kMenu, .controls = kOk};
constexpr FormDef kAWithArray{.name = "A", .controls = kArray};

// Fills in the settings that most cases don't care about. The start-up form is fixed as "A", so a
// sound list of forms must contain a form of that name.
constexpr Catalogue fixture(std::span<const FormDef *const> forms,
                            std::span<const EventBinding> rows)
{
    return {.forms = forms,
            .bindings = rows,
            .startupForm = "A",
            .applicationTitle = "T",
            .defaultFont = {.face = "F", .points = 8},
            .icons = {.application = ":/a", .about = ":/b"}};
}

// Shorthand for cases that vary only forms and rows. The call inside is qualified because this
// function has the same name as the real check.
constexpr std::string_view firstBreach(std::span<const FormDef *const> forms,
                                       std::span<const EventBinding> rows)
{
    return checks::firstBreach(fixture(forms, rows));
}

// Every kind of row once: arrays sharing a name, a command menu item, a
// Load row, a chain of three forms and the two other actions.
constexpr std::array<const FormDef *, 3> kSoundForms = {&kAWithMenu, &kB, &kC};
// Rows that leave out event and action mean a Click that shows a form. C is reached from A's Load
// row and again through B, so this also shows that two paths to one form are not taken for a
// cycle.
constexpr auto kSoundRows = std::to_array<EventBinding>({
    {.form = "A", .event = Event::Load, .target = "C"},
    {.form = "A", .control = "b", .target = "B"},
    {.form = "A", .control = "m", .action = Action::EndProgram},
    {.form = "B", .control = "b", .target = "C"},
    {.form = "B", .control = "c", .action = Action::UnloadForm},
    {.form = "C", .control = "c", .action = Action::UnloadForm},
});
static_assert(firstBreach(kSoundForms, kSoundRows).empty());
// A single row for "b" serves both members of the array.
constexpr std::array<const FormDef *, 2> kArrayForms = {&kAWithArray, &kB};
constexpr auto kArrayRows =
    std::to_array<EventBinding>({{.form = "A", .control = "b", .target = "B"}});
static_assert(firstBreach(kArrayForms, kArrayRows).empty());

// Repeats the static_asserts at run time, where a failure prints the reason and not just that the
// condition was false.
TEST(CatalogueChecks, AcceptSoundCatalogues)
{
    EXPECT_EQ(firstBreach(kSoundForms, kSoundRows), "");
    EXPECT_EQ(firstBreach(kArrayForms, kArrayRows), "");
}

TEST(CatalogueChecks, RefuseACatalogueWithoutItsDefaultFontOrAnIcon)
{
    const struct {
        const char *name;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        void (*breaks)(Catalogue &);
        std::string_view reason;
    } cases[] = {
        {"no face", [](Catalogue &c) { c.defaultFont.face = {}; },
         "the default font has no face or no size"},
        {"no size", [](Catalogue &c) { c.defaultFont.points = 0; },
         "the default font has no face or no size"},
        {"no application icon", [](Catalogue &c) { c.icons.application = {}; },
         "an icon has no resource"},
        {"no About icon", [](Catalogue &c) { c.icons.about = {}; }, "an icon has no resource"},
    };
    for (const auto &c : cases) {
        // A fresh copy for each case, so that one case's damage doesn't carry over into the next.
        Catalogue broken = fixture(kSoundForms, kSoundRows);
        c.breaks(broken);
        EXPECT_EQ(checks::firstBreach(broken), c.reason) << c.name;
    }
}

// Vectors let each case write its forms and rows in place, with any number of them, including
// none.
struct Broken {
    // Also used as the test's name, so it may hold only letters, digits and underscores and must
    // not repeat.
    const char *name;
    std::vector<const FormDef *> forms;
    std::vector<EventBinding> rows;
    std::string_view reason;
};

void PrintTo(const Broken &b, std::ostream *os) { *os << b.name; }

class CatalogueChecks : public testing::TestWithParam<Broken> {};

TEST_P(CatalogueChecks, RefuseABrokenCatalogueForItsOwnReason)
{
    // The whole message is compared, so a catalogue refused for a different reason than the
    // intended one fails.
    EXPECT_EQ(firstBreach(GetParam().forms, GetParam().rows), GetParam().reason);
}

// The broken forms are all named "A", so the rule about the start-up form is met and can't hide
// the breach under test.
constexpr FormDef kDuplicateControl{.name = "A", .controls = kDuplicate};
constexpr FormDef kGap{.name = "A", .controls = kTabGap};
constexpr FormDef kNoTab{.name = "A", .controls = kUntabbed};
constexpr FormDef kPictureTab{.name = "A", .controls = kTabbedPicture};
constexpr FormDef kWithLabel{.name = "A", .controls = kLabel};
constexpr FormDef kControlLikeMenu{.name = "A", .menu = kMenuNamedB, .controls = kOk};
constexpr FormDef kTwinMenuItems{.name = "A", .menu = kTwinMenu, .controls = kOk};

// Each case should break one rule only, because firstBreach gives a single answer. That is why
// cases whose rows show B also list kB: without it the target itself would be missing. In
// TwoRowsForOneControl the rows differ in action and target, yet form, control and event are the
// same, and that alone makes them clash. FormShowingItself has the shortest possible cycle, with
// A's row leading into it.
const Broken kBroken[] = {
    {"NoStartupForm", {&kB}, {}, "the start-up form does not exist"},
    {"DuplicateForm", {&kA, &kA}, {}, "two forms share a name"},
    {"DuplicateControl",
     {&kDuplicateControl},
     {},
     "two controls of one form share a name and index"},
    {"ControlNamedLikeAMenuItem",
     {&kControlLikeMenu},
     {},
     "a control is named like a menu item of its form"},
    {"TwoMenuItemsWithOneName",
     {&kTwinMenuItems},
     {},
     "two menu items of one form share a name and index"},
    {"ButtonWithoutATab",
     {&kNoTab},
     {},
     "a picture has a tab index, or a button or label has none"},
    {"PictureWithATab",
     {&kPictureTab},
     {},
     "a picture has a tab index, or a button or label has none"},
    {"TabGap", {&kGap}, {}, "the tab indices of a form are not 0 to n-1, each once"},
    {"RowForAFormThatDoesNotExist",
     {&kA, &kB},
     {{.form = "Z", .control = "b", .target = "B"}},
     "a row is for a form that does not exist"},
    {"LoadRowNamingAControl",
     {&kA, &kB},
     {{.form = "A", .control = "b", .event = Event::Load, .target = "B"}},
     "a Load row names a control"},
    {"UnknownControl",
     {&kA, &kB},
     {{.form = "A", .control = "x", .target = "B"}},
     "a Click row names no button, picture or command of its form"},
    {"LabelClick",
     {&kWithLabel, &kB},
     {{.form = "A", .control = "l", .target = "B"}},
     "a Click row names no button, picture or command of its form"},
    {"SubmenuClick",
     {&kAWithMenu, &kB},
     {{.form = "A", .control = "top", .target = "B"}},
     "a Click row names no button, picture or command of its form"},
    {"ShowModalWithoutATarget",
     {&kA},
     {{.form = "A", .control = "b"}},
     "a ShowModal row has no target, or another action has one"},
    {"UnloadWithATarget",
     {&kA, &kB},
     {{.form = "A", .control = "b", .action = Action::UnloadForm, .target = "B"}},
     "a ShowModal row has no target, or another action has one"},
    {"UnknownTarget",
     {&kA},
     {{.form = "A", .control = "b", .target = "Z"}},
     "a ShowModal row's target does not exist"},
    {"ShowsTheStartupForm",
     {&kA, &kB},
     {{.form = "B", .control = "b", .target = "A"}},
     "a row shows the start-up form"},
    {"TwoRowsForOneControl",
     {&kA, &kB},
     {{.form = "A", .control = "b", .target = "B"},
      {.form = "A", .control = "b", .action = Action::EndProgram}},
     "two rows for one form, control and event"},
    // B and C show each other; A only leads into the cycle.
    {"CycleAwayFromTheStartupForm",
     {&kA, &kB, &kC},
     {{.form = "A", .control = "b", .target = "B"},
      {.form = "B", .control = "b", .target = "C"},
      {.form = "C", .control = "b", .target = "B"}},
     "the ShowModal rows hold a cycle"},
    {"FormShowingItself",
     {&kA, &kB},
     {{.form = "A", .control = "b", .target = "B"}, {.form = "B", .control = "c", .target = "B"}},
     "the ShowModal rows hold a cycle"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CatalogueChecks, testing::ValuesIn(kBroken),
                         [](const testing::TestParamInfo<Broken> &info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace veltrano
