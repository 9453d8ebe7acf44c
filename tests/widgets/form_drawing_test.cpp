// Every form of the catalogue drawn from its table: sizes, colours at chosen
// pixels, labels at their rectangles, buttons inside the client area.
#include "forms/all_forms.h"
#include "runtime/qt/widgets/form_window.h"
#include "runtime/qt/widgets/label_view.h"
#include "runtime/qt/widgets/units.h"
#include "tests/model_printers.h"
#include "tests/pixels.h"

#include "every_form.h"
#include "no_events.h"

#include <QIcon>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace veltrano::testing_support {
namespace {

class EveryForm : public testing::TestWithParam<const FormDef *> {};

bool insideAnyControl(const FormDef &f, QPoint p)
{
    for (const ControlDef &c : f.controls) {
        if (inPixels(c.rect).adjusted(-1, -1, 1, 1).contains(p))
            return true;
    }
    return false;
}

TEST_P(EveryForm, IsDrawnFromItsTable)
{
    const FormDef &f = *GetParam();
    NoEvents events;
    qt::FormWindow w(f, kAlone, events);
    w.placeAtClientRect();
    const QImage img = w.clientArea()->grab().toImage();
    const QRect client = inPixels(f.rect);
    ASSERT_EQ(img.size(), client.size());
    EXPECT_EQ(w.windowTitle().trimmed(), qt::toQString(f.caption));

    // The back colour wherever no control lies.
    int backChecked = 0;
    for (int y = 2; y < client.height() - 2; y += 7) {
        for (int x = 2; x < client.width() - 2; x += 7) {
            if (!insideAnyControl(f, {x, y})) {
                ++backChecked;
                ASSERT_EQ(img.pixelColor(x, y), qt::toQColor(f.back)) << "at " << x << "," << y;
            }
        }
    }
    EXPECT_GT(backChecked, 0);

    for (const ControlDef &c : f.controls) {
        const QRect r = inPixels(c.rect);
        QWidget *widget = w.control(c.id());
        ASSERT_NE(widget, nullptr) << c.name;
        if (c.kind == Kind::Image)
            continue;
        EXPECT_EQ(widget->geometry(), r) << c.name;
        if (c.kind == Kind::CommandButton) {
            // Every button lies wholly inside the client area.
            EXPECT_TRUE(QRect(QPoint(0, 0), client.size()).contains(r)) << c.name;
            continue;
        }
        // Opaque labels: their colour at the top corners, above any glyph.
        const QColor back = qt::toQColor(*c.back);
        const int right = std::min(r.right() - 1, client.width() - 1);
        EXPECT_EQ(img.pixelColor(r.left() + 1, r.top() + 1), back) << c.name;
        EXPECT_EQ(img.pixelColor(right, r.top() + 1), back) << c.name;
    }
}

TEST_P(EveryForm, EveryLabelShowsAllItsLines)
{
    const FormDef &f = *GetParam();
    NoEvents events;
    qt::FormWindow w(f, kAlone, events);
    for (const ControlDef &c : f.controls) {
        if (c.kind != Kind::Label)
            continue;
        auto *label = static_cast<qt::LabelView *>(w.control(c.id()));
        const double needed = double(label->lines().size()) * label->lineSpacing();
        EXPECT_LE(needed, label->height() + 1.0)
            << f.name << "/" << c.name << ": " << label->lines().size() << " lines";
    }
}

// The icon each window carries: the About box its own, the medium N-Z list
// none, every other form the application's.
constexpr const char *kApplicationIcon = ":/assets/app.ico";
constexpr struct {
    std::string_view form;
    const char *icon;  // nullptr: none
} kOwnIcons[] = {
    {"frmabout2", ":/assets/about.ico"},
    {"frmmediumcichlidnz", nullptr},
};

TEST_P(EveryForm, CarriesItsIcon)
{
    const FormDef &f = *GetParam();
    const char *expected = kApplicationIcon;
    for (const auto &own : kOwnIcons) {
        if (own.form == f.name)
            expected = own.icon;
    }
    NoEvents events;
    qt::FormWindow w(f, kAlone, events);
    if (expected == nullptr) {
        EXPECT_TRUE(w.windowIcon().isNull());
        return;
    }
    ASSERT_FALSE(w.windowIcon().isNull());
    const QIcon file(QString::fromLatin1(expected));
    for (const int size : {16, 32}) {
        const auto image = [size](const QIcon &i) {
            return i.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
        };
        EXPECT_EQ(image(w.windowIcon()), image(file)) << expected << " at " << size;
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, EveryForm, everyForm(), formName);

// Which built-in bitmap each picture of the main window draws, by what it
// shows: of the three bitmaps, each fitted to the picture's size, the one
// the picture is nearest to must be its own.
TEST(Form1Pictures, EachShowsItsOwnBitmap)
{
    constexpr struct {
        std::string_view control;
        const char *resource;
    } kPictures[] = {
        {"imgaloscar", ":/assets/aloscar.bmp"},
        {"imgangel", ":/assets/angelfish.bmp"},
        {"imgkrib", ":/assets/kribensis.bmp"},
    };
    const auto distance = [](const QImage &a, const QImage &b) {
        double sum = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                       std::abs(qBlue(p) - qBlue(q));
            }
        return sum / (a.width() * a.height());
    };
    NoEvents events;
    qt::FormWindow w(*catalogue().find("Form1"), kAlone, events);
    for (const auto &picture : kPictures) {
        const QImage shown = w.control({picture.control})->grab().toImage();
        const char *nearest = nullptr;
        double best = 1e9;
        for (const auto &candidate : kPictures) {
            const QImage bitmap =
                QImage(QString::fromLatin1(candidate.resource))
                    .scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(shown.format());
            if (const double d = distance(shown, bitmap); d < best) {
                best = d;
                nearest = candidate.resource;
            }
        }
        EXPECT_STREQ(nearest, picture.resource) << picture.control << " shows " << nearest;
    }
}

// Lengths round to the nearest pixel, halves up. The tables hold only
// multiples of 15, which any rule gets right, so the cases here are not.
TEST(TwipsToPixels, RoundsToTheNearestPixel)
{
    constexpr struct {
        Twips twips;
        int pixels;
    } kCases[] = {{0, 0},  {7, 0},  {8, 1},     {15, 1},    {22, 1},
                  {23, 2}, {29, 2}, {1440, 96}, {1447, 96}, {1448, 97}};
    for (const auto &c : kCases)
        EXPECT_EQ(toPixels(c.twips), c.pixels) << c.twips << " twips";
    EXPECT_EQ(qt::toPixels(Rect{.left = 8, .top = 22, .width = 7, .height = 23}),
              QRect(1, 1, 0, 2));
}

}  // namespace
}  // namespace veltrano::testing_support
