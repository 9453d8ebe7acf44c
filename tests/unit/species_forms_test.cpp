// The four species pages against the catalogue: every control's place, tab,
// colour and font, the title runs, the facts paragraphs, and the layout rules
// all four pages share.
#include "forms/species/species_forms.h"
#include "tests/model_printers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace veltrano {
namespace {

using F = SpeciesField;

// One run of spaces and the name that follows it. The name is a view into the text given to
// titleRuns, so that text must outlive the result.
struct TitleRunCase {
    int spaces = 0;
    std::string_view name;
    friend bool operator==(const TitleRunCase &, const TitleRunCase &) = default;
};

// What differs from page to page, written out here rather than read from the page record, so that
// a slip in the record shows. The defaults are title settings that more than one page shares; a
// page that departs from them says so in its entry.
struct PageCase {
    std::string_view label;  // test name
    const FormDef *form = nullptr;
    const SpeciesPage *page = nullptr;
    std::string_view name;
    std::string_view caption;
    Rect client;
    Color sexualDifferences;
    double titlePoints = 13.5;
    Align titleAlign = Align::Left;
    // The wording is not uniform: "WATER TEMP: " on two pages, "WATER TEMP.: " on Kribensis, and
    // "WATER TEMP. " with no colon on Oscar.
    std::string_view waterTempPrefix;
};

void PrintTo(const PageCase &c, std::ostream *os) { *os << c.label; }

const std::vector<PageCase> &pageCases()
{
    // A function-local static is built on the first call, so the list is complete even when the
    // suite is instantiated during static initialisation. Keep the entries in the order of
    // kSpeciesForms, since the catalogue test compares the two by position.
    static const std::vector<PageCase> cases{
        {.label = "Angelfish",
         .form = &kFrmAngelfish,
         .page = &kAngelfishPage,
         .name = "frmangelfish",
         .caption = "Angelfish (Pterophyllum scalare)",
         .client = {60, 330, 9510, 6720},
         .sexualDifferences = kTeal,
         .waterTempPrefix = "WATER TEMP: "},
        {.label = "Eartheater",
         .form = &kFrmEartheater,
         .page = &kEartheaterPage,
         .name = "frmeartheater",
         .caption = "Eartheater (Geophagus jurupari)",
         .client = {45, 330, 9540, 6765},
         .sexualDifferences = kCyan,
         .titleAlign = Align::Centre,
         .waterTempPrefix = "WATER TEMP: "},
        {.label = "Kribensis",
         .form = &kFrmKribensis,
         .page = &kKribensisPage,
         .name = "frmkribensis",
         .caption = "Kribensis (Pelvicachromis pulcher)",
         .client = {60, 375, 9465, 6705},
         .sexualDifferences = kTeal,
         .waterTempPrefix = "WATER TEMP.: "},
        {.label = "Oscar",
         .form = &kFrmOscar,
         .page = &kOscarPage,
         .name = "frmoscar",
         .caption = "Oscar (Astronotus ocellatus)",
         .client = {75, 300, 9495, 6780},
         .sexualDifferences = kCyan,
         .titlePoints = 15,
         .titleAlign = Align::Centre,
         .waterTempPrefix = "WATER TEMP. "},
    };
    return cases;
}

struct RoleStyle {
    Color back;
    FontSpec font;
    std::string_view prefix;
};

// Gives the background, font and caption prefix that a label must have for its role. Most of it is
// common to the four pages; the title's size, the colour of the sexual differences and the water
// temperature prefix come from the page case.
RoleStyle expectedStyle(SpeciesField role, const PageCase &c)
{
    const FontSpec courier{.face = "Courier New", .points = 9.75, .bold = true, .italic = true};
    // There is no default branch, so a compiler that warns about unhandled enumerators will point
    // here when a role is added. The empty style after the switch is reached only by a value with
    // no case.
    switch (role) {
    case F::Title:
        return {kCyan, {.face = "MS Sans Serif", .points = c.titlePoints}, ""};
    case F::Size:
        return {kYellow, courier, "SIZE: "};
    case F::Foods:
        return {kLime, courier, "FOODS: "};
    case F::Temperament:
        return {kRed, courier, "TEMPERAMENT: "};
    case F::SexualDifferences:
        return {c.sexualDifferences, courier, "SEXUAL DIFFERENCES: "};
    case F::Ph:
        return {kMagenta, courier, "pH: "};
    case F::WaterTemp:
        return {kOlive, courier, c.waterTempPrefix};
    case F::Habitat:
        return {kWhite, courier, "HABITAT: "};
    case F::OtherCommonNames:
        return {kLightYellow, courier, "OTHER COMMON NAMES: "};
    case F::OtherScientificNames:
        return {kGreen, courier, "OTHER SCIENTIFIC NAMES: "};
    case F::InterestingFacts:
        return {kLightGreen, {.face = "MS Sans Serif", .points = 12}, "INTERESTING FACTS: "};
    }
    return {};
}

// Returns the first label with the role, or null when the page has none. The result points into
// the page's own labels.
const SpeciesLabel *labelWithRole(const SpeciesPage &page, SpeciesField role)
{
    for (const SpeciesLabel &l : page.labels)
        if (l.role == role)
            return &l;
    return nullptr;
}

// A missing role gives an empty caption rather than a null to follow, so the title test fails on
// its count of runs instead of reading through a null pointer.
std::string_view captionOf(const PageCase &c, SpeciesField role)
{
    const SpeciesLabel *l = labelWithRole(*c.page, role);
    return l ? l->caption : std::string_view{};
}

// Leading spaces, then a name; a single space belongs to the name, a run of
// two or more separates names. A trailing space shows as a run with no name.
std::vector<TitleRunCase> titleRuns(std::string_view s)
{
    std::vector<TitleRunCase> runs;
    std::size_t i = 0;
    // Traced on "Ab cd   Ef ": the first pass yields 0 spaces and "Ab cd", the second 3 spaces and
    // "Ef", the third 1 space and an empty name. Each pass consumes at least one character, a
    // space or the start of a name, so the loop ends. An empty text gives no runs.
    while (i < s.size()) {
        const std::size_t runStart = i;
        while (i < s.size() && s[i] == ' ')
            ++i;
        const std::size_t nameStart = i;
        // A space ends the name only if another space or the end of the text follows. The test for
        // the end comes first, which keeps s[i + 1] in range.
        while (i < s.size() && !(s[i] == ' ' && (i + 1 == s.size() || s[i + 1] == ' ')))
            ++i;
        runs.push_back({int(nameStart - runStart), s.substr(nameStart, i - nameStart)});
    }
    return runs;
}

class SpeciesPageTest : public ::testing::TestWithParam<PageCase> {};

TEST_P(SpeciesPageTest, FormIsABlueWindowWithoutMenu)
{
    const PageCase &c = GetParam();
    const FormDef &f = *c.form;
    EXPECT_EQ(f.name, c.name);
    EXPECT_EQ(f.caption, c.caption);
    EXPECT_EQ(f.rect, c.client);
    EXPECT_EQ(f.back, kBlue);
    EXPECT_EQ(f.icon, Icon::Application);
    EXPECT_TRUE(f.menu.empty());
    // The page's name must equal the form's, because the event bindings are looked up by that
    // name.
    EXPECT_EQ(c.page->name, c.name);
}

// The form follows from its record: "Previous Menu" first, then each label
// as the record stores it, in the colour and font of its role.
TEST_P(SpeciesPageTest, FormIsBuiltFromItsRecordInTheStyleOfEachRole)
{
    const PageCase &c = GetParam();
    const auto &controls = c.form->controls;
    // This has to stop the test on a mismatch, as the loop below indexes the labels by the
    // controls' positions. The extra one is the button.
    ASSERT_EQ(controls.size(), c.page->labels.size() + 1);
    const ControlDef &button = controls.front();
    EXPECT_EQ(button.kind, Kind::CommandButton);
    EXPECT_EQ(button.name, "Command1");
    EXPECT_EQ(button.caption, "Previous Menu");
    EXPECT_EQ(button.rect, c.page->buttonRect);
    EXPECT_EQ(button.tab, c.page->buttonTab);
    // The button must leave colour and font unset, not merely set them to something that looks
    // like the default.
    EXPECT_FALSE(button.back.has_value());
    EXPECT_FALSE(button.font.has_value());
    for (std::size_t i = 1; i < controls.size(); ++i) {
        const ControlDef &got = controls[i];
        // The button takes position 0, so control 1 comes from label 0 and so on.
        const SpeciesLabel &record = c.page->labels[i - 1];
        SCOPED_TRACE(std::string(record.name));
        EXPECT_EQ(got.kind, Kind::Label);
        EXPECT_EQ(got.name, record.name);
        EXPECT_EQ(got.index, kNoIndex);
        EXPECT_EQ(got.tab, record.tab);
        EXPECT_EQ(got.rect, record.rect);
        EXPECT_EQ(got.caption, record.caption);
        EXPECT_FALSE(got.fore.has_value());
        const RoleStyle style = expectedStyle(record.role, c);
        // The control's colour and font are optional here, and an unset optional never equals a
        // value, so these checks also prove that both are set.
        EXPECT_EQ(got.back, style.back);
        EXPECT_EQ(got.font, style.font);
        // Only a title can be centred; the other roles are left-aligned on all four pages.
        EXPECT_EQ(got.align, record.role == F::Title ? c.titleAlign : Align::Left);
    }
}

TEST_P(SpeciesPageTest, FieldCaptionsBeginWithTheirPrefix)
{
    const PageCase &c = GetParam();
    for (const SpeciesLabel &l : c.page->labels) {
        // The title has no prefix; its shape has a test of its own.
        if (l.role == F::Title)
            continue;
        const std::string_view prefix = expectedStyle(l.role, c).prefix;
        SCOPED_TRACE(std::string(l.name));
        // Taking a prefix longer than the caption just yields the whole caption, so a short
        // caption fails the comparison instead of throwing.
        EXPECT_EQ(l.caption.substr(0, prefix.size()), prefix);
        EXPECT_GT(l.caption.size(), prefix.size()) << "a prefix with no value";
    }
}

// Genus, species and common name go on lines of their own by runs of spaces
// alone: every name after the first follows a run of two or more, and the
// caption ends with a name.
TEST_P(SpeciesPageTest, TitleIsNamesPartedByRunsOfSpaces)
{
    const std::string_view title = captionOf(GetParam(), F::Title);
    const std::vector<TitleRunCase> runs = titleRuns(title);
    // Must stop the test here: an empty title has no runs, and calling back() on it further down
    // would be undefined.
    ASSERT_GE(runs.size(), 2u) << title;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_FALSE(runs[i].name.empty()) << "run " << i;
        // The first run may have any number of leading spaces, none included, because nothing
        // stands before it to be parted from.
        if (i > 0) {
            EXPECT_GE(runs[i].spaces, 2) << "before " << runs[i].name;
        }
    }
    EXPECT_NE(title.back(), ' ');
}

