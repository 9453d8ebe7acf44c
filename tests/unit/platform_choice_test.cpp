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

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Environments, PlatformChoiceTest,
    testing::Values(
        Case{.name = "WaylandAndX",
             .qpa = nullptr, .display = ":0", .wayland = "wayland-0", .plugin = Plugin::Missing,
             .platform = "xcb", .refusal = "", .pluginLookedFor = false,
             .headlineMentions = ":0"},
        Case{.name = "XOnly",
             .qpa = nullptr, .display = ":0", .wayland = nullptr, .plugin = Plugin::Present,
             .platform = "xcb", .refusal = "", .pluginLookedFor = false,
             .headlineMentions = "X display :0"},
        Case{.name = "WaylandOnly",
             .qpa = nullptr, .display = nullptr, .wayland = "wayland-0", .plugin = Plugin::Present,
             .platform = "wayland", .refusal = "", .pluginLookedFor = true,
             .headlineMentions = "Wayland display wayland-0"},
        Case{.name = "WaylandOnlyWithoutItsPlugin",
             .qpa = nullptr, .display = nullptr, .wayland = "wayland-1", .plugin = Plugin::Missing,
             .platform = "", .refusal = kNoWaylandSupport, .pluginLookedFor = true,
             .headlineMentions = ""},
        Case{.name = "WaylandOnlyEmptyDisplay",
             .qpa = nullptr, .display = "", .wayland = "wayland-0", .plugin = Plugin::Missing,
             .platform = "", .refusal = kNoWaylandSupport, .pluginLookedFor = true,
             .headlineMentions = ""},
        Case{.name = "UsersChoice",
             .qpa = "wayland", .display = ":0", .wayland = "wayland-0", .plugin = Plugin::Missing,
             .platform = "", .refusal = "", .pluginLookedFor = false,
             .headlineMentions = "(wayland)"},
        Case{.name = "UsersChoiceWithNoDisplay",
             .qpa = "offscreen", .display = nullptr, .wayland = nullptr, .plugin = Plugin::Missing,
             .platform = "", .refusal = "", .pluginLookedFor = false,
             .headlineMentions = "(offscreen)"},
        Case{.name = "EmptyChoiceIsNoChoice",
             .qpa = "", .display = ":0", .wayland = "wayland-0", .plugin = Plugin::Missing,
             .platform = "xcb", .refusal = "", .pluginLookedFor = false,
             .headlineMentions = ":0"},
        Case{.name = "Nothing",
             .qpa = nullptr, .display = nullptr, .wayland = nullptr, .plugin = Plugin::Present,
             .platform = "", .refusal = kNeitherDisplay, .pluginLookedFor = false,
             .headlineMentions = ""},
        Case{.name = "EmptyDisplays",
             .qpa = nullptr, .display = "", .wayland = "", .plugin = Plugin::Present,
             .platform = "", .refusal = kNeitherDisplay, .pluginLookedFor = false,
             .headlineMentions = ""}),
    [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace veltrano::qt
