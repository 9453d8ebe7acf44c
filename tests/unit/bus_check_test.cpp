#include "runtime/bus_check/addresses.h"
#include "runtime/bus_check/look.h"
#include "runtime/bus_check/report.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace veltrano::bus_check {
namespace {

using namespace std::chrono_literals;

struct ListCase {
    const char *name;
    std::string list;
    std::vector<std::string> entries;
};

void PrintTo(const ListCase &c, std::ostream *os) { *os << c.name; }

class CheckableEntries : public testing::TestWithParam<ListCase> {};

// Only what the check can try through the library reaches it, whole and in
// order; everything else is dropped, never passed on.
TEST_P(CheckableEntries, KeepsUnixAndTcpEntriesWholeAndInOrder)
{
    EXPECT_EQ(checkableEntries(GetParam().list), GetParam().entries);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, CheckableEntries,
    testing::Values(
        ListCase{"Empty", "", {}}, ListCase{"OnlySeparators", ";;;", {}},
        ListCase{"One", "unix:path=/run/user/1000/bus", {"unix:path=/run/user/1000/bus"}},
        ListCase{"GuidAndEscapesKept",
                 "unix:path=/tmp/a%3bb,guid=0123456789abcdef0123456789abcdef",
                 {"unix:path=/tmp/a%3bb,guid=0123456789abcdef0123456789abcdef"}},
        ListCase{"TcpThenUnix",
                 "tcp:host=127.0.0.1,port=4;unix:abstract=/tmp/x",
                 {"tcp:host=127.0.0.1,port=4", "unix:abstract=/tmp/x"}},
        ListCase{"CommandsAndLaunchersDropped",
                 "unixexec:path=/bin/sh,argv1=-c;autolaunch:;launchd:env=X;nonce-tcp:port=1;"
                 "x-machine-unix:pid=1;unix:path=/b",
                 {"unix:path=/b"}},
        ListCase{"EmptyEntriesAndTrailingSeparator",
                 ";unix:path=/a;;unix:path=/b;",
                 {"unix:path=/a", "unix:path=/b"}},
        ListCase{"TransportNamesAreExact", "UNIX:path=/a;unix;unixpath=/a;tcp", {}},
        // What a list may cost is bounded: four entries, each of a size an
        // address can have, from the list's first 4 KiB.
        ListCase{"FirstFourEntriesOnly",
                 "unix:path=/1;unix:path=/2;autolaunch:;unix:path=/3;tcp:host=a,port=4;"
                 "unix:path=/5",
                 {"unix:path=/1", "unix:path=/2", "unix:path=/3", "tcp:host=a,port=4"}},
        ListCase{"OverlongEntryDropped",
                 "unix:path=/" + std::string(kMaxEntryBytes, 'a') + ";unix:path=/b",
                 {"unix:path=/b"}},
        ListCase{"EntryCutByTheListsBoundDropped",
                 "unix:path=/a;" + std::string(kMaxListBytes - 24, 'x') + ";unix:path=/long/bus",
                 {"unix:path=/a"}},
        ListCase{"EntryEndingAtTheListsBoundKept",
                 std::string(kMaxListBytes - 13, 'x') + ";unix:path=/b",
                 {"unix:path=/b"}},
        ListCase{"SpacesAndControlsDropped",
                 "unix:path=/a b;unix:path=/a\tb;unix:path=/a\x7f;unix:path=/c",
                 {"unix:path=/c"}}),
    [](const testing::TestParamInfo<ListCase> &i) { return std::string(i.param.name); });

// A socket of this user's in a folder, as a desktop makes $XDG_RUNTIME_DIR/bus.
class RuntimeFolder : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/veltrano-rt-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        base_ = pattern;
    }
    void TearDown() override
    {
        for (const std::string &p : made_)
            ::unlink(p.c_str());
        for (auto d = folders_.rbegin(); d != folders_.rend(); ++d)
            ::rmdir(d->c_str());
        ::rmdir(base_.c_str());
    }
    std::string folder(const std::string &name)
    {
        const std::string path = base_ + "/" + name;
        EXPECT_EQ(::mkdir(path.c_str(), 0700), 0) << path;
        folders_.push_back(path);
        return path;
    }
    void bind(const std::string &path)
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un sa{};
        sa.sun_family = AF_UNIX;
        ASSERT_LT(path.size(), sizeof sa.sun_path);
        std::memcpy(sa.sun_path, path.c_str(), path.size());
        EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr *>(&sa), sizeof sa), 0) << path;
        ::close(fd);
        made_.push_back(path);
    }
    std::string base_;
    std::vector<std::string> folders_, made_;
};

