// The shape shared by the four species pages. A page is a SpeciesPage record;
// its FormDef follows from it, so the colour and font of every field role are
// written once, here.
#pragma once

#include "forms/form_fonts.h"
#include "runtime/form_model.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

namespace veltrano {

// The role of a label on a species page.
enum class SpeciesField {
    Title,
    Size,
    Foods,
    Temperament,
    SexualDifferences,
    Ph,
    WaterTemp,
    Habitat,
    OtherCommonNames,
    OtherScientificNames,
    InterestingFacts,
};

inline constexpr std::size_t kSpeciesFieldCount = 11;

struct SpeciesFieldStyle {
    SpeciesField role = SpeciesField::Title;
    std::optional<Color> back{};  // none: each page chooses its own
    FontSpec font{};
};

// Indexed by SpeciesField. The title's size and alignment and the colour of
// the sexual differences box are the only style a page may change.
inline constexpr std::array<SpeciesFieldStyle, kSpeciesFieldCount> kSpeciesFieldStyles{{
    {.role = SpeciesField::Title, .back = kCyan, .font = kSans135},
    {.role = SpeciesField::Size, .back = kYellow, .font = kCourier975BoldItalic},
    {.role = SpeciesField::Foods, .back = kLime, .font = kCourier975BoldItalic},
    {.role = SpeciesField::Temperament, .back = kRed, .font = kCourier975BoldItalic},
    {.role = SpeciesField::SexualDifferences, .font = kCourier975BoldItalic},
    {.role = SpeciesField::Ph, .back = kMagenta, .font = kCourier975BoldItalic},
    {.role = SpeciesField::WaterTemp, .back = kOlive, .font = kCourier975BoldItalic},
    {.role = SpeciesField::Habitat, .back = kWhite, .font = kCourier975BoldItalic},
    {.role = SpeciesField::OtherCommonNames, .back = kLightYellow, .font = kCourier975BoldItalic},
    {.role = SpeciesField::OtherScientificNames, .back = kGreen, .font = kCourier975BoldItalic},
    {.role = SpeciesField::InterestingFacts, .back = kLightGreen, .font = kSans12},
}};

constexpr const SpeciesFieldStyle &speciesFieldStyle(SpeciesField role)
{
    return kSpeciesFieldStyles[static_cast<std::size_t>(role)];
}

consteval bool speciesFieldStylesInOrder()
{
    for (std::size_t i = 0; i < kSpeciesFieldCount; ++i) {
        const SpeciesFieldStyle &s = kSpeciesFieldStyles[i];
        if (s.role != static_cast<SpeciesField>(i))
            return false;
        if (s.back.has_value() == (s.role == SpeciesField::SexualDifferences))
            return false;
    }
    return true;
}
static_assert(speciesFieldStylesInOrder(),
              "one style per role in enum order; only SexualDifferences has no colour of its own");

struct SpeciesLabel {
    std::string_view name;  // Label1 .. Label11
    SpeciesField role = SpeciesField::Title;
    int tab = -1;
    Rect rect;
    std::string_view caption;  // the prefix and the value, one text
};

inline constexpr std::size_t kSpeciesLabelCount = 11;
inline constexpr std::size_t kSpeciesControlCount = kSpeciesLabelCount + 1;

struct SpeciesPage {
    std::string_view name;
    std::string_view caption;
    Rect client;
    Align titleAlign = Align::Left;
    double titlePoints = 13.5;
    Color sexualDifferencesBack;
    // In the form's stored order, Label11 down to Label1.
    std::array<SpeciesLabel, kSpeciesLabelCount> labels;
    Rect buttonRect;
    int buttonTab = 11;
};

constexpr ControlDef speciesLabelControl(const SpeciesPage &page, const SpeciesLabel &label)
{
    const SpeciesFieldStyle &style = speciesFieldStyle(label.role);
    ControlDef c{
        .kind = Kind::Label,
        .name = label.name,
        .caption = label.caption,
        .rect = label.rect,
        .back = label.role == SpeciesField::SexualDifferences ? page.sexualDifferencesBack
                                                              : *style.back,
        .font = style.font,
        .tab = label.tab,
    };
    if (label.role == SpeciesField::Title) {
        c.font->points = page.titlePoints;
        c.align = page.titleAlign;
    }
    return c;
}

// "Previous Menu" first, then the labels as the record stores them.
constexpr std::array<ControlDef, kSpeciesControlCount> speciesControls(const SpeciesPage &page)
{
    std::array<ControlDef, kSpeciesControlCount> controls{};
    controls[0] = {.kind = Kind::CommandButton,
                   .name = "Command1",
                   .caption = "Previous Menu",
                   .rect = page.buttonRect,
                   .tab = page.buttonTab};
    for (std::size_t i = 0; i < kSpeciesLabelCount; ++i)
        controls[i + 1] = speciesLabelControl(page, page.labels[i]);
    return controls;
}

constexpr FormDef speciesForm(const SpeciesPage &page, std::span<const ControlDef> controls)
{
    return {.name = page.name,
            .caption = page.caption,
            .rect = page.client,
            .back = kBlue,
            .icon = Icon::Application,
            .controls = controls};
}

// What every page must satisfy for its title and fields to land where the
// layout expects them; checked on each record at compile time.
consteval bool validSpeciesPage(const SpeciesPage &page)
{
    constexpr std::array<std::string_view, kSpeciesLabelCount> names{
        "Label11", "Label10", "Label9", "Label8", "Label7", "Label6",
        "Label5",  "Label4",  "Label3", "Label2", "Label1"};
    std::array<int, kSpeciesFieldCount> roles{};
    std::array<int, kSpeciesControlCount> tabs{};
    if (page.buttonTab < 0 || page.buttonTab >= int(kSpeciesControlCount))
        return false;
    ++tabs[std::size_t(page.buttonTab)];
    for (std::size_t i = 0; i < kSpeciesLabelCount; ++i) {
        const SpeciesLabel &l = page.labels[i];
        if (l.name != names[i] || l.tab < 0 || l.tab >= int(kSpeciesControlCount))
            return false;
        ++roles[std::size_t(l.role)];
        ++tabs[std::size_t(l.tab)];
    }
    for (int n : roles)
        if (n != 1)
            return false;
    for (int n : tabs)
        if (n != 1)
            return false;
    // Label1, Label2 and Label3 are the same three fields on every page.
    const SpeciesLabel &l1 = page.labels[10], &l2 = page.labels[9], &l3 = page.labels[8];
    return l1.role == SpeciesField::Size && l1.tab == 0 && l2.role == SpeciesField::Foods &&
           l2.tab == 1 && l3.role == SpeciesField::Temperament && l3.tab == 2;
}

// A title caption is one line of text: the label's word wrap, breaking inside
// the long runs of spaces, is what puts each name on a line of its own. The
// runs are written as counts so they can be read and checked.
struct TitleRun {
    int spaces = 0;
    std::string_view name;
};

template <std::size_t N>
struct TitleText {
    std::array<char, N> chars{};

    constexpr std::string_view view() const { return {chars.data(), N}; }
};

template <std::size_t N>
consteval TitleText<N> titleText(std::initializer_list<TitleRun> runs)
{
    TitleText<N> t;
    std::size_t i = 0;
    for (const TitleRun &r : runs) {
        for (int k = 0; k < r.spaces; ++k)
            t.chars.at(i++) = ' ';
        for (char c : r.name)
            t.chars.at(i++) = c;
    }
    if (i != N)
        throw "title runs do not add up to the stated length";
    return t;
}

}  // namespace veltrano
