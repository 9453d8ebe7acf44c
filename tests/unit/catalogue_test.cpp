// The whole catalogue, and the compile-time checks that guard it: each
// broken fixture below must be refused, so a mistake in a real table
// cannot build.
#include "forms/catalogue.h"
#include "forms/catalogue_checks.h"
#include "forms/home/form1.h"

#include <gtest/gtest.h>

#include <array>

namespace veltrano {
namespace {

struct MenuCounts {
    int items = 0, withChildren = 0, leaves = 0, bound = 0;
};

void count(std::span<const MenuItemDef> items, MenuCounts &c)
{
    for (const MenuItemDef &m : items) {
        ++c.items;
        if (m.children.empty()) {
            ++c.leaves;
            c.bound += findBinding(catalogue().bindings, "Form1", m.name, Event::Click) != nullptr;
        } else {
            ++c.withChildren;
        }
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
    EXPECT_EQ(c.withChildren, 3 + 12);  // the three menus and the items that cascade
    EXPECT_EQ(c.leaves, 34);
    EXPECT_EQ(c.bound, 8);
    int rows = 0;
    for (const EventBinding &b : catalogue().bindings)
        rows += b.form == "Form1";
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
        EXPECT_EQ(hasButton, f->name != "frmdisclaimer") << f->name;
    }
    for (const EventBinding &b : catalogue().bindings) {
        if (b.action == Action::EndProgram || b.event == Event::Load) {
            EXPECT_EQ(b.form, "Form1");
        }
    }
}

// Small broken catalogues. Each names what is wrong with it.
constexpr ControlDef kOk[] = {{.name = "b", .tab = 0}, {.name = "c", .tab = 1}};
constexpr ControlDef kDuplicate[] = {{.name = "b", .tab = 0}, {.name = "b", .tab = 1}};
constexpr ControlDef kArray[] = {{.name = "b", .index = 1, .tab = 0},
                                 {.name = "b", .index = 2, .tab = 1}};
constexpr ControlDef kTabGap[] = {{.name = "b", .tab = 0}, {.name = "c", .tab = 2}};
constexpr ControlDef kLabel[] = {{.kind = Kind::Label, .name = "l", .tab = 0}};
constexpr FormDef kA{.name = "A", .controls = kOk};
constexpr FormDef kB{.name = "B", .controls = kOk};

constexpr bool valid(std::span<const FormDef *const> forms, std::span<const EventBinding> rows)
{
    return checks::catalogueValid(
        {.forms = forms, .bindings = rows, .startupForm = "A", .applicationTitle = "T"});
}

constexpr FormDef kArrayForm{.name = "A", .controls = kArray};
constexpr std::array<const FormDef *, 2> kSoundForms = {&kArrayForm, &kB};
constexpr auto kSoundRows = std::to_array<EventBinding>({
    {.form = "A", .control = "b", .target = "B"},
    {.form = "B", .control = "b", .action = Action::UnloadForm},
});
static_assert(valid(kSoundForms, kSoundRows));

TEST(CatalogueChecks, AcceptASoundCatalogueAndArraysSharingAName)
{
    EXPECT_TRUE(valid(kSoundForms, kSoundRows));
}

struct Broken {
    const char *what;
    std::vector<const FormDef *> forms;
    std::vector<EventBinding> rows;
};

class CatalogueChecks : public testing::TestWithParam<Broken> {};

TEST_P(CatalogueChecks, RefuseABrokenCatalogue)
{
    EXPECT_FALSE(valid(GetParam().forms, GetParam().rows)) << GetParam().what;
}

constexpr FormDef kDup{.name = "A", .controls = kDuplicate};
constexpr FormDef kGap{.name = "A", .controls = kTabGap};
constexpr FormDef kWithLabel{.name = "A", .controls = kLabel};

INSTANTIATE_TEST_SUITE_P(
    Cases, CatalogueChecks,
    testing::Values(
        Broken{"DuplicateControl", {&kDup}, {}},
        Broken{"TabGap", {&kGap}, {}},
        Broken{"DuplicateForm", {&kA, &kA}, {}},
        Broken{"NoStartupForm", {&kB}, {}},
        Broken{"UnknownControl", {&kA, &kB}, {{.form = "A", .control = "x", .target = "B"}}},
        Broken{"UnknownTarget", {&kA}, {{.form = "A", .control = "b", .target = "Z"}}},
        Broken{"LabelClick",
               {&kWithLabel, &kB},
               {{.form = "A", .control = "l", .target = "B"}}},
        Broken{"ShowsTheStartupForm", {&kA, &kB}, {{.form = "B", .control = "b", .target = "A"}}},
        Broken{"Cycle",
               {&kA, &kB},
               {{.form = "A", .control = "b", .target = "B"},
                {.form = "B", .control = "c", .target = "A"}}},
        Broken{"TwoRowsForOneControl",
               {&kA, &kB},
               {{.form = "A", .control = "b", .target = "B"},
                {.form = "A", .control = "b", .action = Action::EndProgram}}},
        Broken{"UnloadWithATarget",
               {&kA},
               {{.form = "A", .control = "b", .action = Action::UnloadForm, .target = "A"}}}),
    [](const testing::TestParamInfo<Broken> &info) { return std::string(info.param.what); });

}  // namespace
}  // namespace veltrano
