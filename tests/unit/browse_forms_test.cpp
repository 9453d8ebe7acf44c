// The browsing windows as data: the three selectors, the six species lists
// and the rows that make their buttons act. No display is needed.
#include "forms/browse/browse_forms.h"
#include "forms/browse/selectors.h"
#include "forms/browse/species_list_form.h"
#include "forms/browse/species_lists.h"
#include "runtime/event_binding.h"
#include "runtime/form_model.h"
#include "tests/model_printers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace veltrano {
namespace {

// Checks the constant tables of the browsing windows against expectations written out by hand,
// partly while compiling and partly as GoogleTest cases. Small helpers pick forms and buttons out
// of the tables by name or caption, and the tests compare what they find. One ListExpectation row
// for each species list feeds the EachList tests, so those run once per list. Other tests go over
// kBrowseForms for rules that span windows, such as unique ids, gapless tab indices and no
// overlap. The last group joins buttons to the rows of kBrowseBindings. The tables are only read,
// so the tests can run in any order.
constexpr const FormDef *findForm(std::string_view name)
{
    // Names must match exactly, case included. A null result is an ordinary answer here: the
    // binding test uses it to tell a target among these windows from one elsewhere.
    for (const FormDef *form : kBrowseForms) {
        if (form->name == name)
            return form;
    }
    return nullptr;
}

// Returns null when no button has the caption, so callers check before they dereference. Don't ask
// for the empty caption on a species list: its blank buttons share that caption and each one after
// the first would fail the calling test.
const ControlDef *findByCaption(const FormDef &form, std::string_view caption)
{
    // The scan runs to the end instead of stopping at the first match, because a second button
    // with the same caption has to be noticed. After a duplicate the last match is returned.
    const ControlDef *found = nullptr;
    for (const ControlDef &c : form.controls) {
        if (c.kind == Kind::CommandButton && c.caption == caption) {
            EXPECT_EQ(found, nullptr) << form.name << ": two buttons read \"" << caption << '"';
            found = &c;
        }
    }
    return found;
}

// On a list, everything that is a push button and not a way out or on is a
// species button.
constexpr bool isSpeciesButton(const ControlDef &c)
{
    // The choice rests on kind and caption alone, so it makes sense only for the six lists; on a
    // selector it would count "Small" or "African" as well. A navigation button whose caption
    // changes becomes a species button here and upsets the counts and the grid test.
    return c.kind == Kind::CommandButton && c.caption != "N-Z" && c.caption != "Previous Menu";
}

// Constexpr so that the static_assert on the total can call it. The count comes back as a signed
// number, and the cast lets it be compared with the unsigned species field.
constexpr std::size_t speciesButtons(const FormDef &form)
{
    return std::size_t(std::ranges::count_if(form.controls, isSpeciesButton));
}

// The compile-time total needs its own constexpr list of forms, since kLists is merely const and
// can't be read in a constant expression. A new species list has to be entered in both.
constexpr const FormDef *kListForms[] = {
    &kFrmCichlidSmall,    &kFrmCichlidSmallNz, &kFrmMediumCichlid,
    &kFrmMediumCichlidNz, &kFrmCichlidLg,      &kFrmCichlidLgNz,
};

constexpr std::size_t speciesButtonsOnAllLists()
{
    // The sum over the six lists is 21 + 21 + 21 + 22 + 21 + 21 = 127.
    std::size_t n = 0;
    for (const FormDef *form : kListForms)
        n += speciesButtons(*form);
    return n;
}

// The whole catalogue must stay usable at compile time.
static_assert(speciesButtonsOnAllLists() == 127);
// This compiles only if find can run at compile time and tells array members apart by index.
static_assert(kFrmCichlidLgNz.find({"Command1", 16}) != nullptr);

// Lets a failure message take a control directly. The call inside goes to the ControlId overload
// from the printers header, not back to this one.
std::string describe(const ControlDef &c) { return describe(c.id()); }

// What each list must be, written from the windows as they should appear.
struct ListExpectation {
    // Compared by address as well as by name, and its name also labels the test case.
    const FormDef *form;
    std::string_view caption;
    Icon icon;
    int tabCount;
    // Equals 18 + column4Rows, as the first three columns hold six cells each: 21 with three rows
    // in the last column, 22 with four.
    std::size_t species;
    // Top edge of row 1. Row n starts at firstTop + (n - 1) * 600.
    Twips firstTop;
    // Distance between the left edges of neighbouring columns. Column n starts at 240 + (n - 1) *
    // pitch, so with 1560 column 3 starts at 3360.
    Twips pitch;
    // Smaller than the pitch by 225 on all six lists, which is the gap between columns: 1560 -
    // 1335 and 1680 - 1455.
    Twips cellWidth;
    int column4Rows;  // cells present in the last column, from row 1
    ControlId focus;  // tab index 1
    // True for the A-M lists, which lead on to a second window.
    bool hasNz;
    // Bottom of row 6, firstTop + 5 * 600 + 375: 4335 from a first top of 960, 4215 from 840.
    Twips lowestBottom;
    // Right edge of column 4, 240 + 3 * pitch + cellWidth: 6255 with a pitch of 1560, 6735 with
    // 1680.
    Twips rightmost;
};

// clang-format off
const ListExpectation kLists[] = {
    {.form = &kFrmCichlidSmall,
     .caption = "Small Sized Cichlids (A-M)", .icon = Icon::Application, .tabCount = 24,
     .species = 21, .firstTop = 960, .pitch = 1560, .cellWidth = 1335, .column4Rows = 3,
     .focus = {"Command1"}, .hasNz = true, .lowestBottom = 4335, .rightmost = 6255},
    {.form = &kFrmCichlidSmallNz,
     .caption = "Small Sized Cichlids (N-Z)", .icon = Icon::Application, .tabCount = 23,
     .species = 21, .firstTop = 960, .pitch = 1680, .cellWidth = 1455, .column4Rows = 3,
     .focus = {"Command1", 0}, .hasNz = false, .lowestBottom = 4335, .rightmost = 6735},
    {.form = &kFrmMediumCichlid,
     .caption = "Medium Sized Cichlids (A-M)", .icon = Icon::Application, .tabCount = 24,
     .species = 21, .firstTop = 840, .pitch = 1560, .cellWidth = 1335, .column4Rows = 3,
     .focus = {"cmdeartheat"}, .hasNz = true, .lowestBottom = 4215, .rightmost = 6255},
    {.form = &kFrmMediumCichlidNz,
     .caption = "Medium Sized Cichlids (N-Z)", .icon = Icon::None, .tabCount = 24, .species = 22,
     .firstTop = 960, .pitch = 1560, .cellWidth = 1335, .column4Rows = 4, .focus = {"Command1"},
     .hasNz = false, .lowestBottom = 4335, .rightmost = 6255},
    {.form = &kFrmCichlidLg,
     .caption = "Large Sized Cichlids (A-M)", .icon = Icon::Application, .tabCount = 24,
     .species = 21, .firstTop = 960, .pitch = 1560, .cellWidth = 1335, .column4Rows = 3,
     .focus = {"Command11", 0}, .hasNz = true, .lowestBottom = 4335, .rightmost = 6255},
    {.form = &kFrmCichlidLgNz,
     .caption = "", .icon = Icon::Application, .tabCount = 23, .species = 21, .firstTop = 960,
     .pitch = 1560, .cellWidth = 1335, .column4Rows = 3, .focus = {"Command16", 10},
     .hasNz = false, .lowestBottom = 4335, .rightmost = 6255},
};
// clang-format on

// Names the case in a failure rather than dumping its bytes.
void PrintTo(const ListExpectation &list, std::ostream *os) { *os << list.form->name; }

// Carries nothing but the parameter; each TEST_P reads its list through GetParam().
class EachList : public ::testing::TestWithParam<ListExpectation> {};

// The form's name becomes the last part of the test name. GoogleTest accepts only letters, digits
// and underscores there and wants each name once, so form names have to keep to that.
INSTANTIATE_TEST_SUITE_P(SpeciesLists, EachList, ::testing::ValuesIn(kLists),
                         [](const auto &info) { return std::string(info.param.form->name); });

// ---- every browsing window -------------------------------------------------

TEST(BrowseForms, FormNamesAreUniqueAndEveryFormIsListed)
{
    // insert reports false in .second when the name is already there, which is how a repeated form
    // name shows up.
    std::set<std::string_view> names;
    for (const FormDef *form : kBrowseForms)
        EXPECT_TRUE(names.insert(form->name).second) << form->name;
    for (std::string_view name : {"frmcichlids", "frmcichsizesa", "frmcatfish"})
        EXPECT_NE(findForm(name), nullptr) << name;
    // Comparing addresses shows that the name leads to the very object the expectations use, not
    // to another form with the same name.
    for (const ListExpectation &list : kLists)
        EXPECT_EQ(findForm(list.form->name), list.form) << list.form->name;
}

TEST(BrowseForms, NameAndIndexTogetherAreUniqueOnEachForm)
{
    for (const FormDef *form : kBrowseForms) {
        // Name and index form the key together, since members of a control array share their name.
        // Two plain controls with one name still collide, because both carry kNoIndex.
        std::set<std::pair<std::string_view, int>> ids;
        for (const ControlDef &c : form->controls)
            EXPECT_TRUE(ids.insert({c.name, c.index}).second) << form->name << ": " << describe(c);
    }
    // Indices repeat across arrays of one form; the name tells them apart.
    EXPECT_NE(kFrmCichlidSmallNz.find({"Command8", 1}), kFrmCichlidSmallNz.find({"Command13", 1}));
    // Both members have index 0, so only the array name separates them. If neither were found,
    // both pointers would be null and the check would fail.
    EXPECT_NE(kFrmCichlidLg.find({"Command11", 0}), kFrmCichlidLg.find({"Command21", 0}));
    // And a plain control is not the same as an array member of its name.
    EXPECT_EQ(kFrmCichlidSmallNz.find({"Command22"}), nullptr);
    // The same name succeeds with index 0 and fails without one, so a lookup must give the index
    // exactly as the table has it.
    EXPECT_NE(kFrmCichlidSmallNz.find({"Command22", 0}), nullptr);
}

TEST(BrowseForms, TabIndicesRunFromZeroWithoutGap)
{
    // The numbers count labels as well as buttons. A list with an N-Z button has 1 header + 21
    // species + 2 navigation buttons = 24; the small N-Z list has one navigation button and so 23.
    const std::pair<const FormDef *, int> expected[] = {
        {&kFrmCichlids, 3},         {&kFrmCichSizesA, 4},      {&kFrmCatfish, 4},
        {&kFrmCichlidSmall, 24},    {&kFrmCichlidSmallNz, 23}, {&kFrmMediumCichlid, 24},
        {&kFrmMediumCichlidNz, 24}, {&kFrmCichlidLg, 24},      {&kFrmCichlidLgNz, 23},
    };
    for (const auto &[form, count] : expected) {
        // Sorting the indices and comparing them with 0 to count - 1 catches a gap, a duplicate
        // and a wrong number of controls in one check. Tabs 0, 1, 1 against 0, 1, 2 fail, for
        // example.
        std::vector<int> tabs;
        for (const ControlDef &c : form->controls)
            tabs.push_back(c.tab);
        std::ranges::sort(tabs);
        std::vector<int> want(static_cast<std::size_t>(count));
        std::iota(want.begin(), want.end(), 0);
        EXPECT_EQ(tabs, want) << form->name;
    }
}

TEST(BrowseForms, NoTwoControlsOverlap)
{
    for (const FormDef *form : kBrowseForms) {
        for (std::size_t i = 0; i < form->controls.size(); ++i) {
            // Starting at i + 1 visits each pair once and never compares a control with itself.
            for (std::size_t j = i + 1; j < form->controls.size(); ++j) {
                const Rect a = form->controls[i].rect;
                const Rect b = form->controls[j].rect;
                // Two rectangles are apart if one ends before the other begins on either axis.
                // right() and bottom() are left + width and top + height, so controls whose edges
                // merely touch pass because of the <=.
                const bool apart = a.right() <= b.left || b.right() <= a.left ||
                                   a.bottom() <= b.top || b.bottom() <= a.top;
                EXPECT_TRUE(apart) << form->name << ": " << describe(form->controls[i]) << " and "
                                   << describe(form->controls[j]);
            }
        }
    }
}

TEST(BrowseForms, SelectorsTabThroughTheirButtonsInReadingOrder)
{
    // The captions stand in tab order from 0. Every control of the form is collected, so a label
    // or an extra button on a selector would fail the comparison too.
    const std::pair<const FormDef *, std::vector<std::string_view>> expected[] = {
        {&kFrmCichlids, {"South American", "African", "Previous Menu"}},
        {&kFrmCichSizesA, {"Small", "Medium", "Large", "Previous Menu"}},
        {&kFrmCatfish, {"Corydoras", "Synodontis", "Miscellaneous", "Previous Menu"}},
    };
    for (const auto &[form, captions] : expected) {
        std::vector<const ControlDef *> byTab;
        for (const ControlDef &c : form->controls)
            byTab.push_back(&c);
        // Sorts pointers by the tab member they lead to, which leaves the constant table itself in
        // place.
        std::ranges::sort(byTab, {}, &ControlDef::tab);
        std::vector<std::string_view> got;
        for (const ControlDef *c : byTab)
            got.push_back(c->caption);
        EXPECT_EQ(got, captions) << form->name;
    }
}

// "Small" keeps the default font while the other two carry their own, and
// "Large" is the wider: an evened-out row would be wrong.
TEST(BrowseForms, SizeButtonsDifferInFontAndWidth)
{
    // nullopt means that the button names no font of its own, which is a different thing from
    // naming one that happens to equal the default.
    const std::tuple<std::string_view, std::optional<FontSpec>, Twips> expected[] = {
        {"Small", std::nullopt, 1095},
        {"Medium", kSans975, 1095},
        {"Large", kSans12, 1215},
    };
    for (const auto &[caption, font, width] : expected) {
        const ControlDef *button = findByCaption(kFrmCichSizesA, caption);
        // ASSERT leaves the whole test at once, as the next lines dereference the button; captions
        // after a missing one are not looked at.
        ASSERT_NE(button, nullptr) << caption;
        EXPECT_EQ(button->font, font) << caption;
        EXPECT_EQ(button->rect.width, width) << caption;
    }
}

// ---- the species lists -----------------------------------------------------

TEST_P(EachList, CarriesItsCaptionIconAndColour)
{
    const ListExpectation &list = GetParam();
    // An empty caption is an expected value like the others: the large N-Z list has one.
    EXPECT_EQ(list.form->caption, list.caption);
    EXPECT_EQ(list.form->icon, list.icon);
    EXPECT_EQ(list.form->back, kCyan);
    EXPECT_TRUE(list.form->menu.empty());
}

TEST_P(EachList, HasOneHeaderLabelAsTheOthers)
{
    const FormDef &form = *GetParam().form;
    // The header is found by elimination, as the one control that isn't a push button. A picture
    // on a list would therefore be reported here as a second label, or fail the kind check below.
    const ControlDef *header = nullptr;
    for (const ControlDef &c : form.controls) {
        if (c.kind != Kind::CommandButton) {
            EXPECT_EQ(header, nullptr) << "second label " << describe(c);
            header = &c;
        }
    }
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->kind, Kind::Label);
    EXPECT_EQ(header->id(), (ControlId{"Label1"}));
    EXPECT_EQ(header->caption,
              "Click on the common name of the fish species you would like information on.");
    EXPECT_EQ(header->back, kCyan);
    // No text colour of its own, although the background is set explicitly.
    EXPECT_EQ(header->fore, std::nullopt);
    EXPECT_EQ(header->font, kSans975);
    EXPECT_EQ(header->align, Align::Centre);
    // The label takes tab 0, so the buttons begin at 1, which the focus test builds on.
    EXPECT_EQ(header->tab, 0);
}

