// The fatal handler as the user meets it when Qt cannot start: the
// program's own line first, then Qt's messages in the order Qt gave them.
#include "runtime/qt/startup/fatal_handler.h"

#include <QtGlobal>

#include <gtest/gtest.h>

namespace veltrano::qt {
namespace {

class FatalHandler : public testing::Test {
protected:
    // The child starts afresh rather than forking a process whose Qt runs
    // threads.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(FatalHandler, PutsItsLineAboveTheMessagesQtGaveWhileStarting)
{
    EXPECT_EXIT(
        {
            installFatalHandler("veltrano: the headline");
            qWarning("a warning while starting");
            qInfo("a note while starting");
            qFatal("the fatal message");
        },
        testing::ExitedWithCode(1),
        "veltrano: the headline\na warning while starting\na note while starting\n"
        "the fatal message\n$");
}

TEST_F(FatalHandler, LetsMessagesThroughAtOnceOnceThePlatformHasStarted)
{
    EXPECT_EXIT(
        {
            installFatalHandler("veltrano: the headline");
            qWarning("while starting");
            platformStarted();
            qWarning("after the start");
            qFatal("the fatal message");
        },
        testing::ExitedWithCode(1),
        "while starting\nafter the start\nveltrano: the headline\nthe fatal message\n$");
}

}  // namespace
}  // namespace veltrano::qt
