// The species pages' text measured in the faces the program draws with: the
// title boxes must break into the catalogue's lines by their runs of spaces
// alone, and no label may lose a line below its bottom edge.
#include "forms/species/species_forms.h"
#include "runtime/text_layout.h"

#include "runtime/qt/widgets/fonts.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QString>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace veltrano {
namespace {

struct Measured {
    std::vector<TextLine> lines;
    double lineSpacing = 0;
    double height = 0;  // pixels
};

Measured measure(const ControlDef &label)
{
    const QFont font = qt::toQFont(*label.font);
    const QFontMetricsF fm(font);
    const double width = double(label.rect.width) / kTwipsPerPixel;
    return {.lines = layoutText(label.caption, width, label.align,
                                [&](char c) { return fm.horizontalAdvance(QChar(c)); }),
            .lineSpacing = qt::lineMetrics(font).pitch,
            .height = double(label.rect.height) / kTwipsPerPixel};
}

std::string trimmed(std::string_view s)
{
    const auto first = s.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return std::string(s.substr(first, s.find_last_not_of(' ') - first + 1));
}

const ControlDef &titleOf(std::size_t page)
{
    for (const SpeciesLabel &l : kSpeciesPages[page]->labels) {
        if (l.role != SpeciesField::Title)
            continue;
        if (const ControlDef *c = kSpeciesForms[page]->find({l.name}))
            return *c;
    }
    ADD_FAILURE() << "no title on " << kSpeciesForms[page]->name;
    return kSpeciesForms[page]->controls.front();
}

// Everything below is measured; if the faces are not the mapped ones, the
// numbers mean nothing.
TEST(SpeciesText, PageFontsResolveToTheMappedFaces)
{
    EXPECT_EQ(QFontInfo(qt::toQFont(kSans12)).family(), "Liberation Sans");
    EXPECT_EQ(QFontInfo(qt::toQFont(kSans135)).family(), "Liberation Sans");
    EXPECT_EQ(QFontInfo(qt::toQFont(kCourier975BoldItalic)).family(), "Liberation Mono");
    EXPECT_EQ(QFontInfo(qt::toQFont(kSans12)).pixelSize(), 16);
}

TEST(SpeciesText, TitlesBreakIntoTheirNamesByRunsOfSpaces)
{
    // An empty string is an empty line: a run longer than a whole line.
    const std::vector<std::vector<std::string>> expected{
        {"Pterophyllum", "scalare", "", "Angelfish"},
        {"Geophagus jurupari", "", "\"Eartheater\""},
        {"Pelvicachromis", "pulcher", "", "Kribensis Cichlid"},
        {"Astronatus ocellatus", "", "Oscar"},
    };
    ASSERT_EQ(expected.size(), kSpeciesForms.size());
    for (std::size_t p = 0; p < kSpeciesForms.size(); ++p) {
        const ControlDef &title = titleOf(p);
        SCOPED_TRACE(std::string(kSpeciesForms[p]->name));
        const Measured m = measure(title);
        std::vector<std::string> got;
        for (const TextLine &line : m.lines) {
            got.push_back(trimmed(line.text(title.caption)));
            EXPECT_EQ(line.blank(title.caption), got.back().empty());
        }
        EXPECT_EQ(got, expected[p]);
    }
}

// A line cut off at the bottom, or a word split because it is wider than its
// label, would lose text the page is meant to show.
TEST(SpeciesText, EveryLabelShowsAllItsLines)
{
    for (const FormDef *form : kSpeciesForms) {
        for (const ControlDef &c : form->controls) {
            if (c.kind != Kind::Label)
                continue;
            SCOPED_TRACE(std::string(form->name) + " " + std::string(c.name));
            const Measured m = measure(c);
            EXPECT_LE(double(m.lines.size()) * m.lineSpacing, m.height)
                << m.lines.size() << " lines of " << m.lineSpacing << " px";
            for (std::size_t i = 0; i + 1 < m.lines.size(); ++i) {
                const std::size_t end = m.lines[i].start + m.lines[i].length;
                EXPECT_TRUE(c.caption[end] == ' ' || c.caption[end - 1] == ' ')
                    << "word split after line " << i + 1;
            }
        }
    }
}

}  // namespace
}  // namespace veltrano