TEST_P(SpeciesPageTest, FactsParagraphIsSentencesPartedByTwoSpaces)
{
    const PageCase &c = GetParam();
    const std::string_view facts = captionOf(c, F::InterestingFacts);
    // Drops the 19 characters of the prefix. The caption must be at least that long, or substr
    // throws.
    const std::string_view body = facts.substr(std::string_view("INTERESTING FACTS: ").size());
    // Reading front() or back() of an empty view is undefined, so the test stops here if nothing
    // follows the prefix.
    ASSERT_FALSE(body.empty());
    EXPECT_NE(body.front(), ' ');
    EXPECT_TRUE(body.back() == '.' || body.back() == '!') << body;

    // Sentences are parted by two spaces, and two spaces part nothing else.
    int sentences = 1;
    // Reading one character before a gap and one after it stays in range because the body neither
    // begins nor ends with a space, as checked above. The search resumes past both spaces, so a
    // gap is counted once.
    for (std::size_t i = body.find("  "); i != std::string_view::npos; i = body.find("  ", i + 2)) {
        EXPECT_TRUE(body[i - 1] == '.' || body[i - 1] == '!') << "at " << i;
        EXPECT_NE(body[i + 2], ' ') << "three spaces at " << i;
        ++sentences;
    }
    EXPECT_GE(sentences, 2) << body;
    // The converse of the loop above: a full stop or exclamation mark followed by a single space
    // is an error. This holds for abbreviations too, so "approx. 5" inside a sentence would fail,
    // while "1.5" passes because no space follows the point.
    for (std::size_t i = 0; i + 2 < body.size(); ++i) {
        if ((body[i] == '.' || body[i] == '!') && body[i + 1] == ' ') {
            EXPECT_EQ(body[i + 2], ' ') << "one space after a sentence at " << i;
        }
    }
}

