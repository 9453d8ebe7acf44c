// The browsing windows and species pages under a real window manager.
#include "e2e_support.h"

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace veltrano::e2e {
namespace {

TEST_F(ProgramTest, SpaceRightAfterTheNoticeOpensTheCichlidSelector)
{
    ASSERT_FALSE(passNotice().isEmpty());
    x.key("space");
    ASSERT_TRUE(opens("Cichlids"));
    EXPECT_EQ(x.geometry(x.windowsNamed("Cichlids").front()), QRect(141, 125, 260, 122));
}

TEST_F(ProgramTest, EachSelectorsCloseBoxStepsBackOneWindow)
{
    ASSERT_FALSE(passNotice().isEmpty());
    clickControl(kForm1, "Form1", "cmdcichlids");
    ASSERT_TRUE(opens("Cichlids"));
    clickControl("Cichlids", "frmcichlids", "cmdsacichlid");
    ASSERT_TRUE(opens("Size of Cichlid"));
    EXPECT_EQ(x.geometry(x.windowsNamed("Size of Cichlid").front()), QRect(173, 166, 303, 118));
    x.closeWindow(x.windowsNamed("Size of Cichlid").front());
    ASSERT_TRUE(opens("Cichlids"));
    EXPECT_EQ(x.windowTitles(), (QStringList{kForm1, "Cichlids"}));
    x.closeWindow(x.windowsNamed("Cichlids").front());
    ASSERT_TRUE(opens(kForm1));
    clickControl(kForm1, "Form1", "cmdcatfish");
    ASSERT_TRUE(opens("Catfish"));
    EXPECT_EQ(x.geometry(x.windowsNamed("Catfish").front()), QRect(171, 140, 311, 138));
    x.closeWindow(x.windowsNamed("Catfish").front());
    ASSERT_TRUE(opens(kForm1));
    EXPECT_EQ(x.windowTitles(), QStringList{kForm1});
}

TEST_F(ProgramTest, DeepestChainLeavesFiveWindowsWithOnlyTheTopTakingInput)
{
    ASSERT_FALSE(passNotice().isEmpty());
    openMediumList();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(waitUntilDrawn(x, x.windowsNamed("Medium Sized Cichlids (A-M)").front(),
                               "frmmediumcichlid"));
    const QImage covered = x.screenshot();
    clickControl("Medium Sized Cichlids (A-M)", "frmmediumcichlid", "cmdmedcichnz");
    ASSERT_TRUE(opens("Medium Sized Cichlids (N-Z)"));
    const QStringList chain = {kForm1, "Cichlids", "Size of Cichlid", "Medium Sized Cichlids (A-M)",
                               "Medium Sized Cichlids (N-Z)"};
    EXPECT_EQ(x.windowTitles(), chain);

    // Clicks and close requests on the windows beneath do nothing. The close
    // request goes straight to the window, in line with the click before the
    // sync.
    const QString top = x.windowsNamed("Medium Sized Cichlids (N-Z)").front();
    clickControl("Size of Cichlid", "frmcichsizesa", "Command4");
    x.deleteWindow(x.windowsNamed("Cichlids").front());
    ASSERT_TRUE(x.sync(top)) << "the program ended or hung";
    EXPECT_EQ(x.windowTitles(), chain);
    EXPECT_EQ(x.activeWindow(), top);
    // What still shows of the windows beneath is as it was before the top
    // one opened: the A-M list's strip left of the N-Z list, and the part
    // of Form1 left of every other window.
    const QRect am = x.geometry(x.windowsNamed("Medium Sized Cichlids (A-M)").front());
    const QRect nz = x.geometry(top);
    const QRect amStrip(am.x(), am.y(), nz.x() - 1 - am.x(), am.height());
    const QRect form1Strip(0, 39, 90, 445);
    const QImage now = x.screenshot();
    ASSERT_GT(amStrip.width(), 0);
    EXPECT_EQ(now.copy(amStrip), covered.copy(amStrip));
    EXPECT_EQ(now.copy(form1Strip), covered.copy(form1Strip));

    const std::vector<std::pair<QString, std::pair<const char *, const char *>>> back = {
        {"Medium Sized Cichlids (N-Z)", {"frmmediumcichlidnz", "Command23"}},
        {"Medium Sized Cichlids (A-M)", {"frmmediumcichlid", "Command1"}},
        {"Size of Cichlid", {"frmcichsizesa", "Command4"}},
        {"Cichlids", {"frmcichlids", "Command1"}},
    };
    for (const auto &[title, control] : back) {
        ASSERT_TRUE(opens(title)) << title.toStdString();
        clickControl(title, control.first, control.second);
        ASSERT_TRUE(x.waitForNoWindow(title, kPatience)) << title.toStdString();
    }
    EXPECT_TRUE(opens(kForm1));
    EXPECT_EQ(x.windowTitles(), QStringList{kForm1});
}

TEST_F(ProgramTest, ViewMenuOpensTheLargeNzListOverTheMainWindowWithAnEmptyTitle)
{
    ASSERT_FALSE(passNotice().isEmpty());
    openMenu(1);
    for (const char *k : {"Down", "Right", "Right", "Down", "Down", "Right", "Down", "Return"})
        x.key(k);
    ASSERT_TRUE(opens(" "));
    EXPECT_EQ(x.windowTitles(), (QStringList{kForm1, " "}));
    const QString id = x.windowsNamed(" ").front();
    EXPECT_EQ(x.geometry(id), QRect(101, 121, 446, 295));
    EXPECT_TRUE(x.tool("xprop", {"-id", id, "_NET_WM_NAME"}).contains("\" \""));
    clickControl(" ", "frmcichlidlgnz", "Command20");
    ASSERT_TRUE(x.waitForNoWindow(" ", kPatience));
    EXPECT_TRUE(opens(kForm1));
}

struct PageCase {
    const char *picture;
    const char *title;
    QRect client;
};

void PrintTo(const PageCase &c, std::ostream *os) { *os << c.picture; }

class PageTest : public ProgramTest, public testing::WithParamInterface<PageCase> {};

TEST_P(PageTest, PictureOpensItsPageAtItsPlaceAndPreviousMenuReturns)
{
    const PageCase &c = GetParam();
    ASSERT_FALSE(passNotice().isEmpty());
    clickControl(kForm1, "Form1", c.picture);
    ASSERT_TRUE(opens(c.title));
    EXPECT_EQ(x.geometry(x.windowsNamed(c.title).front()), c.client);
    // The blue back colour in the gap left of the title label, once drawn.
    EXPECT_TRUE(XSession::waitFor(
        [&] {
            return x.screenshot().pixelColor(c.client.x() + 350, c.client.y() + 2) ==
                   QColor(0, 0, 0xFF);
        },
        kPatience));
    x.key("Tab");
    x.key("space");
    ASSERT_TRUE(x.waitForNoWindow(c.title, kPatience));
    EXPECT_TRUE(opens(kForm1));
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PageTest,
    testing::Values(PageCase{"imgaloscar", "Oscar (Astronotus ocellatus)", {5, 20, 633, 452}},
                    PageCase{"imgangel", "Angelfish (Pterophyllum scalare)", {4, 22, 634, 448}},
                    PageCase{"imgkrib", "Kribensis (Pelvicachromis pulcher)", {4, 25, 631, 447}}),
    [](const testing::TestParamInfo<PageCase> &info) { return std::string(info.param.picture); });

TEST_F(ProgramTest, EartheaterOpensFromTheMediumListAndClosesBackToIt)
{
    ASSERT_FALSE(passNotice().isEmpty());
    openMenu(1);
    for (const char *k : {"Down", "Right", "Right", "Down", "Right", "Return"})
        x.key(k);
    ASSERT_TRUE(opens("Medium Sized Cichlids (A-M)"));
    x.key("space");  // the focus starts on "Eartheater"
    ASSERT_TRUE(opens("Eartheater (Geophagus jurupari)"));
    EXPECT_EQ(x.geometry(x.windowsNamed("Eartheater (Geophagus jurupari)").front()),
              QRect(3, 22, 636, 451));
    x.closeWindow(x.windowsNamed("Eartheater (Geophagus jurupari)").front());
    ASSERT_TRUE(opens("Medium Sized Cichlids (A-M)"));
    EXPECT_EQ(x.windowTitles(), (QStringList{kForm1, "Medium Sized Cichlids (A-M)"}));
}

// With a desktop's large-text setting (fonts at 120 dpi on the 96-dpi
// grid), the catfish selector's captions keep every word whole: one line
// of glyphs per word, "Miscellaneous" among them, centred on its button.
class LargeText : public ProgramTest {
public:
    void SetUp() override
    {
        ASSERT_TRUE(x.ok()) << x.problem();
        QProcessEnvironment env;
        env.insert("QT_FONT_DPI", "120");
        env.insert("QT_ENABLE_HIGHDPI_SCALING", "0");
        x.startProgram({}, env);
    }
};

TEST_F(LargeText, TheCatfishSelectorKeepsEveryWordOfItsCaptionsWhole)
{
    ASSERT_FALSE(passNotice().isEmpty());
    clickControl(kForm1, "Form1", "cmdcatfish");
    ASSERT_TRUE(opens("Catfish"));
    const QString id = x.windowsNamed("Catfish").front();
    ASSERT_TRUE(waitUntilDrawn(x, id, "frmcatfish"));
    const QImage shot = x.screenshot();
    const QRect client = clientArea(x, id, *catalogue().find("frmcatfish"));
    const struct {
        std::string_view control;
        int lines;
    } kButtons[] = {{"Command1", 1}, {"Command2", 1}, {"Command3", 1}, {"Command4", 2}};
    for (const auto &b : kButtons) {
        const ControlDef *button = catalogue().find("frmcatfish")->find({b.control});
        ASSERT_NE(button, nullptr) << b.control;
        const QRect r = inPixels(button->rect).translated(client.topLeft());
        // Rows of dark glyph pixels, clear of the frame and the focus mark.
        int bands = 0, left = r.right(), right = r.left();
        bool inBand = false;
        for (int y = r.top() + 4; y <= r.bottom() - 4; ++y) {
            bool dark = false;
            for (int px = r.left() + 1; px < r.right(); ++px) {
                if (qGray(shot.pixel(px, y)) < 100 && px > r.left() + 3 && px < r.right() - 3)
                    dark = true;
                if (qGray(shot.pixel(px, y)) < 100 && y > r.top() + 4 && y < r.bottom() - 4) {
                    left = std::min(left, px);
                    right = std::max(right, px);
                }
            }
            bands += dark && !inBand;
            inBand = dark;
        }
        EXPECT_EQ(bands, b.lines) << b.control << ": lines of glyphs";
        EXPECT_LE(std::abs((left + right) - (r.left() + r.right())), 3)
            << b.control << ": glyphs from " << left << " to " << right << " on a button from "
            << r.left() << " to " << r.right();
    }
}

}  // namespace
}  // namespace veltrano::e2e
