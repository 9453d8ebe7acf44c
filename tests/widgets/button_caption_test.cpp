// Push-button captions: the lines every button of every form shows, where
// each line is drawn, and the focus mark against the glyphs. ctest runs the
// catalogue cases at 96 dpi and again with fonts at 120 and 144 dpi, as a
// desktop's large-text setting makes them, on the same pixel grid.
#include "pixels.h"
#include "model_printers.h"
#include "every_form.h"

#include "forms/all_forms.h"
#include "runtime/qt/widgets/form_window.h"
#include "runtime/qt/widgets/push_button.h"
#include "runtime/qt/widgets/units.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionButton>

#include <gtest/gtest.h>

#include <memory>

namespace veltrano::testing_support {
namespace {

// Lines as they read in a failure message.
std::string joined(const QStringList &lines) { return lines.join(u" | ").toStdString(); }

struct Wrapped {
    std::string_view form;
    std::string_view control;
    QStringList lines;
};

// At 96 dpi these three are the only captions on more than one line; every
// other button shows its caption on one line, or nothing.
const Wrapped kWrappedAt96[] = {
    {"frmcichlidsmall", "Command23", {"Previous", "Menu"}},
    {"frmmediumcichlid", "Command1", {"Previous", "Menu"}},
    {"frmcichlidlg", "Command23", {"Previous", "Menu"}},
};

QStringList expectedAt96(const FormDef &f, const ControlDef &c)
{
    for (const Wrapped &w : kWrappedAt96) {
        if (w.form == f.name && w.control == c.name)
            return w.lines;
    }
    return c.caption.empty() ? QStringList() : QStringList{qt::toQString(c.caption)};
}

// The caption's glyphs: the pixels where the button differs from a twin
// without a caption.
QImage glyphMask(qt::PushButton &button, const ControlDef &c)
{
    ControlDef bare = c;
    bare.caption = {};
    qt::PushButton twin(bare, button.parentWidget());
    twin.hide();
    const QImage with = button.grab().toImage(), without = twin.grab().toImage();
    QImage mask(with.size(), QImage::Format_Mono);
    mask.fill(0);
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            mask.setPixel(x, y, with.pixel(x, y) != without.pixel(x, y));
    return mask;
}

// Runs of rows that hold glyphs, each with the first and last column that
// does: one per line drawn.
struct Band {
    int top, bottom, left, right;
};

std::vector<Band> bands(const QImage &mask)
{
    std::vector<Band> found;
    bool open = false;
    for (int y = 0; y < mask.height(); ++y) {
        int left = -1, right = -1;
        for (int x = 0; x < mask.width(); ++x) {
            if (mask.pixelIndex(x, y) != 0) {
                left = left < 0 ? x : left;
                right = x;
            }
        }
        if (left < 0) {
            open = false;
            continue;
        }
        if (!open)
            found.push_back({y, y, left, right});
        Band &b = found.back();
        b.bottom = y;
        b.left = std::min(b.left, left);
        b.right = std::max(b.right, right);
        open = true;
    }
    return found;
}

// The columns one line's glyphs take when it is drawn alone, centred in the
// button's width, in its font.
std::pair<int, int> columnsAlone(const QString &line, const QWidget &button)
{
    QImage image(button.size(), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(button.logicalDpiX() / 0.0254));
    image.setDotsPerMeterY(qRound(button.logicalDpiY() / 0.0254));
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setFont(button.font());
        p.drawText(image.rect(), Qt::AlignCenter | Qt::TextSingleLine, line);
    }
    int left = -1, right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                left = left < 0 || x < left ? x : left;
                right = std::max(right, x);
            }
    return {left, right};
}