TEST_P(SpeciesPageTest, TabIndicesAreZeroToElevenEachOnce)
{
    // A multiset keeps repeats, so a tab index used twice shows up as a difference, where a plain
    // set would hide it. The names go into a set for the opposite reason: a repeated name makes it
    // smaller than 12.
    std::multiset<int> tabs;
    std::set<std::string_view> names;
    for (const ControlDef &ctl : GetParam().form->controls) {
        tabs.insert(ctl.tab);
        names.insert(ctl.name);
    }
    std::multiset<int> want;
    // Twelve is the button and the eleven labels, one for each role.
    for (int t = 0; t < 12; ++t)
        want.insert(t);
    EXPECT_EQ(tabs, want);
    EXPECT_EQ(names.size(), 12u);
}

TEST_P(SpeciesPageTest, FirstThreeLabelsAreSizeFoodsTemperament)
{
    const SpeciesPage &p = *GetParam().page;
    const struct {
        std::string_view name;
        SpeciesField role;
        int tab;
    } fixed[] = {{"Label1", F::Size, 0}, {"Label2", F::Foods, 1}, {"Label3", F::Temperament, 2}};
    for (const auto &f : fixed) {
        // Looked up by name rather than by position, so the order of labels in the record does not
        // matter to this test.
        const auto it = std::find_if(p.labels.begin(), p.labels.end(),
                                     [&](const SpeciesLabel &l) { return l.name == f.name; });
        // Stops the test before the iterator is followed, as the end iterator must not be
        // dereferenced.
        ASSERT_NE(it, p.labels.end()) << f.name;
        EXPECT_EQ(it->role, f.role) << f.name;
        EXPECT_EQ(it->tab, f.tab) << f.name;
    }
}

