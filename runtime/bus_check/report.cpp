/*
 * Turns verdicts into lines of text and back, with one table of words serving both directions.
 * sessionLine and accessibilityLine end what they write with a newline; readReport cuts the
 * received text at those newlines and gives the first line to readSession, the second to
 * readAccessibility. Nothing is kept between calls, so a caller that reads in pieces passes all
 * the text gathered so far each time.
 */
#include "runtime/bus_check/report.h"

#include "runtime/bus_check/addresses.h"

namespace veltrano::bus_check {

namespace {

constexpr std::string_view kSession = "session ", kA11y = "a11y ";

struct Word {
    std::string_view text;
    Accessibility kind;
};
constexpr Word kWords[] = {
    {"off", Accessibility::Off},
    {"silent", Accessibility::Silent},
    {"only", Accessibility::Only},
    {"found", Accessibility::Found},
};

// The outer optional says whether the line is well formed, the inner one whether an entry works.
// With 2 entries, "session 1" gives 1, "session none" gives a set but empty value, and "session 2"
// gives nothing.
std::optional<std::optional<std::size_t>> readSession(std::string_view line, std::size_t entries)
{
    if (!line.starts_with(kSession))
        return std::nullopt;
    line.remove_prefix(kSession.size());
    if (line == "none")
        return std::optional<std::size_t>();
    // One digit: there are never more entries than that.
    static_assert(kMaxEntries <= 10);
    if (line.size() != 1 || line[0] < '0' || line[0] > '9' || std::size_t(line[0] - '0') >= entries)
        return std::nullopt;
    return std::optional<std::size_t>(std::size_t(line[0] - '0'));
}

std::optional<AccessibilityVerdict> readAccessibility(std::string_view line)
{
    if (!line.starts_with(kA11y))
        return std::nullopt;
    line.remove_prefix(kA11y.size());
    for (const Word &w : kWords) {
        if (!line.starts_with(w.text))
            continue;
        // Whatever follows the word decides: "a11y offer" matches "off" but leaves "er", so it is
        // refused.
        std::string_view rest = line.substr(w.text.size());
        const bool named = w.kind == Accessibility::Only || w.kind == Accessibility::Found;
        if (!named)
            return rest.empty() ? std::optional(AccessibilityVerdict{w.kind, {}}) : std::nullopt;
        if (!rest.starts_with(' '))
            return std::nullopt;
        rest.remove_prefix(1);
        if (!isCheckableEntry(rest))
            return std::nullopt;
        return AccessibilityVerdict{w.kind, std::string(rest)};
    }
    return std::nullopt;
}

}  // namespace

std::string sessionLine(std::optional<std::size_t> entry)
{
    return std::string(kSession) + (entry ? std::to_string(*entry) : "none") + '\n';
}

std::string accessibilityLine(const AccessibilityVerdict &v)
{
    std::string line(kA11y);
    for (const Word &w : kWords) {
        if (w.kind == v.kind)
            line += w.text;
    }
    if (v.kind == Accessibility::Only || v.kind == Accessibility::Found)
        line += ' ' + v.address;
    return line + '\n';
}

Report readReport(std::string_view said, std::size_t sessionEntries)
{
    Report r;
    said = said.substr(0, kMaxReportBytes);
    // A tail without its newline stays unread, so a line that has only half arrived is not taken
    // for a malformed one.
    for (std::size_t end; (end = said.find('\n')) != std::string_view::npos;
         said.remove_prefix(end + 1)) {
        const std::string_view line = said.substr(0, end);
        if (!r.session) {
            r.session = readSession(line, sessionEntries);
            if (!r.session)
                return r;
        } else if (!r.accessibility) {
            r.accessibility = readAccessibility(line);
            if (!r.accessibility)
                return r;
        } else {
            return r;
        }
    }
    return r;
}

}  // namespace veltrano::bus_check