TEST_F(RuntimeFolder, NamesTheSocketThereEscapedAsAnAddressValue)
{
    const std::string dir = folder("a b,c;d%e=f");
    bind(dir + "/bus");
    std::string escaped = base_ + "/a%20b%2cc%3bd%25e%3df/bus";
    EXPECT_EQ(runtimeFolderBus(dir), "unix:path=" + escaped);
    EXPECT_EQ(checkableEntries(runtimeFolderBus(dir)).size(), 1u);
}

TEST_F(RuntimeFolder, NamesNothingWithoutASocketThere)
{
    EXPECT_EQ(runtimeFolderBus(""), "");
    EXPECT_EQ(runtimeFolderBus(folder("empty")), "");
    const std::string notSocket = folder("plain") + "/bus";
    EXPECT_EQ(::mkdir(notSocket.c_str(), 0700), 0);
    folders_.push_back(notSocket);
    EXPECT_EQ(runtimeFolderBus(base_ + "/plain"), "");
}

// A bus socket in the runtime folder that is another user's is not this
// user's session bus, whatever it says.
TEST_F(RuntimeFolder, NamesNoSocketOfAnotherUsers)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a socket to another user takes root";
    const passwd *nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const std::string dir = folder("theirs");
    bind(dir + "/bus");
    ASSERT_EQ(::chown((dir + "/bus").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    EXPECT_EQ(runtimeFolderBus(dir), "");
}

struct ReportCase {
    const char *name;
    std::string said;
    // What the report holds: "-" for nothing said, else "none" or the
    // entry's number; the accessibility verdict as its line, without the
    // line's end, or "-".
    const char *session;
    std::string accessibility;
};

void PrintTo(const ReportCase &c, std::ostream *os) { *os << c.name; }

class ReadReport : public testing::TestWithParam<ReportCase> {};

// The program takes from the look only what may stand there, in its place;
// from the first line that is anything else, the look counts as silent.
TEST_P(ReadReport, TakesOnlyWellFormedVerdictsInTheirPlace)
{
    const ReportCase &c = GetParam();
    const Report r = readReport(c.said, 2);
    const std::string session =
        !r.session ? "-" : (*r.session ? std::to_string(**r.session) : "none");
    EXPECT_EQ(session, c.session);
    std::string a11y = r.accessibility ? accessibilityLine(*r.accessibility) : "-\n";
    a11y.pop_back();
    EXPECT_EQ(a11y, c.accessibility);
}

const std::string kLong = "unix:path=/" + std::string(kMaxEntryBytes, 'a');

INSTANTIATE_TEST_SUITE_P(
    Lines, ReadReport,
    testing::Values(
        ReportCase{"Nothing", "", "-", "-"}, ReportCase{"SessionAlone", "session 1\n", "1", "-"},
        ReportCase{"NoSession", "session none\n", "none", "-"},
        ReportCase{"Both", "session 0\na11y found unix:path=/a\n", "0", "a11y found unix:path=/a"},
        ReportCase{"EachAccessibilityWord", "session none\na11y only tcp:host=127.0.0.1,port=9\n",
                   "none", "a11y only tcp:host=127.0.0.1,port=9"},
        ReportCase{"Off", "session 0\na11y off\n", "0", "a11y off"},
        ReportCase{"Silent", "session 0\na11y silent\n", "0", "a11y silent"},
        ReportCase{"LineNotEnded", "session 0", "-", "-"},
        ReportCase{"AccessibilityNotEnded", "session 0\na11y off", "0", "-"},
        ReportCase{"EntryBeyondTheList", "session 2\na11y off\n", "-", "-"},
        ReportCase{"TwoDigits", "session 01\n", "-", "-"},
        ReportCase{"NotADigit", "session x\n", "-", "-"},
        ReportCase{"Negative", "session -1\n", "-", "-"},
        ReportCase{"NulInside", std::string("session 0\0\n", 11), "-", "-"},
        ReportCase{"CarriageReturn", "session 0\r\n", "-", "-"},
        ReportCase{"AccessibilityFirst", "a11y off\nsession 0\n", "-", "-"},
        ReportCase{"SessionTwice", "session 0\nsession 1\na11y off\n", "0", "-"},
        ReportCase{"UnknownWord", "session 0\na11y maybe\n", "0", "-"},
        ReportCase{"WordWithTail", "session 0\na11y offer\n", "0", "-"},
        ReportCase{"AddressMissing", "session 0\na11y found\n", "0", "-"},
        ReportCase{"AddressEmpty", "session 0\na11y found \n", "0", "-"},
        ReportCase{"AddressWithoutSpace", "session 0\na11y foundunix:path=/a\n", "0", "-"},
        ReportCase{"AddressOfAList", "session 0\na11y found unix:path=/a;unix:path=/b\n", "0", "-"},
        ReportCase{"AddressRunningACommand", "session 0\na11y found unixexec:path=/bin/sh\n", "0",
                   "-"},
        ReportCase{"AddressWithASpace", "session 0\na11y found unix:path=/a b\n", "0", "-"},
        ReportCase{"AddressTooLong", "session 0\na11y found " + kLong + "\n", "0", "-"},
        ReportCase{"MoreAfterTheReport", "session 0\na11y off\nsession 1\n", "0", "a11y off"},
        ReportCase{"BeyondTheBound",
                   "session 0\n" + std::string(kMaxReportBytes, 'x') + "\na11y off\n", "0", "-"}),
    [](const testing::TestParamInfo<ReportCase> &i) { return std::string(i.param.name); });

// The look's report, written and read back.
TEST(ReadReport, ReadsWhatTheLookWrites)
{
    for (const AccessibilityVerdict &v :
         {AccessibilityVerdict{Accessibility::Off, {}}, AccessibilityVerdict{},
          AccessibilityVerdict{Accessibility::Only, "unix:abstract=/a"},
          AccessibilityVerdict{Accessibility::Found, "tcp:host=::1,port=2"}}) {
        const Report r = readReport(sessionLine(1) + accessibilityLine(v), 2);
        ASSERT_TRUE(r.session && *r.session && r.accessibility);
        EXPECT_EQ(**r.session, 1u);
        EXPECT_EQ(r.accessibility->kind, v.kind);
        EXPECT_EQ(r.accessibility->address, v.address);
    }
}

// This process's open descriptors.
int openDescriptors()
{
    int n = 0;
    DIR *d = ::opendir("/proc/self/fd");
    if (d == nullptr)
        return -1;
    while (const dirent *e = ::readdir(d))
        n += e->d_name[0] != '.';
    ::closedir(d);
    return n - 1;  // the folder's own
}

// A socket that takes the connection and then says nothing.
class SilentSocket {
public:
    SilentSocket() : name_("veltrano-unit-silent-" + std::to_string(::getpid()))
    {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un sa{};
        sa.sun_family = AF_UNIX;
        std::memcpy(sa.sun_path + 1, name_.c_str(), name_.size());
        const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name_.size());
        ok_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr *>(&sa), length) == 0 &&
              ::listen(fd_, 4) == 0;
    }
    ~SilentSocket() { ::close(fd_); }
    bool ok() const { return ok_; }
    std::string address() const { return "unix:abstract=" + name_; }

private:
    std::string name_;
    int fd_ = -1;
    bool ok_ = false;
};

// The look gives up at each deadline and names no bus; the process it ran
// in is gone, reaped, and no descriptor of it is left.
TEST(Look, SilentSocketEndsAtEachDeadlineWithNoBusAndNothingLeft)
{
    SilentSocket silent;
    ASSERT_TRUE(silent.ok());
    const int before = openDescriptors();
    ASSERT_GT(before, 0);

    const auto start = Clock::now();
    Look look({{silent.address()}, silent.address(), start + 100ms, start + 150ms});
    const std::optional<std::string> session = look.sessionBus();
    const auto sessionTime = Clock::now() - start;
    const AccessibilityVerdict a11y = look.accessibility();
    const auto both = Clock::now() - start;
    EXPECT_FALSE(session.has_value());
    EXPECT_GE(sessionTime, 100ms);
    EXPECT_EQ(a11y.kind, Accessibility::Silent);
    EXPECT_GE(both, 150ms);
    // Late only by what a loaded machine may take to wake the program.
    EXPECT_LT(both, 1150ms);

    EXPECT_EQ(openDescriptors(), before);
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << "a child is left";
    EXPECT_EQ(errno, ECHILD);
}

// With nothing to ask, nothing is started and nothing waited for.
TEST(Look, NothingToAskStartsNothing)
{
    const auto start = Clock::now();
    Look look({{}, {}, start + 10s, start + 10s});
    EXPECT_FALSE(look.sessionBus().has_value());
    EXPECT_EQ(look.accessibility().kind, Accessibility::Off);
    EXPECT_LT(Clock::now() - start, 1s);
}

}  // namespace
}  // namespace veltrano::bus_check
