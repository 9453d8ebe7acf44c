// The program in hostile surroundings: each case has a bounded outcome.
#include "e2e_support.h"

#include <QElapsedTimer>

namespace veltrano::e2e {
namespace {

TEST(Hostile, NoDisplayGivesOneLineAndANonZeroExitAtOnce)
{
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM has to go as well as the two display names: a value inherited from the test
    // run, such as "offscreen", would let Qt start with no display at all.
    for (const char *v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        e.remove(v);
    p.setProcessEnvironment(e);
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral(VELTRANO_BINARY), {});
    ASSERT_TRUE(p.waitForFinished(5000)) << "it hung";
    // The wait above allows five seconds and this allows two, so a slow end is told apart from a
    // hang.
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "it crashed";
    EXPECT_NE(p.exitCode(), 0);
    // Empty parts are skipped, so the newline that ends the message does not count as a second
    // line.
    const QStringList lines =
        QString::fromLocal8Bit(p.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
}

TEST(Hostile, AnUnreachableDisplayEndsAtOnceWithoutACrash)
{
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    // An inherited platform name could keep Qt from trying the display set on the next line.
    e.remove("QT_QPA_PLATFORM");
    e.insert("DISPLAY", ":4999");
    p.setProcessEnvironment(e);
    p.start(QStringLiteral(VELTRANO_BINARY), {});
    ASSERT_TRUE(p.waitForFinished(5000)) << "it hung";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "it crashed";
    EXPECT_NE(p.exitCode(), 0);
}

TEST(Hostile, WithoutAWindowManagerItStartsAndEndsByExit)
{
    // The fixture's passNotice waits for an active window, so this test goes by window id instead:
    // searchWindows finds the windows, deleteWindow asks the notice to close and clickControlIn
    // presses the button.
    XSession x(XSession::Manager::Absent);
    ASSERT_TRUE(x.ok()) << x.problem();
    x.startProgram();
    ASSERT_TRUE(
        XSession::waitFor([&] { return !x.searchWindows("Disclaimer").isEmpty(); }, kPatience));
    EXPECT_EQ(x.geometry(x.searchWindows("Disclaimer").front()), QRect(76, 101, 446, 275));
    x.deleteWindow(x.searchWindows("Disclaimer").front());
    ASSERT_TRUE(
        XSession::waitFor([&] { return !x.searchWindows("Veltrano DR-2").isEmpty(); }, kPatience));
    const QString form1 = x.searchWindows("Veltrano DR-2").front();
    // The click comes only after the back colour shows, as a window can be found before its
    // contents are drawn.
    ASSERT_TRUE(ProgramTest::waitUntilDrawn(x, form1, "Form1"));
    ProgramTest::clickControlIn(x, form1, "Form1", "cmdexit");
    const auto status = x.waitForExit(kPatience);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0);
}

TEST(Hostile, TheXServerGoingAwayEndsTheProcessWithinASecond)
{
    XSession x;
    ASSERT_TRUE(x.ok()) << x.problem();
    x.startProgram();
    ASSERT_TRUE(x.waitForWindow("Disclaimer", kPatience));
    // Started before the kill, so the measured second includes the time killServer itself takes.
    QElapsedTimer t;
    t.start();
    x.killServer();
    ASSERT_TRUE(x.program().waitForFinished(5000)) << "still running after the server went";
    EXPECT_LT(t.elapsed(), 1000);
}

TEST(Hostile, WithoutTheLiberationFontsItStillStarts)
{
    // Declared before the session, so the directory with the font configuration is removed only
    // after the session is destroyed.
    QTemporaryDir dir;
    QFile conf(dir.filePath("fonts.conf"));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    // Only the DejaVu directory is listed, which keeps fonts installed elsewhere out of reach, and
    // the cache goes to the temporary directory.
    conf.write("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
               "<dir>/usr/share/fonts/truetype/dejavu</dir>\n<cachedir>" +
               dir.path().toUtf8() + "</cachedir>\n</fontconfig>\n");
    conf.close();
    XSession x;
    ASSERT_TRUE(x.ok()) << x.problem();
    QProcessEnvironment env;
    env.insert("FONTCONFIG_FILE", conf.fileName());
    x.startProgram({}, env);
    ASSERT_TRUE(x.waitForWindow("Disclaimer", kPatience));
    x.closeWindow(x.windowsNamed("Disclaimer").front());
    EXPECT_TRUE(x.waitForWindow("Veltrano DR-2", kPatience));
    EXPECT_EQ(x.program().state(), QProcess::Running);
}

TEST(Hostile, OnWaylandAndXTogetherItRunsOnX)
{
    XSession x;
    ASSERT_TRUE(x.ok()) << x.problem();
    QProcessEnvironment env;
    env.insert("WAYLAND_DISPLAY", "wayland-veltrano-test");
    env.insert("XDG_SESSION_TYPE", "wayland");
    x.startProgram({}, env);
    // The wait looks on the X server of this session, so a notice shown through Wayland would not
    // be found.
    ASSERT_TRUE(x.waitForWindow("Disclaimer", kPatience));
    EXPECT_EQ(x.geometry(x.windowsNamed("Disclaimer").front()), QRect(76, 101, 446, 275));
}

TEST(Hostile, ThousandsOfArgumentsChangeNothing)
{
    QStringList args;
    // Each pass adds two arguments, 10000 in all: "-0" to "-4999", each followed by the same four
    // non-option characters.
    for (int i = 0; i < 5000; ++i)
        args << QStringLiteral("-%1").arg(i) << QString::fromLatin1("\xc3\x28\xa0\xa1");
    XSession x;
    ASSERT_TRUE(x.ok()) << x.problem();
    x.startProgram(args);
    ASSERT_TRUE(x.waitForWindow("Disclaimer", kPatience));
    EXPECT_EQ(x.windowTitles(), QStringList{"Disclaimer"});
    EXPECT_EQ(x.geometry(x.windowsNamed("Disclaimer").front()), QRect(76, 101, 446, 275));
}

}  // namespace
}  // namespace veltrano::e2e