// No line starts or ends inside a word, or ends with a space; between two
// lines there are only the spaces the break consumed or left undrawn.
void expectBrokenAtSpaces(const QString &caption, const QStringList &lines, const std::string &at)
{
    qsizetype pos = 0;
    for (const QString &line : lines) {
        SCOPED_TRACE(at + ", line \"" + line.toStdString() + "\"");
        qsizetype start = pos;
        while (start < caption.size() && caption[start] == u' ' &&
               !caption.mid(start).startsWith(line))
            ++start;
        ASSERT_TRUE(caption.mid(start).startsWith(line)) << "not the caption's next text";
        EXPECT_FALSE(line.endsWith(u' ')) << "ends with a space";
        EXPECT_TRUE(start == 0 || caption[start - 1] == u' ') << "starts inside a word";
        pos = start + line.size();
        EXPECT_TRUE(pos == caption.size() || caption[pos] == u' ') << "ends inside a word";
    }
    EXPECT_EQ(caption.mid(pos).trimmed(), QString()) << at << ": text left out";
}

class ButtonCaptions : public EachFormAlone {};

TEST_P(ButtonCaptions, BreakOnlyAtSpacesAndAreDrawnCentredLineByLine)
{
    const FormDef &f = form();
    qt::FormWindow &w = shownWindow();
    const int dpi = w.logicalDpiY();
    for (const ControlDef &c : f.controls) {
        if (c.kind != Kind::CommandButton)
            continue;
        auto &button = *static_cast<qt::PushButton *>(w.control(c.id()));
        const std::string at =
            std::string(f.name) + "/" + describe(c.id()) + " at " + std::to_string(dpi) + " dpi";
        const QStringList lines = button.captionLines();
        // Where the lines are known, the glyphs are checked against them.
        const QStringList expected = dpi == 96 ? expectedAt96(f, c) : lines;
        if (dpi == 96) {
            EXPECT_EQ(joined(lines), joined(expected)) << at;
        }
        expectBrokenAtSpaces(qt::toQString(c.caption), lines, at);

        if (QWidget *had = w.focusWidget())
            had->clearFocus();
        const std::vector<Band> drawn = bands(glyphMask(button, c));
        ASSERT_EQ(drawn.size(), std::size_t(expected.size())) << at << ": bands of glyphs";
        for (qsizetype i = 0; i < expected.size(); ++i) {
            // A line cut by the button's top or bottom edge shows only part
            // of its glyphs.
            if (drawn[i].top == 0 || drawn[i].bottom == button.height() - 1)
                continue;
            const auto [left, right] = columnsAlone(expected[i], button);
            const std::string line = expected[i].toStdString();
            EXPECT_EQ(drawn[i].left, left) << at << ": \"" << line << "\" starts off centre";
            EXPECT_EQ(drawn[i].right, right) << at << ": \"" << line << "\" ends off centre";
        }
    }
}