TEST_P(EachList, HasItsNavigationButtonsInTheDefaultFont)
{
    const ListExpectation &list = GetParam();
    const ControlDef *previous = findByCaption(*list.form, "Previous Menu");
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(previous->font, std::nullopt);
    EXPECT_EQ(previous->back, std::nullopt);
    // Null is the right answer on the lists without a second window, so presence is compared with
    // hasNz and the details are looked at only if the button exists.
    const ControlDef *nz = findByCaption(*list.form, "N-Z");
    EXPECT_EQ(nz != nullptr, list.hasNz);
    if (nz) {
        EXPECT_EQ(nz->font, std::nullopt);
        EXPECT_EQ(nz->back, std::nullopt);
    }
}

// Turns each button's position back into a column and row, then compares the set of occupied cells
// with the expected set. A hole, a button outside the grid and two buttons in one cell all fail.
TEST_P(EachList, SpeciesButtonsFillTheGridAndNothingElse)
{
    const ListExpectation &list = GetParam();
    std::set<std::pair<int, int>> cells;  // (column, row)
    for (const ControlDef &c : list.form->controls) {
        if (!isSpeciesButton(c))
            continue;
        SCOPED_TRACE(describe(c));
        EXPECT_EQ(c.rect.width, list.cellWidth);
        EXPECT_EQ(c.rect.height, 375);
        // The remainders are checked because the divisions below round: a button a few twips off
        // its place would otherwise still land in the right cell.
        EXPECT_EQ((c.rect.left - 240) % list.pitch, 0);
        EXPECT_EQ((c.rect.top - list.firstTop) % 600, 0);
        // With a pitch of 1560 and a first top of 960, a button at left 3360, top 2160 gives 3120
        // / 1560 + 1 = column 3 and 1200 / 600 + 1 = row 3.
        const int column = (c.rect.left - 240) / list.pitch + 1;
        const int row = (c.rect.top - list.firstTop) / 600 + 1;
        EXPECT_TRUE(cells.insert({column, row}).second);
    }
    std::set<std::pair<int, int>> want;
    for (int column = 1; column <= 4; ++column) {
        // Columns 1 to 3 are full with six rows; only the last one varies between lists.
        for (int row = 1; row <= (column < 4 ? 6 : list.column4Rows); ++row)
            want.insert({column, row});
    }
    EXPECT_EQ(cells, want);
    EXPECT_EQ(speciesButtons(*list.form), list.species);
}

