#include "runtime/qt/startup/desktop_buses.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace veltrano::qt {
namespace {

using namespace std::chrono_literals;

struct ListCase {
    const char *name;
    const char *list;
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
        ListCase{"TransportNamesAreExact", "UNIX:path=/a;unix;unixpath=/a;tcp", {}}),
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

// A socket that takes the connection and then says nothing: the check
// gives up at its deadline and names no bus.
TEST(BusCheckBound, SilentSocketEndsAtTheDeadlineWithNoBus)
{
    const std::string name = "veltrano-unit-silent-" + std::to_string(::getpid());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    std::memcpy(sa.sun_path + 1, name.c_str(), name.size());
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr *>(&sa), length), 0);
    ASSERT_EQ(::listen(fd, 4), 0);

    const auto start = BusCheck::Clock::now();
    BusCheck check("unix:abstract=" + name, "unix:abstract=" + name, start + 100ms, start + 150ms);
    const auto session = BusCheck::Clock::now() - start;
    EXPECT_EQ(check.sessionBus(), "");
    EXPECT_GE(session, 100ms);
    const AccessibilityBus a11y = check.accessibility();
    const auto both = BusCheck::Clock::now() - start;
    EXPECT_EQ(a11y.verdict, AccessibilityBus::Verdict::None);
    EXPECT_GE(both, 150ms);
    // Late only by what a loaded machine may take to wake the check.
    EXPECT_LT(both, 1150ms);
    ::close(fd);
}

}  // namespace
}  // namespace veltrano::qt