TEST_P(SpeciesPageTest, ControlsLieApartInsideTheClientArea)
{
    const FormDef &f = *GetParam().form;
    for (std::size_t i = 0; i < f.controls.size(); ++i) {
        const Rect a = f.controls[i].rect;
        SCOPED_TRACE(std::string(f.controls[i].name));
        EXPECT_GE(a.left, 0);
        EXPECT_GE(a.top, 0);
        // Control places are measured from the form's client area, so only its width and height
        // bound them; the form's own left and top play no part.
        EXPECT_LE(a.right(), f.rect.width);
        EXPECT_LE(a.bottom(), f.rect.height);
        // Starting at i + 1 compares each pair once and keeps a control from being compared with
        // itself.
        for (std::size_t j = i + 1; j < f.controls.size(); ++j) {
            const Rect b = f.controls[j].rect;
            // Two rectangles are apart if one ends before the other begins in either direction.
            // Shared edges are allowed: a control ending at 3000 and another starting at 3000 do
            // not overlap.
            const bool apart = a.right() <= b.left || b.right() <= a.left || a.bottom() <= b.top ||
                               b.bottom() <= a.top;
            EXPECT_TRUE(apart) << "overlaps " << f.controls[j].name;
        }
    }
}

TEST_P(SpeciesPageTest, FieldsFormTwoColumnsAboveTheFacts)
{
    const PageCase &c = GetParam();
    // Follows the pointer without a check, so each role used below must have a label on the page.
    const auto rectOf = [&](SpeciesField role) { return labelWithRole(*c.page, role)->rect; };

    // Listed from top to bottom. Each field must end strictly above the next one, which asks for a
    // gap that the overlap test does not.
    const SpeciesField left[] = {F::Size, F::Foods,    F::Temperament, F::SexualDifferences,
                                 F::Ph,   F::WaterTemp};
    for (std::size_t i = 0; i < std::size(left); ++i) {
        EXPECT_EQ(rectOf(left[i]).left, 0);
        EXPECT_EQ(rectOf(left[i]).width, rectOf(F::Size).width);
        if (i > 0) {
            EXPECT_LT(rectOf(left[i - 1]).bottom(), rectOf(left[i]).top);
        }
    }
    EXPECT_EQ(rectOf(F::Ph).height, 255);

    const SpeciesField right[] = {F::Title, F::OtherCommonNames, F::OtherScientificNames,
                                  F::Habitat};
    // The right column takes its left edge from the title and must begin beyond the right edge of
    // the left column. The two fields of other names must also match the title's width; Habitat's
    // width is not compared.
    for (std::size_t i = 0; i < std::size(right); ++i) {
        EXPECT_EQ(rectOf(right[i]).left, rectOf(F::Title).left);
        EXPECT_GT(rectOf(right[i]).left, rectOf(F::Size).right());
        if (i > 0) {
            EXPECT_LT(rectOf(right[i - 1]).bottom(), rectOf(right[i]).top);
        }
    }
    EXPECT_EQ(rectOf(F::OtherCommonNames).width, rectOf(F::Title).width);
    EXPECT_EQ(rectOf(F::OtherScientificNames).width, rectOf(F::Title).width);

    // The facts lie below the whole left column, with the button to their right and beneath
    // Habitat. That the facts also keep clear of Habitat is left to the overlap test.
    const Rect facts = rectOf(F::InterestingFacts);
    EXPECT_EQ(facts.left, 0);
    EXPECT_LT(rectOf(F::WaterTemp).bottom(), facts.top);
    const Rect button = c.page->buttonRect;
    EXPECT_LT(facts.right(), button.left);
    EXPECT_LT(rectOf(F::Habitat).bottom(), button.top);
}

