// The four species pages against the catalogue: every control's place, tab,
// colour and font, the title runs, the facts paragraphs, and the layout rules
// all four pages share.
#include "forms/species/species_forms.h"
#include "tests/model_printers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace veltrano {
namespace {

using F = SpeciesField;
constexpr std::optional<SpeciesField> kButton{};

struct ControlCase {
    std::string_view name;
    int tab = -1;
    std::optional<SpeciesField> role;  // none: the "Previous Menu" button
    Rect rect;
};

struct TitleRunCase {
    int spaces = 0;
    std::string_view name;
    friend bool operator==(const TitleRunCase &, const TitleRunCase &) = default;
};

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
    std::string_view waterTempPrefix;
    std::vector<TitleRunCase> titleRuns;
    std::size_t titleLength = 0;
    std::size_t factsLength = 0;  // with its prefix
    int factsSentences = 0;
    std::vector<ControlCase> controls;  // in stored order
};

void PrintTo(const PageCase &c, std::ostream *os) { *os << c.label; }

const std::vector<PageCase> &pageCases()
{
    static const std::vector<PageCase> cases{
        {.label = "Angelfish",
         .form = &kFrmAngelfish,
         .page = &kAngelfishPage,
         .name = "frmangelfish",
         .caption = "Angelfish (Pterophyllum scalare)",
         .client = {60, 330, 9510, 6720},
         .sexualDifferences = kTeal,
         .waterTempPrefix = "WATER TEMP: ",
         .titleRuns = {{8, "Pterophyllum"}, {21, "scalare"}, {64, "Angelfish"}},
         .titleLength = 121,
         .factsLength = 278,
         .factsSentences = 3,
         .controls = {
             {"Command1", 11, kButton, {7080, 5280, 1215, 615}},
             {"Label11", 10, F::OtherScientificNames, {6360, 2640, 2895, 975}},
             {"Label10", 9, F::OtherCommonNames, {6360, 1920, 2895, 495}},
             {"Label9", 8, F::Title, {6360, 240, 2895, 1455}},
             {"Label8", 7, F::InterestingFacts, {0, 4560, 6135, 2055}},
             {"Label7", 6, F::Habitat, {6360, 3960, 2895, 975}},
             {"Label6", 5, F::WaterTemp, {0, 3840, 5295, 255}},
             {"Label5", 4, F::Ph, {0, 3360, 5295, 255}},
             {"Label4", 3, F::SexualDifferences, {0, 2280, 5295, 855}},
             {"Label3", 2, F::Temperament, {0, 1680, 5295, 375}},
             {"Label2", 1, F::Foods, {0, 960, 5295, 495}},
             {"Label1", 0, F::Size, {0, 360, 5295, 375}},
         }},
        {.label = "Eartheater",
         .form = &kFrmEartheater,
         .page = &kEartheaterPage,
         .name = "frmeartheater",
         .caption = "Eartheater (Geophagus jurupari)",
         .client = {45, 330, 9540, 6765},
         .sexualDifferences = kCyan,
         .titleAlign = Align::Centre,
         .waterTempPrefix = "WATER TEMP: ",
         .titleRuns = {{6, "Geophagus jurupari"}, {50, "\"Eartheater\""}},
         .titleLength = 86,
         .factsLength = 356,
         .factsSentences = 4,
         .controls = {
             {"Command1", 11, kButton, {7440, 5280, 1335, 615}},
             {"Label11", 10, F::OtherScientificNames, {5880, 2760, 3495, 1095}},
             {"Label10", 9, F::OtherCommonNames, {5880, 2040, 3495, 495}},
             {"Label9", 8, F::Habitat, {5880, 4080, 3375, 375}},
             {"Label8", 7, F::WaterTemp, {0, 3840, 4215, 255}},
             {"Label7", 6, F::Ph, {0, 3360, 4215, 255}},
             {"Label6", 5, F::SexualDifferences, {0, 2520, 4215, 615}},
             {"Label5", 4, F::Title, {5880, 360, 3495, 1455}},
             {"Label4", 3, F::InterestingFacts, {0, 4680, 6375, 2055}},
             {"Label3", 2, F::Temperament, {0, 1800, 4215, 495}},
             {"Label2", 1, F::Foods, {0, 1080, 4215, 495}},
             {"Label1", 0, F::Size, {0, 480, 4215, 375}},
         }},
        {.label = "Kribensis",
         .form = &kFrmKribensis,
         .page = &kKribensisPage,
         .name = "frmkribensis",
         .caption = "Kribensis (Pelvicachromis pulcher)",
         .client = {60, 375, 9465, 6705},
         .sexualDifferences = kTeal,
         .waterTempPrefix = "WATER TEMP.: ",
         .titleRuns = {{7, "Pelvicachromis"}, {20, "pulcher"}, {58, "Kribensis Cichlid"}},
         .titleLength = 123,
         .factsLength = 293,
         .factsSentences = 3,
         .controls = {
             {"Command1", 10, kButton, {7200, 5280, 1215, 615}},
             {"Label11", 11, F::InterestingFacts, {0, 4680, 6015, 1815}},
             {"Label10", 9, F::Habitat, {6360, 4080, 2895, 735}},
             {"Label9", 8, F::OtherScientificNames, {6360, 3000, 2895, 735}},
             {"Label8", 7, F::OtherCommonNames, {6360, 2280, 2895, 615}},
             {"Label7", 6, F::Title, {6360, 360, 2895, 1695}},
             {"Label6", 5, F::WaterTemp, {0, 3960, 5175, 255}},
             {"Label5", 4, F::Ph, {0, 3480, 5175, 255}},
             {"Label4", 3, F::SexualDifferences, {0, 2520, 5175, 735}},
             {"Label3", 2, F::Temperament, {0, 1560, 5175, 735}},
             {"Label2", 1, F::Foods, {0, 960, 5175, 375}},
             {"Label1", 0, F::Size, {0, 360, 5175, 375}},
         }},
        {.label = "Oscar",
         .form = &kFrmOscar,
         .page = &kOscarPage,
         .name = "frmoscar",
         .caption = "Oscar (Astronotus ocellatus)",
         .client = {75, 300, 9495, 6780},
         .sexualDifferences = kCyan,
         .titlePoints = 15,
         .titleAlign = Align::Centre,
         .waterTempPrefix = "WATER TEMP. ",
         .titleRuns = {{4, "Astronatus ocellatus"}, {47, "Oscar"}},
         .titleLength = 76,
         .factsLength = 445,
         .factsSentences = 4,
         .controls = {
             {"Command1", 11, kButton, {7800, 5160, 1215, 735}},
             {"Label11", 10, F::OtherScientificNames, {5880, 2400, 3255, 975}},
             {"Label10", 9, F::OtherCommonNames, {5880, 1800, 3255, 375}},
             {"Label9", 8, F::Title, {5880, 240, 3255, 1335}},
             {"Label8", 7, F::InterestingFacts, {0, 4560, 7095, 2175}},
             {"Label7", 6, F::Habitat, {5880, 3600, 3375, 735}},
             {"Label6", 5, F::WaterTemp, {0, 3480, 5175, 375}},
             {"Label5", 4, F::Ph, {0, 3000, 5175, 255}},
             {"Label4", 3, F::SexualDifferences, {0, 2160, 5175, 615}},
             {"Label3", 2, F::Temperament, {0, 1560, 5175, 375}},
             {"Label2", 1, F::Foods, {0, 840, 5175, 495}},
             {"Label1", 0, F::Size, {0, 240, 5175, 375}},
         }},
    };
    return cases;
}

