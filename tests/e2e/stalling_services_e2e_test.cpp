// Desktop services that never answer, each case on a private session bus
// with stand-ins of its own (desktop_stand_ins.py): the program shows its
// notice within a second (on a machine too loaded for that, well within a
// second of a start with no services), lets it be closed, and ends by its
// EXIT button.
#include "e2e_support.h"

#include <QDir>
#include <QElapsedTimer>

#include <algorithm>

namespace veltrano::e2e {
namespace {

// The stand-ins of one surrounding, stopped when this goes.
class StandIns {
public:
    explicit StandIns(const QString &surrounding)
    {
        process_.start(QStringLiteral(VELTRANO_PYTHON),
                       {QStringLiteral(VELTRANO_STAND_INS), surrounding});
        XSession::waitFor(
            [&] {
                process_.waitForReadyRead(100);
                readLines();
                return ready_ || process_.state() != QProcess::Running;
            },
            kPatience);
    }
    ~StandIns()
    {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(2000);
    }
    StandIns(const StandIns &) = delete;
    StandIns &operator=(const StandIns &) = delete;

    bool ready() const { return ready_; }
    const QProcessEnvironment &env() const { return env_; }
    // Tells the stand-ins to do something: "freeze" stops the session bus.
    void order(const QByteArray &what) { process_.write(what + '\n'); }
    // What the stand-ins have said so far: "asked WHAT" where the program
    // reached one of them, "froze session" on the order.
    QStringList said()
    {
        process_.waitForReadyRead(0);
        readLines();
        return said_;
    }

private:
    void readLines()
    {
        out_ += process_.readAllStandardOutput();
        for (qsizetype end; (end = out_.indexOf('\n')) >= 0; out_.remove(0, end + 1)) {
            const QString line = QString::fromUtf8(out_.left(end));
            if (line == QLatin1String("ready"))
                ready_ = true;
            else if (const qsizetype eq = line.indexOf('='); eq > 0)
                env_.insert(line.left(eq), line.mid(eq + 1));
            else
                said_ << line;
        }
    }