TEST_P(EachList, SpeciesButtonsAreBlankButForEartheater)
{
    // Applies to all six lists, though cmdeartheat is expected on the medium A-M list, where the
    // focus test looks for it at tab 1.
    for (const ControlDef &c : GetParam().form->controls) {
        if (!isSpeciesButton(c))
            continue;
        EXPECT_EQ(c.font, std::nullopt) << describe(c);
        EXPECT_EQ(c.back, std::nullopt) << describe(c);
        if (c.name == "cmdeartheat")
            EXPECT_EQ(c.caption, "Eartheater");
        else
            EXPECT_EQ(c.caption, "") << describe(c);
    }
}

TEST_P(EachList, SpeciesButtonsLieWhollyInsideTheClientArea)
{
    const ListExpectation &list = GetParam();
    // These collect the furthest edges of the species buttons. Navigation buttons are left out, so
    // the totals describe the grid alone.
    Twips bottom = 0;
    Twips right = 0;
    for (const ControlDef &c : list.form->controls) {
        if (!isSpeciesButton(c))
            continue;
        EXPECT_GE(c.rect.left, 0) << describe(c);
        EXPECT_GE(c.rect.top, 0) << describe(c);
        // right() is the first twip past the button, so a button may end exactly at the form's
        // width.
        EXPECT_LE(c.rect.right(), list.form->rect.width) << describe(c);
        EXPECT_LE(c.rect.bottom(), list.form->rect.height) << describe(c);
        bottom = std::max(bottom, c.rect.bottom());
        right = std::max(right, c.rect.right());
    }
    // Staying inside the form isn't enough; the grid must also reach exactly as far as the list
    // expects.
    EXPECT_EQ(bottom, list.lowestBottom);
    EXPECT_EQ(right, list.rightmost);
}