TEST_P(SpeciesPageTest, OnlyThePreviousMenuButtonReacts)
{
    const PageCase &c = GetParam();
    const EventBinding *b = findBinding(kSpeciesBindings, c.name, "Command1", Event::Click);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->action, Action::UnloadForm);
    EXPECT_TRUE(b->target.empty());
    // The form's own events are looked up with an empty control name, so this says that loading a
    // species page triggers nothing.
    EXPECT_EQ(findBinding(kSpeciesBindings, c.name, "", Event::Load), nullptr);
    for (const SpeciesLabel &l : c.page->labels)
        EXPECT_EQ(findBinding(kSpeciesBindings, c.name, l.name, Event::Click), nullptr) << l.name;
}

// The label becomes part of the test's name, so it must be unique and made of letters and digits
// only.
INSTANTIATE_TEST_SUITE_P(Catalogue, SpeciesPageTest, ::testing::ValuesIn(pageCases()),
                         [](const auto &info) { return std::string(info.param.label); });

TEST(SpeciesCatalogue, FormsPagesAndBindingsListTheFourPagesInOneOrder)
{
    // Stops on a difference in length, since the loop uses one index for the forms, the pages, the
    // bindings and the cases.
    ASSERT_EQ(kSpeciesForms.size(), pageCases().size());
    for (std::size_t i = 0; i < kSpeciesForms.size(); ++i) {
        // Compares addresses, so a copy of a form with equal contents would not pass.
        EXPECT_EQ(kSpeciesForms[i], pageCases()[i].form);
        EXPECT_EQ(kSpeciesPages[i], pageCases()[i].page);
        EXPECT_EQ(kSpeciesBindings[i].form, pageCases()[i].name);
    }
}

// Texts that look like slips and must be shown exactly as they stand.
TEST(SpeciesCatalogue, CaptionsKeepTheirOddities)
{
    // The control names are no guide to the role: "Label10" holds the other common names on
    // Angelfish and Oscar but the habitat on Kribensis. Double and trailing spaces in the captions
    // are part of what is compared.
    const struct {
        const FormDef *form;
        std::string_view control;
        std::string_view caption;
    } cases[] = {
        {&kFrmAngelfish, "Label10", "OTHER COMMON NAMES: ???"},
        {&kFrmOscar, "Label10", "OTHER COMMON NAMES: ???"},
        {&kFrmEartheater, "Label2", "FOODS: Flakes, Tetra Bits (TM), Shrimp Pellets"},
        {&kFrmEartheater, "Label8", "WATER TEMP: 74-80  Fahr."},
        {&kFrmEartheater, "Label6", "SEXUAL DIFFERENCES: Male has more slender body.  "},
        {&kFrmKribensis, "Label10",
         "HABITAT: Brackish water in Nigeria and in other parts of Africa. "},
        {&kFrmAngelfish, "Label7",
         "HABITAT: Central Amazon River in Peru and Ecuador.  Mostly captive bred avail."},
        {&kFrmAngelfish, "Label4",
         "SEXUAL DIFFERENCES: The genital papillae is pointed on the male during spawning season "
         "and round on the female"},
        {&kFrmKribensis, "Label3",
         "TEMPERAMENT: Very peaceful for an African Cichlid.  As all Cichlids are, this one can be "
         "territorial."},
        {&kFrmAngelfish, "Label6", "WATER TEMP: 75-80 Fahr."},
        {&kFrmKribensis, "Label6", "WATER TEMP.: 75-78 Fahr."},
        {&kFrmOscar, "Label6", "WATER TEMP. 72-77 Fahr."},
    };
    for (const auto &c : cases) {
        const ControlDef *ctl = c.form->find({c.control});
        ASSERT_NE(ctl, nullptr) << c.form->name << " " << c.control;
        EXPECT_EQ(ctl->caption, c.caption) << c.form->name << " " << c.control;
    }

    // The label spells the genus "Astronatus" while the window caption has "Astronotus". Both
    // spellings are pinned, so making them agree in either place fails the test.
    const std::string_view oscarTitle = kFrmOscar.find({"Label9"})->caption;
    EXPECT_NE(oscarTitle.find("Astronatus ocellatus"), std::string_view::npos);
    EXPECT_EQ(oscarTitle.find("Astronotus"), std::string_view::npos);
    EXPECT_NE(kFrmOscar.caption.find("Astronotus ocellatus"), std::string_view::npos);
}

}  // namespace
}  // namespace veltrano
