// Every face the windows use is installed in the style they use it in: a
// missing family falls back to another of other widths, and a missing style
// is faked by slanting or thickening the upright face, both of which change
// the look the forms are made for.
#include "forms/all_forms.h"
#include "runtime/qt/widgets/fonts.h"

#include <QByteArray>
#include <QFont>
#include <QFontInfo>
#include <QRawFont>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace veltrano::testing_support {
namespace {

// Each face and style a control is drawn in, once: the default font's and
// those of every font a form names.
std::vector<QFont> fontsTheFormsUse()
{
    std::vector<QFont> fonts{qt::defaultFont()};
    for (const FormDef *f : catalogue().forms) {
        for (const ControlDef &c : f->controls) {
            if (!c.font)
                continue;
            const QFont font = qt::toQFont(*c.font);
            const auto same = [&font](const QFont &f) {
                return f.family() == font.family() && f.bold() == font.bold() &&
                       f.italic() == font.italic();
            };
            if (std::none_of(fonts.begin(), fonts.end(), same))
                fonts.push_back(font);
        }
    }
    return fonts;
}

std::string described(const QFont &f)
{
    return f.family().toStdString() + (f.bold() ? " bold" : "") + (f.italic() ? " italic" : "");
}

TEST(Fonts, EveryFaceTheFormsUseIsInstalledInTheStyleTheyUseIt)
{
    const std::vector<QFont> fonts = fontsTheFormsUse();
    // Upright, slanted and bold faces are all among them.
    ASSERT_TRUE(std::any_of(fonts.begin(), fonts.end(), [](const QFont &f) { return f.italic(); }));
    ASSERT_TRUE(std::any_of(fonts.begin(), fonts.end(), [](const QFont &f) { return f.bold(); }));
    for (const QFont &font : fonts) {
        const QString family = QFont::substitute(font.family());
        SCOPED_TRACE(described(font) + " drawn as " + family.toStdString());
        // The family the mapping names, not a fallback.
        const auto isMapped = [&family](const QString &f) {
            return f.compare(family, Qt::CaseInsensitive) == 0;
        };
        EXPECT_TRUE(isMapped(QFontInfo(font).family())) << QFontInfo(font).family().toStdString();
        const QRawFont raw = QRawFont::fromFont(font);
        ASSERT_TRUE(raw.isValid());
        EXPECT_TRUE(isMapped(raw.familyName())) << raw.familyName().toStdString();
        // The face Qt chose says of itself, in its OS/2 table, that it is
        // drawn in the wanted slant and weight at the family's normal width:
        // a face faked from the upright one, or a condensed one standing in,
        // says otherwise.
        const QByteArray os2 = raw.fontTable("OS/2");
        ASSERT_GE(os2.size(), 64) << raw.styleName().toStdString();
        const auto u16 = [&os2](int at) { return (quint8(os2[at]) << 8) | quint8(os2[at + 1]); };
        const int weightClass = u16(4), widthClass = u16(6), selection = u16(62);
        EXPECT_EQ((selection & (1 << 0 | 1 << 9)) != 0, font.italic())
            << raw.styleName().toStdString();
        EXPECT_EQ(weightClass >= 700, font.bold()) << raw.styleName().toStdString();
        EXPECT_EQ(widthClass, 5) << raw.styleName().toStdString();
    }
}

}  // namespace
}  // namespace veltrano::testing_support