    QProcess process_;
    QByteArray out_;
    bool ready_ = false;
    QProcessEnvironment env_;
    QStringList said_;
};

struct Surrounding {
    const char *name;
    const char *standIns;  // the case of desktop_stand_ins.py
    // What the program must ask of the stand-ins, so the case is no empty
    // run, or what it must never ask (the portal theme's settings reads).
    const char *asked;
    const char *unasked = nullptr;
    const char *platformTheme = nullptr;  // QT_QPA_PLATFORMTHEME
};

const Surrounding kSurroundings[] = {
    {"SilentSessionSocket", "silent-session", "socket"},
    {"SessionBusSilentAfterAuthentication", "mute-session", "socket"},
    {"SilentAccessibilitySocket", "silent-a11y-socket", "socket"},
    {"AccessibilitySocketSilentAfterAuthentication", "mute-a11y-socket", "socket"},
    {"SilentStatusProperties", "silent-status", "org.a11y.Status.IsEnabled"},
    {"SilentRegistry", "silent-registry", "org.freedesktop.DBus.Peer.Ping"},
    {"SilentPortalAskedForAsTheme", "silent-portal", nullptr, "org.freedesktop.portal.Settings",
     "xdgdesktopportal"},
};

void PrintTo(const Surrounding &s, std::ostream *os) { *os << s.name; }

class StallingServices : public testing::TestWithParam<Surrounding> {};

// How long the program takes to show its notice in this session right now
// with no bus to ask at all (an address where none can listen fails at
// once): on a loaded machine that alone can near a second.
qint64 msToNoticeWithoutServices(XSession &x)
{
    QProcessEnvironment none;
    none.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                QStringLiteral("unix:path=/dev/null/no-bus"));
    QElapsedTimer t;
    t.start();
    x.startProgram({}, none, {QStringLiteral("AT_SPI_BUS_ADDRESS")});
    if (!x.waitForWindow("Disclaimer", kPatience))
        return -1;
    const qint64 ms = t.elapsed();
    x.program().kill();
    x.program().waitForFinished(5000);
    return ms;
}

// Closes the notice with its close box and ends the program by Form1's EXIT.
void passNoticeAndExit(XSession &x)
{
    x.closeWindow(x.windowsNamed("Disclaimer").front());
    ASSERT_TRUE(x.waitForWindow(kForm1, kPatience)) << x.describe();
    const QString form1 = x.windowsNamed(kForm1).front();
    ASSERT_TRUE(ProgramTest::waitUntilDrawn(x, form1, "Form1")) << x.describe();
    ProgramTest::clickControlIn(x, form1, "Form1", "cmdexit");
    const auto status = x.waitForExit(kPatience);
    ASSERT_TRUE(status.has_value()) << "no normal exit: " << x.describe();
    EXPECT_EQ(*status, 0);
}

TEST_P(StallingServices, NoticeWithinASecondThenFormOneAndExit)
{
    const Surrounding &s = GetParam();
    StandIns standIns(QString::fromLatin1(s.standIns));
    ASSERT_TRUE(standIns.ready()) << "the stand-ins did not start";
    XSession x;
    ASSERT_TRUE(x.ok()) << x.problem();
    QProcessEnvironment env = standIns.env();
    if (s.platformTheme != nullptr)
        env.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), s.platformTheme);

    const qint64 plain = msToNoticeWithoutServices(x);
    ASSERT_GE(plain, 0) << "no notice without services: " << x.describe();

    QElapsedTimer t;
    t.start();
    x.startProgram({}, env);
    ASSERT_TRUE(x.waitForWindow("Disclaimer", kPatience)) << x.describe();
    const qint64 toNotice = t.elapsed();
    // Within a second or, on a machine loaded so that a start alone nears
    // one, within 800 ms of that start: a wait on a silent service left to
    // the libraries would run for many seconds, the program's own for a
    // fifth of one.
    EXPECT_LT(toNotice, std::max<qint64>(1000, plain + 800))
        << "the notice took " << toNotice << " ms, " << plain << " ms without services";
    passNoticeAndExit(x);

    const QStringList said = standIns.said();
    if (s.asked != nullptr) {
        EXPECT_TRUE(said.contains(QStringLiteral("asked ") + s.asked))
            << said.join(", ").toStdString();
    }
    if (s.unasked != nullptr) {
        EXPECT_TRUE(said.filter(QStringLiteral("asked ") + s.unasked).isEmpty())
            << said.join(", ").toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Desktop, StallingServices, testing::ValuesIn(kSurroundings),
                         [](const testing::TestParamInfo<Surrounding> &i) {
                             return std::string(i.param.name);
                         });

// A session bus that answers at the start and stops answering while the
// program runs: nothing in the windows waits on it.
TEST(StallingServicesLater, SessionBusFrozenWhileRunning)
{
    StandIns standIns(QStringLiteral("session"));
    ASSERT_TRUE(standIns.ready()) << "the stand-ins did not start";
    XSession x;
    ASSERT_TRUE(x.ok()) << x.problem();
    x.startProgram({}, standIns.env());
    ASSERT_TRUE(x.waitForWindow("Disclaimer", kPatience)) << x.describe();
    standIns.order("freeze");
    ASSERT_TRUE(
        XSession::waitFor([&] { return standIns.said().contains("froze session"); }, kPatience));
    passNoticeAndExit(x);
}

// Without XDG_RUNTIME_DIR Qt would make a runtime folder in the temporary
// directory; the program writes nothing there.
TEST(StallingServicesLater, NoRuntimeFolderWithoutXdgRuntimeDir)
{
    QTemporaryDir temp, home;
    ASSERT_TRUE(temp.isValid() && home.isValid());
    XSession x;
    ASSERT_TRUE(x.ok()) << x.problem();
    QProcessEnvironment env;
    env.insert(QStringLiteral("TMPDIR"), temp.path());
    env.insert(QStringLiteral("HOME"), home.path());
    x.startProgram({}, env, {QStringLiteral("XDG_RUNTIME_DIR")});
    ASSERT_TRUE(x.waitForWindow("Disclaimer", kPatience)) << x.describe();
    passNoticeAndExit(x);
    for (const QTemporaryDir *d : {&temp, &home}) {
        const QStringList left =
            QDir(d->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_TRUE(left.isEmpty())
            << d->path().toStdString() << ": " << left.join(' ').toStdString();
    }
}

}  // namespace
}  // namespace veltrano::e2e