TEST_P(EachList, FocusStartsOnTheButtonWithTabOne)
{
    const ListExpectation &list = GetParam();
    // Searches by the tab member and not by position, since the order of the table need not be the
    // tab order.
    const auto first = std::ranges::find(list.form->controls, 1, &ControlDef::tab);
    // Guards the dereferences below: end() points at no control.
    ASSERT_NE(first, list.form->controls.end());
    EXPECT_EQ(first->kind, Kind::CommandButton);
    EXPECT_EQ(first->id(), list.focus) << describe(*first);
}

TEST(SpeciesLists, TotalOf127SpeciesButtons)
{
    // The same total as the static_assert, but taken over kLists. A list present in kListForms and
    // forgotten in kLists shows up here.
    std::size_t total = 0;
    for (const ListExpectation &list : kLists)
        total += speciesButtons(*list.form);
    EXPECT_EQ(total, 127u);
}

// A few cells per list by name, array index and tab index, with the two
// lists that break the common grid.
TEST(SpeciesLists, NamedCellsSitWhereTheirListsPutThem)
{
    // Height is not a field because every cell is 375 high; the comparison below fills it in.
    struct Cell {
        const FormDef *form;
        ControlId id;
        int tab;
        Twips left;
        Twips top;
        Twips width;
    };
    // clang-format off
    const Cell cells[] = {
        {.form = &kFrmCichlidSmall, .id = {"Command1"},
         .tab = 1, .left = 240, .top = 960, .width = 1335},
        {.form = &kFrmCichlidSmall, .id = {"Command18"},
         .tab = 18, .left = 3360, .top = 3960, .width = 1335},
        {.form = &kFrmCichlidSmall, .id = {"Command21"},
         .tab = 21, .left = 4920, .top = 2160, .width = 1335},
        {.form = &kFrmCichlidSmallNz, .id = {"Command1", 0},
         .tab = 1, .left = 240, .top = 960, .width = 1455},
        {.form = &kFrmCichlidSmallNz, .id = {"Command13", 1},
         .tab = 9, .left = 3600, .top = 960, .width = 1455},
        {.form = &kFrmCichlidSmallNz, .id = {"Command8", 1},
         .tab = 8, .left = 1920, .top = 1560, .width = 1455},
        {.form = &kFrmCichlidSmallNz, .id = {"Command20", 13},
         .tab = 21, .left = 5280, .top = 1560, .width = 1455},
        {.form = &kFrmCichlidSmallNz, .id = {"Command9", 5},
         .tab = 13, .left = 1920, .top = 2160, .width = 1455},
        {.form = &kFrmCichlidSmallNz, .id = {"Command12", 2},
         .tab = 10, .left = 1920, .top = 3960, .width = 1455},
        {.form = &kFrmMediumCichlid, .id = {"Command2"},
         .tab = 4, .left = 240, .top = 840, .width = 1335},
        {.form = &kFrmMediumCichlid, .id = {"cmdeartheat"},
         .tab = 1, .left = 240, .top = 1440, .width = 1335},
        {.form = &kFrmMediumCichlid, .id = {"Command21"},
         .tab = 23, .left = 4920, .top = 2040, .width = 1335},
        {.form = &kFrmMediumCichlid, .id = {"Command18"},
         .tab = 20, .left = 3360, .top = 3840, .width = 1335},
        {.form = &kFrmMediumCichlidNz, .id = {"Command22"},
         .tab = 22, .left = 4920, .top = 2760, .width = 1335},
        {.form = &kFrmMediumCichlidNz, .id = {"Command6"},
         .tab = 6, .left = 240, .top = 3960, .width = 1335},
        {.form = &kFrmCichlidLg, .id = {"Command11", 0},
         .tab = 1, .left = 1800, .top = 3360, .width = 1335},
        {.form = &kFrmCichlidLg, .id = {"Command21", 0},
         .tab = 19, .left = 4920, .top = 2160, .width = 1335},
        {.form = &kFrmCichlidLg, .id = {"Command12", 17},
         .tab = 18, .left = 1800, .top = 3960, .width = 1335},
        {.form = &kFrmCichlidLg, .id = {"Command1", 10},
         .tab = 11, .left = 240, .top = 960, .width = 1335},
        {.form = &kFrmCichlidLgNz, .id = {"Command1", 15},
         .tab = 16, .left = 240, .top = 960, .width = 1335},
        {.form = &kFrmCichlidLgNz, .id = {"Command1", 16},
         .tab = 17, .left = 4920, .top = 1560, .width = 1335},
        {.form = &kFrmCichlidLgNz, .id = {"Command16", 10},
         .tab = 1, .left = 3360, .top = 2760, .width = 1335},
        {.form = &kFrmCichlidLgNz, .id = {"Command21", 20},
         .tab = 21, .left = 4920, .top = 2160, .width = 1335},
    };
    // clang-format on
    for (const Cell &cell : cells) {
        // The lookup needs name and index together, as {"Command1", 15} and {"Command1", 16} on
        // the large N-Z list are different buttons in different columns.
        const ControlDef *c = cell.form->find(cell.id);
        // There is no control to describe when this fails, so the message prints the id that was
        // asked for.
        ASSERT_NE(c, nullptr) << cell.form->name << ": " << cell.id.name << " " << cell.id.index;
        SCOPED_TRACE(std::string(cell.form->name) + ": " + describe(*c));
        EXPECT_EQ(c->kind, Kind::CommandButton);
        EXPECT_EQ(c->tab, cell.tab);
        // Comparing whole rectangles shows all four numbers in one failure.
        EXPECT_EQ(c->rect,
                  (Rect{.left = cell.left, .top = cell.top, .width = cell.width, .height = 375}));
    }
}

