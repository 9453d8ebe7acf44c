// Where a label's lines sit comes from the face's own header, whatever the
// Qt release reports as its leading and whatever hinting is asked for: the
// notice, the pages and the captions must be placed alike everywhere.
#include "forms/form_fonts.h"
#include "runtime/qt/widgets/fonts.h"
#include "runtime/qt/widgets/label_view.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>
#include <QImage>

#include <cmath>
#include <string>
#include <vector>

namespace veltrano {
namespace {

// The faces' headers, in units of 2048 to the em: Liberation Sans ascender
// 1854, descender 434, line gap 67; DejaVu Sans Oblique 1901, 483, 0;
// Liberation Mono Bold Italic 1705, 615, 0. Each is scaled to the pixel size
// and rounded to 64ths of a pixel on its own; the pitch is their sum.
struct Expected {
    const char *name;
    QFont font;
    const char *family;
    int ascent64;
    int pitch64;
};

std::vector<Expected> programFonts()
{
    return {
        {"default 11 px", qt::defaultFont(), "Liberation Sans", 637, 637 + 149 + 23},
        {"9.75 pt", qt::toQFont(kSans975), "Liberation Sans", 753, 753 + 176 + 27},
        {"12 pt", qt::toQFont(kSans12), "Liberation Sans", 927, 927 + 217 + 34},
        {"13.5 pt", qt::toQFont(kSans135), "Liberation Sans", 1043, 1043 + 244 + 38},
        {"15 pt", qt::toQFont(kSans15), "Liberation Sans", 1159, 1159 + 271 + 42},
        {"18 pt", qt::toQFont(kSans18), "Liberation Sans", 1391, 1391 + 326 + 50},
        {"18 pt italic", qt::toQFont(kLucida18Italic), "DejaVu Sans", 1426, 1426 + 362},
        {"9.75 pt bold italic", qt::toQFont(kCourier975BoldItalic), "Liberation Mono", 693,
         693 + 250},
    };
}

// Qt's own figures drop the line gap on some releases and, with full
// hinting, round each metric to a whole pixel; neither may move a label.
TEST(LabelSpacing, FollowsTheFaceWhateverTheHinting)
{
    for (const Expected &e : programFonts()) {
        SCOPED_TRACE(e.name);
        ASSERT_EQ(QFontInfo(e.font).family(), e.family);
        for (const QFont::HintingPreference hinting :
             {QFont::PreferDefaultHinting, QFont::PreferFullHinting, QFont::PreferNoHinting}) {
            QFont font = e.font;
            font.setHintingPreference(hinting);
            const qt::LineMetrics m = qt::lineMetrics(font);
            EXPECT_EQ(m.ascent * 64, e.ascent64) << "hinting " << hinting;
            EXPECT_EQ(m.pitch * 64, e.pitch64) << "hinting " << hinting;
        }
    }
}

// Rows that hold ink, gathered into runs: one run per line of capitals.
std::vector<std::pair<int, int>> inkRuns(const QImage &image)
{
    std::vector<std::pair<int, int>> runs;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < image.width() && !ink; ++x)
            ink = qGray(image.pixel(x, y)) < 128;
        if (!ink)
            continue;
        if (!runs.empty() && runs.back().second == y - 1)
            runs.back().second = y;
        else
            runs.emplace_back(y, y);
    }
    return runs;
}

// The label draws where it says: seven lines of one capital each in the
// notice's font, each sitting on its baseline, the ascent and six pitches
// down. Qt 6.8's pitch would put the last line three and a half pixels high.
TEST(LabelSpacing, LinesAreDrawnAtTheFacesPitch)
{
    const Expected notice = programFonts()[3];
    const ControlDef def{.kind = Kind::Label,
                         .name = "Label1",
                         .caption = "H H H H H H H",
                         .rect = {.left = 0, .top = 0, .width = 20 * 15, .height = 160 * 15},
                         .back = kWhite,
                         .font = kSans135};
    qt::LabelView label(def, nullptr);
    ASSERT_EQ(label.lines().size(), 7u);
    EXPECT_EQ(label.ascent() * 64, notice.ascent64);
    EXPECT_EQ(label.lineSpacing() * 64, notice.pitch64);

    const auto runs = inkRuns(label.grab().toImage());
    ASSERT_EQ(runs.size(), 7u);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        // A capital's last row of ink lies just above its baseline.
        const double baseline = (notice.ascent64 + double(i) * notice.pitch64) / 64;
        EXPECT_LE(std::abs(runs[i].second + 1 - baseline), 1.0)
            << "line " << i + 1 << " ends at row " << runs[i].second << ", baseline " << baseline;
    }
}

}  // namespace
}  // namespace veltrano
