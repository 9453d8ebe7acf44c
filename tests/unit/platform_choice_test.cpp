#include "runtime/qt/platform_choice.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace veltrano::qt {
namespace {

enum class Plugin { Present, Missing };

struct Case {
    const char *name;
    const char *qpa, *display, *wayland;
    Plugin plugin;
    const char *platform;
    const char *refusal;           // "" when the program goes on
    bool pluginLookedFor;          // the look on disk happens only where it decides
    const char *headlineMentions;  // the place Qt was to start on
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class PlatformChoiceTest : public testing::TestWithParam<Case> {};

TEST_P(PlatformChoiceTest, PicksXWhereItCanWaylandOnlyWithItsPluginAndLeavesAChoiceMadeAlone)
{
    const Case &c = GetParam();
    bool looked = false;
    const PlatformChoice got = choosePlatform(c.qpa, c.display, c.wayland, [&] {
        looked = true;
        return c.plugin == Plugin::Present;
    });
    EXPECT_EQ(got.platform, c.platform);
    EXPECT_EQ(got.refusal, c.refusal);
    EXPECT_EQ(looked, c.pluginLookedFor);
    if (got.refusal.empty())
        EXPECT_NE(got.failureHeadline.find(c.headlineMentions), std::string::npos)
            << got.failureHeadline;
    else
        EXPECT_EQ(got.failureHeadline, "");
}

INSTANTIATE_TEST_SUITE_P(
    Environments, PlatformChoiceTest,
    testing::Values(
        Case{"WaylandAndX", nullptr, ":0", "wayland-0", Plugin::Missing, "xcb", "", false, ":0"},
        Case{"XOnly", nullptr, ":0", nullptr, Plugin::Present, "xcb", "", false, "X display :0"},
        Case{"WaylandOnly", nullptr, nullptr, "wayland-0", Plugin::Present, "wayland", "", true,
             "Wayland display wayland-0"},
        Case{"WaylandOnlyWithoutItsPlugin", nullptr, nullptr, "wayland-1", Plugin::Missing, "",
             kNoWaylandSupport, true, ""},
        Case{"WaylandOnlyEmptyDisplay", nullptr, "", "wayland-0", Plugin::Missing, "",
             kNoWaylandSupport, true, ""},
        Case{"UsersChoice", "wayland", ":0", "wayland-0", Plugin::Missing, "", "", false,
             "(wayland)"},
        Case{"UsersChoiceWithNoDisplay", "offscreen", nullptr, nullptr, Plugin::Missing, "", "",
             false, "(offscreen)"},
        Case{"EmptyChoiceIsNoChoice", "", ":0", "wayland-0", Plugin::Missing, "xcb", "", false,
             ":0"},
        Case{"Nothing", nullptr, nullptr, nullptr, Plugin::Present, "", kNeitherDisplay, false, ""},
        Case{"EmptyDisplays", nullptr, "", "", Plugin::Present, "", kNeitherDisplay, false, ""}),
    [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrano::qt
