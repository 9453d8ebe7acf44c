// What the look at the desktop's buses says to the program, over a pipe,
// one line a verdict, as soon as it has each:
//
//     session 0                       the first entry of the session list works
//     session none                    no entry of it does
//     a11y off                        nothing for Qt's bridge to wait on
//     a11y silent                     the accessibility side did not answer
//     a11y only unix:path=/run/a      that entry answered, and is all Qt would find
//     a11y found unix:path=/run/a     that entry answered, of a list of more
//
// The program takes nothing from the look that it has not checked: an entry
// of its own list by number, an address that is one entry it could try.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace veltrano::bus_check {

enum class Accessibility {
    // Accessibility is off, or there is no session bus to ask: Qt's bridge
    // has no accessibility bus to wait on.
    Off,
    // No answer in time, or an answer no working bus gives.
    Silent,
    // `address` answered and is the whole list Qt's bridge would find.
    Only,
    // `address` answered, the first that did of a longer list.
    Found,
};

struct AccessibilityVerdict {
    Accessibility kind = Accessibility::Silent;
    std::string address;
};

// The verdicts read so far; unset: not (or not well) said.
struct Report {
    // The session entry that works, by its place in the list; nullopt
    // inside: none does.
    std::optional<std::optional<std::size_t>> session;
    std::optional<AccessibilityVerdict> accessibility;
};

// The most a report can take; a look that says more has gone wrong.
constexpr std::size_t kMaxReportBytes = 1024;

std::string sessionLine(std::optional<std::size_t> entry);
std::string accessibilityLine(const AccessibilityVerdict &verdict);

// The verdicts of the whole lines in `said`, a session list of
// `sessionEntries` entries given, up to the first line that is not what may
// stand there: from it on, the look counts as silent.
Report readReport(std::string_view said, std::size_t sessionEntries);

}  // namespace veltrano::bus_check