// Two lists number their cells down each column in turn: the name is the tab
// index, and the tab index gives the place.
TEST(SpeciesLists, ColumnByColumnListsAreNumberedDownTheGrid)
{
    for (const FormDef *form : {&kFrmCichlidSmall, &kFrmMediumCichlidNz}) {
        for (const ControlDef &c : form->controls) {
            if (!isSpeciesButton(c))
                continue;
            SCOPED_TRACE(std::string(form->name) + ": " + describe(c));
            EXPECT_EQ(c.name, "Command" + std::to_string(c.tab));
            EXPECT_EQ(c.index, kNoIndex);
            // The integer division has to come before the multiplication, as it picks the column.
            // Tab 18 gives 17 / 6 = 2 and so left 240 + 3120 = 3360; 17 % 6 = 5 then gives top 960
            // + 3000 = 3960.
            EXPECT_EQ(c.rect.left, 240 + (c.tab - 1) / 6 * 1560);
            EXPECT_EQ(c.rect.top, 960 + (c.tab - 1) % 6 * 600);
        }
    }
}

// Tab on the large A-M list starts in row 5 of column 2, climbs column 2,
// then columns 1 and 3 from the bottom, drops back to the foot of column 2,
// climbs column 4 and ends on the two navigation buttons.
TEST(SpeciesLists, LargeListTabOrderWalksTheGrid)
{
    // clang-format off
    const std::pair<int, int> walk[] = {  // (column, row) for tab 1, 2, ...
        {2, 5}, {2, 4}, {2, 3}, {2, 2}, {2, 1},
        {1, 6}, {1, 5}, {1, 4}, {1, 3}, {1, 2}, {1, 1},
        {3, 6}, {3, 5}, {3, 4}, {3, 3}, {3, 2}, {3, 1},
        {2, 6},
        {4, 3}, {4, 2}, {4, 1},
    };
    // clang-format on
    std::vector<const ControlDef *> byTab(kFrmCichlidLg.controls.size());
    // Puts each control in the slot of its tab index, which relies on the indices being 0 to 23,
    // each once, as the tab index test checks. An index outside that range makes at() throw, and
    // GoogleTest reports it as a failure.
    for (const ControlDef &c : kFrmCichlidLg.controls)
        byTab.at(std::size_t(c.tab)) = &c;
    for (std::size_t i = 0; i < std::size(walk); ++i) {
        // Slot 0 holds the header label, so step i of the walk belongs to tab i + 1.
        const ControlDef &c = *byTab[i + 1];
        const auto [column, row] = walk[i];
        // The first step, column 2 and row 5, gives left 240 + 1560 = 1800 and top 960 + 4 * 600 =
        // 3360.
        EXPECT_EQ(c.rect.left, 240 + (column - 1) * 1560) << "tab " << i + 1;
        EXPECT_EQ(c.rect.top, 960 + (row - 1) * 600) << "tab " << i + 1;
    }
    // The walk covers tabs 1 to 21, which leaves 22 and 23 for navigation.
    EXPECT_EQ(byTab[22]->caption, "N-Z");
    EXPECT_EQ(byTab[23]->caption, "Previous Menu");
}

