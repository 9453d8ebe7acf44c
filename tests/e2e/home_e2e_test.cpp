// The real binary under Xvfb and openbox: start-up, the main window, the
// About box and the three ways to end.
#include "e2e_support.h"

#include <functional>
#include <ostream>
#include <string>

namespace veltrano::e2e {
namespace {

TEST_F(ProgramTest, NoticeIsFirstAndAloneAndIgnoresKeys)
{
    ASSERT_TRUE(x.waitForWindow("Disclaimer", kPatience));
    EXPECT_EQ(x.windowTitles(), QStringList{"Disclaimer"});
    const QString notice = x.windowsNamed("Disclaimer").front();
    EXPECT_EQ(x.geometry(notice), QRect(76, 101, 446, 275));
    for (const char *k : {"Tab", "space", "Return", "Escape"})
        x.key(k);
    ASSERT_TRUE(x.sync(notice));
    EXPECT_EQ(x.windowTitles(), QStringList{"Disclaimer"});
    ASSERT_TRUE(waitUntilDrawn(x, notice, "frmdisclaimer"));
    const QImage shot = x.screenshot();
    EXPECT_EQ(shot.pixelColor(80, 105), QColor(0x80, 0, 0));      // maroon margin
    EXPECT_EQ(shot.pixelColor(120, 130), QColor(0xFF, 0xFF, 0));  // the yellow label
}

TEST_F(ProgramTest, ClosingTheNoticeShowsTheMainWindowAtItsPlace)
{
    const QString form1 = passNotice();
    ASSERT_FALSE(form1.isEmpty());
    EXPECT_EQ(x.windowTitles(), QStringList{"Veltrano DR-2"});
    const QRect g = x.geometry(form1);
    const int menuHeight = 39 - g.y();
    EXPECT_GT(menuHeight, 10);
    EXPECT_EQ(g, QRect(0, 39 - menuHeight, 638, 445 + menuHeight));
    const QImage shot = x.screenshot();
    EXPECT_EQ(shot.pixelColor(2, 41), QColor(0, 0xFF, 0xFF));     // client area, top left
    EXPECT_EQ(shot.pixelColor(637, 483), QColor(0, 0xFF, 0xFF));  // bottom right
    EXPECT_NE(shot.pixelColor(2, 37), QColor(0, 0xFF, 0xFF));     // the menu bar above
}

TEST_F(ProgramTest, AboutBoxOpensFromButtonAndMenuAndBlocksTheMainWindow)
{
    const QString form1 = passNotice();
    ASSERT_FALSE(form1.isEmpty());
    ASSERT_TRUE(waitUntilDrawn(x, form1, "Form1"));
    const QList<QPoint> titles = menuTitles();
    ASSERT_FALSE(titles.isEmpty());
    const QImage before = x.screenshot().copy(0, 21, 100, 463);
    clickControl("Veltrano DR-2", "Form1", "cmdabout");
    ASSERT_TRUE(opens("About..."));
    const QString about = x.windowsNamed("About...").front();
    EXPECT_EQ(x.geometry(about), QRect(102, 119, 399, 234));

    // Form1 takes no input: EXIT, its menu bar and its close box do nothing.
    // The close request goes straight to the window, as the window manager
    // would send it, so that it is in line with the clicks before the sync.
    clickControl("Veltrano DR-2", "Form1", "cmdexit");
    x.clickAt(titles.front().x(), titles.front().y());
    x.deleteWindow(form1);
    ASSERT_TRUE(x.sync(about)) << "the program ended or hung";
    EXPECT_FALSE(x.menuOpen());
    EXPECT_EQ(x.windowTitles(), (QStringList{"Veltrano DR-2", "About..."}));
    const QImage after = x.screenshot().copy(0, 21, 100, 463);
    EXPECT_EQ(after, before) << "Form1 changed while blocked";

    // "OK" closes it.
    clickControl("About...", "frmabout2", "Command1");
    ASSERT_TRUE(x.waitForNoWindow("About...", kPatience));

    // Window > About, then the close box.
    openMenu(2);
    x.key("Down");
    x.key("Down");
    x.key("Return");
    ASSERT_TRUE(x.waitForWindow("About...", kPatience));
    x.closeWindow(x.windowsNamed("About...").front());
    ASSERT_TRUE(x.waitForNoWindow("About...", kPatience));
    EXPECT_EQ(x.windowTitles(), QStringList{"Veltrano DR-2"});
}

struct EndCase {
    const char *name;
    std::function<void(ProgramTest &, const QString &form1)> act;
};

void PrintTo(const EndCase &c, std::ostream *os) { *os << c.name; }

class EndTest : public ProgramTest, public testing::WithParamInterface<EndCase> {};

TEST_P(EndTest, EndsWithStatusZero)
{
    const QString form1 = passNotice();
    ASSERT_FALSE(form1.isEmpty());
    GetParam().act(*this, form1);
    const auto status = x.waitForExit(kPatience);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_EQ(*status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Main, EndTest,
    testing::Values(EndCase{"ExitButton",
                            [](ProgramTest &t, const QString &) {
                                t.clickControl("Veltrano DR-2", "Form1", "cmdexit");
                            }},
                    EndCase{"FileExit",
                            [](ProgramTest &t, const QString &) {
                                t.openMenu(0);
                                t.x.key("Down");
                                t.x.key("Return");
                            }},
                    EndCase{"CloseBox",
                            [](ProgramTest &t, const QString &form1) { t.x.closeWindow(form1); }}),
    [](const testing::TestParamInfo<EndCase> &info) { return std::string(info.param.name); });

TEST(ProgramArguments, QtOptionsChangeNothing)
{
    QTemporaryDir dir;
    QFile sheet(dir.filePath("red.qss"));
    ASSERT_TRUE(sheet.open(QIODevice::WriteOnly));
    sheet.write("* { background: red; color: red; }");
    sheet.close();

    auto noticePixels = [](const QStringList &args) {
        XSession x;
        EXPECT_TRUE(x.ok()) << x.problem();
        x.startProgram(args);
        if (!x.waitForWindow("Disclaimer", kPatience)) {
            ADD_FAILURE() << "no notice with " << args.join(' ').toStdString() << ": "
                          << x.describe();
            return QImage();
        }
        // Drawn in its own colours; a style sheet that won would never get
        // there, and the comparison below says how it differs.
        ProgramTest::waitUntilDrawn(x, x.windowsNamed("Disclaimer").value(0), "frmdisclaimer");
        const QImage shot = x.screenshot().copy(76, 101, 446, 275);
        x.closeWindow(x.windowsNamed("Disclaimer").value(0));
        EXPECT_TRUE(x.waitForWindow("Veltrano DR-2", kPatience));
        return shot;
    };
    const QImage plain = noticePixels({});
    const QImage withOptions = noticePixels(
        {"-stylesheet", sheet.fileName(), "-style", "windows", "-reverse", "-platform", "offscreen",
         "-platformpluginpath", dir.path(), "--help", QString::fromLatin1("\xff\xfe")});
    ASSERT_FALSE(plain.isNull());
    EXPECT_EQ(plain, withOptions);
}

}  // namespace
}  // namespace veltrano::e2e
