// The conversation with the desktop's buses, in the look's own process
// (look.h): every call into the libraries is made there, where none can
// hold the program, which ends the look at its deadline whatever it does.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace veltrano::bus_check {

using Clock = std::chrono::steady_clock;

struct Question {
    // The session address list's checkable entries.
    std::vector<std::string> session;
    // AT_SPI_BUS_ADDRESS as the environment gives it (empty: unset): Qt's
    // bridge goes there without asking the session bus.
    std::string accessibility;
    Clock::time_point sessionDeadline, accessibilityDeadline;
};

// Finds the session entry that works, then the accessibility bus Qt's
// bridge would join, and says each verdict as a line of report.h as soon
// as it has it: the session one by the session deadline, the other by the
// accessibility deadline, whatever the peers send.
void converse(const Question &question, const std::function<void(const std::string &)> &say);

}  // namespace veltrano::bus_check