// ---- bindings --------------------------------------------------------------

TEST(BrowseBindings, EveryRowNamesAButtonOfABrowsingWindow)
{
    // Form and control are enough as a key because every row here must be for a Click.
    std::set<std::pair<std::string_view, std::string_view>> seen;
    for (const EventBinding &b : kBrowseBindings) {
        SCOPED_TRACE(std::string(b.form) + "." + std::string(b.control));
        EXPECT_EQ(b.event, Event::Click);
        EXPECT_TRUE(seen.insert({b.form, b.control}).second) << "second row";
        const FormDef *form = findForm(b.form);
        // The checks below read the form's controls, so a row for an unknown form ends the test.
        ASSERT_NE(form, nullptr);
        // An array's rows go by its name, whatever the members' indices.
        const bool present = std::ranges::any_of(form->controls, [&](const ControlDef &c) {
            return c.name == b.control && c.kind == Kind::CommandButton;
        });
        EXPECT_TRUE(present);
        // Only ShowModal takes a target, and the target must be a browsing window or the one
        // exception. For other actions the target has to stay empty.
        if (b.action == Action::ShowModal) {
            // The one page reached from here lives with the species pages.
            EXPECT_TRUE(findForm(b.target) != nullptr || b.target == "frmeartheater") << b.target;
        } else {
            EXPECT_EQ(b.target, "");
        }
        // Ending the program is not something a browsing window may do.
        EXPECT_NE(b.action, Action::EndProgram);
    }
}

TEST(BrowseBindings, EachButtonDoesWhatItsCaptionSays)
{
    // One expected reaction per captioned button. Buttons are named by caption, so the table stays
    // readable whatever the controls are called.
    struct Reaction {
        const FormDef *form;
        std::string_view caption;
        std::optional<Action> action;  // none: the button is inert
        std::string_view target;
    };
    // Of these 21 buttons four are inert, "African" and the three catfish kinds, which leaves 17
    // that need a row.
    const Reaction reactions[] = {
        {&kFrmCichlids, "South American", Action::ShowModal, "frmcichsizesa"},
        {&kFrmCichlids, "African", std::nullopt, ""},
        {&kFrmCichlids, "Previous Menu", Action::UnloadForm, ""},
        {&kFrmCichSizesA, "Small", Action::ShowModal, "frmcichlidsmall"},
        {&kFrmCichSizesA, "Medium", Action::ShowModal, "frmmediumcichlid"},
        {&kFrmCichSizesA, "Large", Action::ShowModal, "frmcichlidlg"},
        {&kFrmCichSizesA, "Previous Menu", Action::UnloadForm, ""},
        {&kFrmCatfish, "Corydoras", std::nullopt, ""},
        {&kFrmCatfish, "Synodontis", std::nullopt, ""},
        {&kFrmCatfish, "Miscellaneous", std::nullopt, ""},
        {&kFrmCatfish, "Previous Menu", Action::UnloadForm, ""},
        {&kFrmCichlidSmall, "N-Z", Action::ShowModal, "frmcichlidsmallnz"},
        {&kFrmCichlidSmall, "Previous Menu", Action::UnloadForm, ""},
        {&kFrmCichlidSmallNz, "Previous Menu", Action::UnloadForm, ""},
        {&kFrmMediumCichlid, "N-Z", Action::ShowModal, "frmmediumcichlidnz"},
        {&kFrmMediumCichlid, "Previous Menu", Action::UnloadForm, ""},
        {&kFrmMediumCichlid, "Eartheater", Action::ShowModal, "frmeartheater"},
        {&kFrmMediumCichlidNz, "Previous Menu", Action::UnloadForm, ""},
        {&kFrmCichlidLg, "N-Z", Action::ShowModal, "frmcichlidlgnz"},
        {&kFrmCichlidLg, "Previous Menu", Action::UnloadForm, ""},
        {&kFrmCichlidLgNz, "Previous Menu", Action::UnloadForm, ""},
    };
    std::size_t rows = 0;
    for (const Reaction &r : reactions) {
        SCOPED_TRACE(std::string(r.form->name) + " \"" + std::string(r.caption) + '"');
        const ControlDef *button = findByCaption(*r.form, r.caption);
        ASSERT_NE(button, nullptr);
        // Caption leads to button, and the button's name leads to the row. The index plays no
        // part, since rows name a whole array.
        const EventBinding *b =
            findBinding(kBrowseBindings, r.form->name, button->name, Event::Click);
        // Checks both directions: a button meant to act must have a row, and an inert one must
        // have none. After it b is null only for an inert button, which has nothing more to
        // compare.
        ASSERT_EQ(b != nullptr, r.action.has_value());
        if (!b)
            continue;
        // Counts the rows found, so that the final comparison with the size of the table exposes a
        // row for a button not listed here.
        ++rows;
        EXPECT_EQ(b->action, *r.action);
        EXPECT_EQ(b->target, r.target);
    }
    // No row beyond those above.
    EXPECT_EQ(rows, kBrowseBindings.size());
}