// The focus mark and the caption share no pixel, on every button; where the
// glyphs leave any ring inside the frame free, the mark is a whole ring of
// 3:1 against the unfocused button.
TEST_P(ButtonCaptions, TheFocusMarkNeverTouchesTheGlyphs)
{
    const FormDef &f = form();
    qt::FormWindow &w = shownWindow();
    for (const ControlDef &c : f.controls) {
        if (c.kind != Kind::CommandButton)
            continue;
        auto &button = *static_cast<qt::PushButton *>(w.control(c.id()));
        const std::string at = std::string(f.name) + "/" + describe(c.id()) + " at " +
                               std::to_string(w.logicalDpiY()) + " dpi, " +
                               std::to_string(button.captionLines().size()) + " lines";
        if (QWidget *had = w.focusWidget())
            had->clearFocus();
        const QImage glyphs = glyphMask(button, c);
        const QImage plain = button.grab().toImage();
        button.setFocus();
        const QImage marked = button.grab().toImage();
        int shared = 0;
        QPoint first;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x)
                if (marked.pixel(x, y) != plain.pixel(x, y) && glyphs.pixelIndex(x, y) != 0) {
                    first = shared++ == 0 ? QPoint(x, y) : first;
                }
        EXPECT_EQ(shared, 0) << at << ": the mark crosses the glyphs, first at " << first.x() << ","
                             << first.y();
        const std::vector<Band> drawn = bands(glyphs);
        const bool ringFree =
            drawn.empty() || (drawn.front().top > 1 && drawn.back().bottom < plain.height() - 2 &&
                              std::all_of(drawn.begin(), drawn.end(), [&](const Band &b) {
                                  return b.left > 1 && b.right < plain.width() - 2;
                              }));
        if (ringFree) {
            EXPECT_GE(ringContrast(marked, plain), 3.0) << at;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, ButtonCaptions, everyForm(), formName);

// The rule on a small fixture in a monospaced face, where a line of the
// button holds exactly ten characters.
class ButtonCaptionRule : public testing::Test {
protected:
    void SetUp() override
    {
        button = std::make_unique<qt::PushButton>(def, nullptr);
        QFont mono(QStringLiteral("Liberation Mono"));
        mono.setPixelSize(12);
        button->setFont(mono);
        fitCells(10);
    }
    // Sizes the button so that its caption's room holds n characters.
    void fitCells(int n)
    {
        const qreal cell = QFontMetricsF(button->font()).horizontalAdvance(u'x');
        QStyleOptionButton opt;
        opt.initFrom(button.get());
        const int frame = button->width() -
                          button->style()
                              ->subElementRect(QStyle::SE_PushButtonContents, &opt, button.get())
                              .width();
        button->resize(int(n * cell + cell / 2) + frame, 40);
    }

    ControlDef def{.name = "fixture", .caption = "", .rect = {0, 0, 1500, 600}};
    std::unique_ptr<qt::PushButton> button;
};

TEST_F(ButtonCaptionRule, BreaksOnlyAtSpacesKeepingRunsAsLabelsDo)
{
    const struct {
        const char *caption;
        QStringList lines;
    } kCases[] = {
        {"abcd efgh ij", {"abcd efgh", "ij"}},
        {"abcdefghij", {"abcdefghij"}},
        // A word longer than the line stays whole; the space after it ends
        // its line.
        {"ab cdefghijklmn op", {"ab", "cdefghijklmn", "op"}},
        {"cdefghijklmn", {"cdefghijklmn"}},
        // Eight spaces of the run stay on line 1 (not drawn), the ninth is
        // consumed, the last five indent "cd".
        {"ab              cd", {"ab", "     cd"}},
    };
    for (const auto &c : kCases) {
        button->setText(QString::fromLatin1(c.caption));
        EXPECT_EQ(joined(button->captionLines()), joined(c.lines)) << '"' << c.caption << '"';
    }
}

// A style whose contents leave half the room.
class NarrowContents : public QProxyStyle {
public:
    QRect subElementRect(SubElement element, const QStyleOption *option,
                         const QWidget *widget) const override
    {
        QRect r = QProxyStyle::subElementRect(element, option, widget);
        if (element == SE_PushButtonContents)
            r.setWidth(r.width() / 2);
        return r;
    }
};

TEST_F(ButtonCaptionRule, IsLaidOutAgainWhenTheFontOrTheStyleChanges)
{
    button->setText(QStringLiteral("abcd efgh ij"));
    ASSERT_EQ(joined(button->captionLines()), "abcd efgh | ij");
    QFont larger = button->font();
    larger.setPixelSize(24);
    button->setFont(larger);
    EXPECT_EQ(joined(button->captionLines()), "abcd | efgh | ij");

    larger.setPixelSize(12);
    button->setFont(larger);
    ASSERT_EQ(joined(button->captionLines()), "abcd efgh | ij");
    NarrowContents narrow;
    button->setStyle(&narrow);
    EXPECT_EQ(joined(button->captionLines()), "abcd | efgh | ij");
    button->setStyle(nullptr);
}

}  // namespace
}  // namespace veltrano::testing_support
