#include "runtime/qt/platform_choice.h"

#include <gtest/gtest.h>

namespace veltrano::qt {
namespace {

struct Case {
    const char *name;
    const char *qpa, *display, *wayland;
    const char *platform;
    bool noDisplay;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class PlatformChoiceTest : public testing::TestWithParam<Case> {};

TEST_P(PlatformChoiceTest, PicksXWhereItCanAndLeavesAChoiceMadeAlone)
{
    const Case &c = GetParam();
    const PlatformChoice got = choosePlatform(c.qpa, c.display, c.wayland);
    EXPECT_EQ(got.platform, c.platform);
    EXPECT_EQ(got.noDisplay, c.noDisplay);
}

INSTANTIATE_TEST_SUITE_P(
    Environments, PlatformChoiceTest,
    testing::Values(Case{"WaylandAndX", nullptr, ":0", "wayland-0", "xcb", false},
                    Case{"XOnly", nullptr, ":0", nullptr, "xcb", false},
                    Case{"WaylandOnly", nullptr, nullptr, "wayland-0", "", false},
                    Case{"UsersChoice", "wayland", ":0", "wayland-0", "", false},
                    Case{"EmptyChoiceIsNoChoice", "", ":0", "wayland-0", "xcb", false},
                    Case{"Nothing", nullptr, nullptr, nullptr, "", true},
                    Case{"EmptyDisplays", nullptr, "", "", "", true}),
    [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrano::qt