TEST_P(EachList, BlankSpeciesButtonsAreInert)
{
    const FormDef &form = *GetParam().form;
    for (const ControlDef &c : form.controls) {
        if (!isSpeciesButton(c) || c.name == "cmdeartheat")
            continue;
        // As rows go by array name, a blank button that shared its array with a navigation button
        // would find that button's row and fail. Species buttons and acting buttons must therefore
        // not share an array.
        EXPECT_EQ(findBinding(kBrowseBindings, form.name, c.name, Event::Click), nullptr)
            << describe(c);
    }
}

TEST(BrowseBindings, AnArrayMemberIsFoundByItsArrayName)
{
    const ControlDef *previous = findByCaption(kFrmCichlidSmallNz, "Previous Menu");
    ASSERT_NE(previous, nullptr);
    // The button is member 0 of an array, yet the lookup below passes only its name and still has
    // to find the row.
    EXPECT_EQ(previous->id(), (ControlId{"Command22", 0}));
    const EventBinding *b =
        findBinding(kBrowseBindings, "frmcichlidsmallnz", previous->name, Event::Click);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->action, Action::UnloadForm);
    // Command22 on the small A-M list is a different button on a different form.
    const EventBinding *nz =
        findBinding(kBrowseBindings, "frmcichlidsmall", "Command22", Event::Click);
    ASSERT_NE(nz, nullptr);
    // The form is part of the key, so the same control name unloads one window and opens another
    // from a second.
    EXPECT_EQ(nz->target, "frmcichlidsmallnz");
}

}  // namespace
}  // namespace veltrano