struct RoleStyle {
    Color back;
    FontSpec font;
    std::string_view prefix;
};

RoleStyle expectedStyle(SpeciesField role, const PageCase &c)
{
    const FontSpec courier{.face = "Courier New", .points = 9.75, .bold = true, .italic = true};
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

const SpeciesLabel *labelWithRole(const SpeciesPage &page, SpeciesField role)
{
    for (const SpeciesLabel &l : page.labels)
        if (l.role == role)
            return &l;
    return nullptr;
}

const ControlDef *control(const FormDef &form, std::string_view name)
{
    for (const ControlDef &c : form.controls)
        if (c.name == name)
            return &c;
    return nullptr;
}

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
    while (i < s.size()) {
        const std::size_t runStart = i;
        while (i < s.size() && s[i] == ' ')
            ++i;
        const std::size_t nameStart = i;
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
    EXPECT_EQ(c.page->name, c.name);
}

TEST_P(SpeciesPageTest, ControlsMatchTheCatalogueInStoredOrder)
{
    const PageCase &c = GetParam();
    const auto &controls = c.form->controls;
    ASSERT_EQ(controls.size(), c.controls.size());
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const ControlDef &got = controls[i];
        const ControlCase &want = c.controls[i];
        SCOPED_TRACE(std::string(want.name));
        EXPECT_EQ(got.name, want.name);
        EXPECT_EQ(got.index, kNoIndex);
        EXPECT_EQ(got.tab, want.tab);
        EXPECT_EQ(got.rect, want.rect);
        EXPECT_FALSE(got.fore.has_value());
        if (!want.role) {
            EXPECT_EQ(got.kind, Kind::CommandButton);
            EXPECT_EQ(got.caption, "Previous Menu");
            EXPECT_FALSE(got.back.has_value());
            EXPECT_FALSE(got.font.has_value());
            EXPECT_EQ(c.page->buttonTab, want.tab);
            continue;
        }
        const SpeciesLabel &record = c.page->labels[i - 1];
        EXPECT_EQ(record.name, want.name);
        EXPECT_EQ(record.role, *want.role);
        const RoleStyle style = expectedStyle(*want.role, c);
        EXPECT_EQ(got.kind, Kind::Label);
        EXPECT_EQ(got.back, style.back);
        EXPECT_EQ(got.font, style.font);
        EXPECT_EQ(got.align, *want.role == F::Title ? c.titleAlign : Align::Left);
        EXPECT_EQ(got.caption, record.caption);
    }
}

