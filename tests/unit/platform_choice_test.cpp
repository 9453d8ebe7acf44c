/*
 * Runs choosePlatform over a table of environments, each made of a user's own platform choice, an
 * X display and a Wayland display. A row states the platform to be picked, the refusal if there is
 * nowhere to start, and what the headline for a failed start must mention. One parameterised test
 * checks each row against the result.
 */
#include "runtime/platform_choice.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace veltrano {
namespace {

// A null pointer stands for a value that is not set and "" for one that is set but empty. An empty
// platform means that none is picked, which is right both for a refusal and where the user has
// already chosen.
struct Case {
    const char *name;
    const char *qpa = nullptr, *display = nullptr, *wayland = nullptr;
    const char *platform = "";
    const char *refusal = "";           // "" when the program goes on
    const char *headlineMentions = "";  // the place Qt was to start on
    bool namesWaylandPackage = false;
};

// GoogleTest finds this by argument lookup and prints the row's name instead of its raw bytes.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class PlatformChoiceTest : public testing::TestWithParam<Case> {};

TEST_P(PlatformChoiceTest, PicksXWhereItCanWaylandOnlyWithoutItAndLeavesAChoiceMadeAlone)
{
    const Case &c = GetParam();
    const PlatformChoice got = choosePlatform(c.qpa, c.display, c.wayland);
    EXPECT_EQ(got.platform, c.platform);
    EXPECT_EQ(got.refusal, c.refusal);
    // A result carries a refusal or a headline, not both. Searching for "" succeeds in any text,
    // so a row that goes on must fill in headlineMentions for this check to mean something.
    if (got.refusal.empty())
        EXPECT_NE(got.failureHeadline.find(c.headlineMentions), std::string::npos)
            << got.failureHeadline;
    else
        EXPECT_EQ(got.failureHeadline, "");
    // Qt's failure names no package; the line above it names Wayland's
    // where Qt was to start on Wayland, and nowhere else.
    EXPECT_EQ(got.failureHeadline.find("qt6-wayland") != std::string::npos, c.namesWaylandPackage)
        << got.failureHeadline;
}

// An empty display counts as none: "" with wayland-1 gives "wayland", while :0 with wayland-0
// gives "xcb". The two lists show how a user's choice is read: "xcb;wayland-egl" brings in the
// package name, "xcb;mywayland" does not, so finding "wayland" somewhere inside an entry is not
// enough.
INSTANTIATE_TEST_SUITE_P(
    Environments, PlatformChoiceTest,
    testing::Values(
        Case{.name = "WaylandAndX",
             .display = ":0",
             .wayland = "wayland-0",
             .platform = "xcb",
             .headlineMentions = ":0"},
        Case{.name = "XOnly",
             .display = ":0",
             .platform = "xcb",
             .headlineMentions = "X display :0"},
        Case{.name = "WaylandOnly",
             .wayland = "wayland-0",
             .platform = "wayland",
             .headlineMentions = "Wayland display wayland-0 (Qt's Wayland support is the Debian "
                                 "package qt6-wayland)",
             .namesWaylandPackage = true},
        Case{.name = "WaylandOnlyEmptyDisplay",
             .display = "",
             .wayland = "wayland-1",
             .platform = "wayland",
             .headlineMentions = "Wayland display wayland-1",
             .namesWaylandPackage = true},
        Case{.name = "UsersChoice",
             .qpa = "wayland",
             .display = ":0",
             .wayland = "wayland-0",
             .headlineMentions = "(wayland)",
             .namesWaylandPackage = true},
        Case{.name = "UsersListEndingInWaylandEgl",
             .qpa = "xcb;wayland-egl",
             .wayland = "wayland-0",
             .headlineMentions = "(xcb;wayland-egl)",
             .namesWaylandPackage = true},
        Case{.name = "UsersChoiceOfX", .qpa = "xcb", .display = ":0", .headlineMentions = "(xcb)"},
        Case{.name = "UsersChoiceNamedLikeWaylandInside",
             .qpa = "xcb;mywayland",
             .display = ":0",
             .headlineMentions = "(xcb;mywayland)"},
        Case{.name = "UsersChoiceWithNoDisplay",
             .qpa = "offscreen",
             .headlineMentions = "(offscreen)"},
        Case{.name = "EmptyChoiceIsNoChoice",
             .qpa = "",
             .display = ":0",
             .wayland = "wayland-0",
             .platform = "xcb",
             .headlineMentions = ":0"},
        Case{.name = "Nothing", .refusal = kNeitherDisplay},
        Case{.name = "EmptyDisplays", .display = "", .wayland = "", .refusal = kNeitherDisplay}),
    [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrano
