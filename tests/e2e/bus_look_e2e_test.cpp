// The look at the desktop's buses on its own, beside stand-ins for the
// desktop's services (desktop_stand_ins.py), with deadlines long enough
// that what it waits for, and what it does not, shows in its time.
#include "stand_ins.h"

#include "runtime/bus_check/addresses.h"
#include "runtime/bus_check/look.h"

namespace veltrano::e2e {
namespace {

using bus_check::Clock;

bus_check::Question askedOf(const QProcessEnvironment &env, std::chrono::milliseconds session,
                            std::chrono::milliseconds accessibility)
{
    const auto start = Clock::now();
    return {bus_check::checkableEntries(
                env.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")).toStdString()),
            env.value(QStringLiteral("AT_SPI_BUS_ADDRESS")).toStdString(), start + session,
            start + accessibility};
}

// Of two working session buses, the first in the list is the one kept,
// though the second answers first.
TEST(BusLook, KeepsTheFirstWorkingEntryOverAQuickerLaterOne)
{
    StandIns standIns(QStringLiteral(VELTRANO_STAND_INS), {QStringLiteral("two-sessions")});
    ASSERT_TRUE(standIns.ready()) << "the stand-ins did not start";
    ASSERT_TRUE(standIns.order("stall-a11y", QStringLiteral("stalled a11y")));
    bus_check::Look look(askedOf(standIns.env(), 10s, 10s));
    const std::optional<std::string> session = look.sessionBus();
    ASSERT_TRUE(session.has_value()) << "no session bus kept";
    EXPECT_EQ(*session, look.question().session.at(0));
}

// With accessibility off, the accessibility bus's address is not needed:
// the look does not wait for it.
TEST(BusLook, AccessibilityOffWaitsForNoAddress)
{
    StandIns standIns(QStringLiteral(VELTRANO_STAND_INS), {QStringLiteral("address-silent-off")});
    ASSERT_TRUE(standIns.ready()) << "the stand-ins did not start";
    const auto start = Clock::now();
    bus_check::Look look(askedOf(standIns.env(), 10s, 20s));
    ASSERT_TRUE(look.sessionBus().has_value()) << "no session bus kept";
    EXPECT_EQ(look.accessibility().kind, bus_check::Accessibility::Off);
    EXPECT_LT(Clock::now() - start, 10s) << "it waited for the address";
    EXPECT_TRUE(standIns.asked(QStringLiteral("org.a11y.Status.IsEnabled")))
        << standIns.said().join(", ").toStdString();
}

}  // namespace
}  // namespace veltrano::e2e