TEST_P(SpeciesPageTest, FieldCaptionsBeginWithTheirPrefix)
{
    const PageCase &c = GetParam();
    for (const SpeciesLabel &l : c.page->labels) {
        if (l.role == F::Title)
            continue;
        const std::string_view prefix = expectedStyle(l.role, c).prefix;
        SCOPED_TRACE(std::string(l.name));
        EXPECT_EQ(l.caption.substr(0, prefix.size()), prefix);
        EXPECT_GT(l.caption.size(), prefix.size()) << "a prefix with no value";
    }
}

TEST_P(SpeciesPageTest, TitleIsNamesSeparatedByCountedRuns)
{
    const PageCase &c = GetParam();
    const std::string_view title = captionOf(c, F::Title);
    EXPECT_EQ(title.size(), c.titleLength);
    EXPECT_EQ(titleRuns(title), c.titleRuns);
    EXPECT_NE(title.back(), ' ');
}

TEST_P(SpeciesPageTest, FactsParagraphHasItsLengthAndSentences)
{
    const PageCase &c = GetParam();
    const std::string_view facts = captionOf(c, F::InterestingFacts);
    EXPECT_EQ(facts.size(), c.factsLength);
    const std::string_view body = facts.substr(std::string_view("INTERESTING FACTS: ").size());
    EXPECT_NE(body.front(), ' ');
    EXPECT_TRUE(body.back() == '.' || body.back() == '!') << body;

    // Sentences are parted by two spaces, and two spaces part nothing else.
    int sentences = 1;
    for (std::size_t i = body.find("  "); i != std::string_view::npos;
         i = body.find("  ", i + 2)) {
        EXPECT_TRUE(body[i - 1] == '.' || body[i - 1] == '!') << "at " << i;
        EXPECT_NE(body[i + 2], ' ') << "three spaces at " << i;
        ++sentences;
    }
    EXPECT_EQ(sentences, c.factsSentences);
    for (std::size_t i = 0; i + 2 < body.size(); ++i) {
        if ((body[i] == '.' || body[i] == '!') && body[i + 1] == ' ') {
            EXPECT_EQ(body[i + 2], ' ') << "one space after a sentence at " << i;
        }
    }
}

TEST_P(SpeciesPageTest, TabIndicesAreZeroToElevenEachOnce)
{
    std::multiset<int> tabs;
    std::set<std::string_view> names;
    for (const ControlDef &ctl : GetParam().form->controls) {
        tabs.insert(ctl.tab);
        names.insert(ctl.name);
    }
    std::multiset<int> want;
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
        const auto it = std::find_if(p.labels.begin(), p.labels.end(),
                                     [&](const SpeciesLabel &l) { return l.name == f.name; });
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
        EXPECT_LE(a.right(), f.rect.width);
        EXPECT_LE(a.bottom(), f.rect.height);
        for (std::size_t j = i + 1; j < f.controls.size(); ++j) {
            const Rect b = f.controls[j].rect;
            const bool apart = a.right() <= b.left || b.right() <= a.left ||
                               a.bottom() <= b.top || b.bottom() <= a.top;
            EXPECT_TRUE(apart) << "overlaps " << f.controls[j].name;
        }
    }
}

TEST_P(SpeciesPageTest, FieldsFormTwoColumnsAboveTheFacts)
{
    const PageCase &c = GetParam();
    const auto rectOf = [&](SpeciesField role) { return labelWithRole(*c.page, role)->rect; };

    const SpeciesField left[] = {F::Size, F::Foods, F::Temperament, F::SexualDifferences,
                                 F::Ph, F::WaterTemp};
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
    for (std::size_t i = 0; i < std::size(right); ++i) {
        EXPECT_EQ(rectOf(right[i]).left, rectOf(F::Title).left);
        EXPECT_GT(rectOf(right[i]).left, rectOf(F::Size).right());
        if (i > 0) {
            EXPECT_LT(rectOf(right[i - 1]).bottom(), rectOf(right[i]).top);
        }
    }
    EXPECT_EQ(rectOf(F::OtherCommonNames).width, rectOf(F::Title).width);
    EXPECT_EQ(rectOf(F::OtherScientificNames).width, rectOf(F::Title).width);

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
    EXPECT_EQ(findBinding(kSpeciesBindings, c.name, "", Event::Load), nullptr);
    for (const SpeciesLabel &l : c.page->labels)
        EXPECT_EQ(findBinding(kSpeciesBindings, c.name, l.name, Event::Click), nullptr) << l.name;
}

INSTANTIATE_TEST_SUITE_P(Catalogue, SpeciesPageTest, ::testing::ValuesIn(pageCases()),
                         [](const auto &info) { return std::string(info.param.label); });

TEST(SpeciesCatalogue, FormsPagesAndBindingsListTheFourPagesInOneOrder)
{
    ASSERT_EQ(kSpeciesForms.size(), pageCases().size());
    for (std::size_t i = 0; i < kSpeciesForms.size(); ++i) {
        EXPECT_EQ(kSpeciesForms[i], pageCases()[i].form);
        EXPECT_EQ(kSpeciesPages[i], pageCases()[i].page);
        EXPECT_EQ(kSpeciesBindings[i].form, pageCases()[i].name);
    }
}

// Texts that look like slips and must be shown exactly as they stand.
TEST(SpeciesCatalogue, CaptionsKeepTheirOddities)
{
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
        {&kFrmKribensis, "Label10", "HABITAT: Brackish water in Nigeria and in other parts of Africa. "},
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
        const ControlDef *ctl = control(*c.form, c.control);
        ASSERT_NE(ctl, nullptr) << c.form->name << " " << c.control;
        EXPECT_EQ(ctl->caption, c.caption) << c.form->name << " " << c.control;
    }

    const std::string_view oscarTitle = control(kFrmOscar, "Label9")->caption;
    EXPECT_NE(oscarTitle.find("Astronatus ocellatus"), std::string_view::npos);
    EXPECT_EQ(oscarTitle.find("Astronotus"), std::string_view::npos);
    EXPECT_NE(kFrmOscar.caption.find("Astronotus ocellatus"), std::string_view::npos);
}

}  // namespace
}  // namespace veltrano
