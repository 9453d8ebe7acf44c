// Every face the windows use is installed in the style they use it in: a
// missing family falls back to another of other widths, and a missing style
// is faked by slanting or thickening the upright face, both of which change
// the look the forms are made for.
#include "forms/all_forms.h"
#include "runtime/qt/widgets/fonts.h"

#include <QByteArray>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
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

// Qt lists and sorts every face it is given, which with a desktop's
// thousands costs more than the rest of the start: it is given only the
// families the forms are drawn in.
TEST(Fonts, QtIsGivenTheFamiliesTheFormsAreDrawnInAndNoOthers)
{
    // Qt's names for the desktop's choice of each kind of face.
    QStringList mapped{QStringLiteral("Sans Serif"), QStringLiteral("Serif"),
                       QStringLiteral("Monospace")};
    for (const QFont &font : fontsTheFormsUse())
        mapped << QFont::substitute(font.family());
    const QStringList families = QFontDatabase::families();
    EXPECT_FALSE(families.isEmpty());
    for (const QString &family : families)
        EXPECT_TRUE(mapped.contains(family, Qt::CaseInsensitive)) << family.toStdString();
}

// The desktop's rules for how text is drawn still hold with only the forms'
// families given to Qt: run with a configuration that turns antialiasing
// off (VELTRANO_FONT_RULES=aliased), the text has no shades of grey.
TEST(Fonts, TheDesktopsRulesForDrawingTextStillHold)
{
    if (qEnvironmentVariable("VELTRANO_FONT_RULES") != QLatin1String("aliased"))
        GTEST_SKIP() << "needs the configuration that turns antialiasing off";
    QImage image(240, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(qt::defaultFont());
    painter.setPen(Qt::black);
    painter.drawText(4, 28, QStringLiteral("Dwarf cichlids"));
    painter.end();
    int black = 0, grey = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = image.pixel(x, y);
            black += px == qRgb(0, 0, 0);
            grey += px != qRgb(0, 0, 0) && px != qRgb(255, 255, 255);
        }
    }
    EXPECT_GT(black, 50);
    EXPECT_EQ(grey, 0);
}

}  // namespace
}  // namespace veltrano::testing_support
