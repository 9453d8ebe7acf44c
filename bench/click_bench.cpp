// click_bench PROGRAM FLOOR [ROUNDS [LOG]]
//
// Starts the program, passes the notice, then walks every ShowModal row
// ROUNDS times: a real click (XTEST) on the row's control or menu item, and
// the time from the button's release to the first drawing of the window the
// row opens, found by its title. Each opened window is closed with the window
// manager's close request once its own rows are walked.
//
// FLOOR is started beside it twice. With --opener it is a bare Qt window
// whose button opens one new empty titled window; with --forms it is the
// start-up form's window built of plain Qt widgets, whose controls and menu
// items open the other forms' windows built the same way, each modal over
// the one it was opened from, as the program's are. The copies stand beside
// the program's windows, each at its form's place moved into the right half
// of the screen, and are walked in step with them: each row's click follows
// the same click on the same control of the copy on top of the copies'
// stack, and each window closed goes with its copy. Every round starts with
// a few clicks on the bare window. All are timed the same way, so each row
// can be read against what the toolkit and the window manager cost for an
// empty window and for that same window, in the same minutes. A row is
// judged by the same window.
//
// The program's resident memory is read once the first round has walked
// every window and closed them again, and after the last round.
//
// With LOG, every timed click is written there as one line: the row (or
// "floor"), then the release and the first drawing in nanoseconds of
// CLOCK_MONOTONIC, tab-separated, for bench/split.py to line up with a
// profile of the same minutes.
#include "start_up.h"
#include "stats.h"

#include "forms/all_forms.h"
#include "runtime/form_model.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using namespace veltrano;
using namespace veltrano::bench;
using namespace std::chrono_literals;

constexpr auto kQuiet = 20ms;  // no event for this long: the programs are idle
constexpr auto kTimeout = 5s;
constexpr int kFloorClicksPerRound = 3;
constexpr double kTargetOverFloor = 1.10;
// Resident memory after one walk of every window, against the plain Qt
// copies' after the same walk in the same run: what Qt and the fonts
// installed cost falls on both alike.
constexpr double kWalkOverCopies = 1.00;

// Where the click of a row lands: a control of the form, or an item of its
// menu bar reached through the titles and submenus on `menuPath` (the index
// of the item at each level, the menu bar's title first).
struct ClickSource {
    const ControlDef *control = nullptr;
    std::vector<int> menuPath{};
    std::vector<int> menuCounts{};  // items at each level of menuPath
};

struct Step {
    bool opens = true;                  // else it closes `form`
    const FormDef *form = nullptr;      // the form clicked, or the form closed
    const EventBinding *row = nullptr;  // the rest for opening only
    const FormDef *target = nullptr;
    ClickSource source{};
};

bool findMenuPath(std::span<const MenuItemDef> items, std::string_view name, ClickSource &source)
{
    for (std::size_t i = 0; i < items.size(); ++i) {
        source.menuPath.push_back(int(i));
        source.menuCounts.push_back(int(items.size()));
        if (items[i].children.empty() ? items[i].name == name
                                      : findMenuPath(items[i].children, name, source))
            return true;
        source.menuPath.pop_back();
        source.menuCounts.pop_back();
    }
    return false;
}

std::optional<ClickSource> clickSource(const FormDef &form, std::string_view name)
{
    // Array members share a name and its row: the first member with a
    // caption stands for them (or the first).
    ClickSource source;
    for (const ControlDef &c : form.controls) {
        if (c.name == name && (source.control == nullptr || source.control->caption.empty()))
            source.control = &c;
    }
    if (source.control != nullptr || findMenuPath(form.menu, name, source))
        return source;
    return std::nullopt;
}

// Every ShowModal row reached by clicks from `form`. A form's own rows are
// walked the first time the round reaches it, so a round visits every window
// and clicks every row exactly once, and ends where it began.
void walk(const Catalogue &catalogue, const FormDef &form, std::vector<const FormDef *> &explored,
          std::vector<Step> &steps)
{
    explored.push_back(&form);
    for (const EventBinding &row : catalogue.bindings) {
        if (row.form != form.name || row.event != Event::Click || row.action != Action::ShowModal)
            continue;
        const FormDef *target = catalogue.find(row.target);
        const std::optional<ClickSource> source = clickSource(form, row.control);
        if (target == nullptr || !source)
            continue;
        steps.push_back({.form = &form, .row = &row, .target = target, .source = *source});
        if (std::find(explored.begin(), explored.end(), target) == explored.end())
            walk(catalogue, *target, explored, steps);
        steps.push_back({.opens = false, .form = target});
    }
}

std::string rowName(const Step &step)
{
    return std::string(step.form->name) + "." + std::string(step.row->control) + " -> " +
           std::string(step.target->name);
}

// An empty caption is shown as one space.
std::string windowTitle(const FormDef &form)
{
    return form.caption.empty() ? std::string(" ") : std::string(form.caption);
}

struct Shown {
    const FormDef *form;
    xcb_window_t window;
};

// A window a click opened: whether it came, and the time to its first
// drawing, unless the probe saw it only once it was mapped already.
struct Arrival {
    bool came = false;
    std::optional<double> ms{};
    Clock::time_point released{};
    Clock::time_point drawn{};
};

class Clicker {
public:
    explicit Clicker(XProbe &probe) : probe_(probe) {}

    // Makes the window the active one and waits until everything has gone
    // quiet. A window just mapped may still be given the focus after the
    // request, so it is asked again until the window keeps it.
    bool activate(xcb_window_t window)
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            probe_.settle(kQuiet, 1s);
            probe_.requestActivate(window);
            if (probe_.waitUntil([&] { return probe_.activeWindow() == window; },
                                 Clock::now() + 1s)) {
                probe_.settle(kQuiet, 1s);
                return true;
            }
        }
        return false;
    }

    // Press, let the program draw the pressed look, release: a click is
    // complete, and acted on, at the release. Returns when it was released.
    Clock::time_point click(int x, int y)
    {
        probe_.movePointer(x, y);
        probe_.settle(kQuiet, 1s);
        probe_.pressButton();
        probe_.settle(kQuiet, 1s);
        const Clock::time_point at = Clock::now();
        probe_.releaseButton();
        return at;
    }

    // The window of `pid` titled `title` mapped since `clicked`, which
    // joins `stack`.
    Arrival drawn(const std::string &title, pid_t pid, Clock::time_point clicked,
                  const FormDef *form, std::vector<Shown> &stack)
    {
        const WatchedWindow *seen = nullptr;
        if (!probe_.waitUntil(
                [&] { return (seen = probe_.drawnWindow(title, pid, clicked)) != nullptr; },
                Clock::now() + kTimeout))
            return {};
        stack.push_back({form, seen->id});
        if (seen->seenLate)
            return {.came = true};
        return {.came = true,
                .ms = millisecondsBetween(clicked, *seen->drawnAt),
                .released = clicked,
                .drawn = *seen->drawnAt};
    }

    // The close request to the window on top, once it is the active one,
    // and the wait until it is gone from screen.
    bool close(std::vector<Shown> &stack)
    {
        const xcb_window_t window = stack.back().window;
        stack.pop_back();
        if (!activate(window))
            return false;
        probe_.requestClose(window);
        return probe_.waitUntil(
            [&] {
                const WatchedWindow *w = probe_.find(window);
                return w == nullptr || !w->mapped;
            },
            Clock::now() + kTimeout);
    }

    // The centres of the menu bar's titles of `form`'s window, found on
    // screen: runs of dark text pixels across it, apart by more than a gap.
    std::vector<int> menuTitles(xcb_window_t window, const FormDef &form)
    {
        std::vector<int> centres;
        const std::optional<Geometry> g = probe_.geometry(window);
        // The menu bar is the part of the window above the client area.
        const int menuHeight = g ? g->height - toPixels(form.rect.height) : 0;
        if (!g || menuHeight < 8)
            return centres;
        const std::vector<std::uint32_t> px = probe_.capture(window, 0, 0, g->width, menuHeight);
        auto dark = [&](int x) {
            for (int y = 3; !px.empty() && y < menuHeight - 3; ++y) {
                const std::uint32_t p = px[std::size_t(y * g->width + x)];
                if (((p >> 16 & 0xFF) * 11 + (p >> 8 & 0xFF) * 16 + (p & 0xFF) * 5) / 32 < 110)
                    return true;
            }
            return false;
        };
        int runStart = -1;
        int lastDark = -100;
        for (int x = 0; x < g->width; ++x) {
            if (!dark(x))
                continue;
            if (x - lastDark > 8) {
                if (runStart >= 0)
                    centres.push_back((runStart + lastDark) / 2);
                runStart = x;
            }
            lastDark = x;
        }
        if (runStart >= 0)
            centres.push_back((runStart + lastDark) / 2);
        return centres;
    }

    // Clicks through the menu bar and its popups, placed by the popup's
    // geometry and item count; the time the last item was released.
    std::optional<Clock::time_point> clickMenu(const ClickSource &source, const Geometry &window,
                                               int menuHeight, const std::vector<int> &titles)
    {
        const std::size_t title = std::size_t(source.menuPath.front());
        if (title >= titles.size())
            return std::nullopt;
        std::optional<Geometry> popup =
            openPopup(window.x + titles[title], window.y + menuHeight / 2);
        for (std::size_t level = 1; popup && level < source.menuPath.size(); ++level) {
            // Items of one popup are all one height: text only, no separator.
            const int i = source.menuPath[level];
            const int n = source.menuCounts[level];
            const int x = popup->x + popup->width / 2;
            const int y = popup->y + (2 * i + 1) * popup->height / (2 * n);
            if (level + 1 == source.menuPath.size())
                return click(x, y);
            popup = openPopup(x, y);
        }
        return std::nullopt;
    }

    XProbe &probe() { return probe_; }

private:
    std::optional<Geometry> openPopup(int x, int y)
    {
        const Clock::time_point since = Clock::now();
        click(x, y);
        const WatchedWindow *w = nullptr;
        if (!probe_.waitUntil([&] { return (w = probe_.drawnPopup(since)) != nullptr; },
                              Clock::now() + kTimeout))
            return std::nullopt;
        return probe_.geometry(w->id);
    }

    XProbe &probe_;
};

// Clicks the row's source on the window on top and waits for the target;
// why it never came, if it did not.
Arrival open(Clicker &clicker, pid_t pid, const Step &step, std::vector<Shown> &stack,
             const std::vector<int> &titles, std::string &failure)
{
    const Shown top = stack.back();
    const std::optional<Geometry> g =
        clicker.activate(top.window) ? clicker.probe().geometry(top.window) : std::nullopt;
    if (!g) {
        failure = "its form never became the active window";
        return {};
    }
    // The client area lies under the menu bar, which is part of the window.
    const int menuHeight = g->height - toPixels(top.form->rect.height);
    std::optional<Clock::time_point> clicked;
    if (const ControlDef *c = step.source.control) {
        const int left = g->x + toPixels(c->rect.left);
        const int upper = g->y + menuHeight + toPixels(c->rect.top);
        // A picture not stretched may be smaller than its rectangle: its
        // top-left corner is always on it.
        const bool corner = c->kind == Kind::Image && !c->stretch;
        clicked = clicker.click(corner ? left + 8 : left + toPixels(c->rect.width) / 2,
                                corner ? upper + 8 : upper + toPixels(c->rect.height) / 2);
    } else {
        clicked = clicker.clickMenu(step.source, *g, menuHeight, titles);
    }
    const Arrival a =
        clicked ? clicker.drawn(windowTitle(*step.target), pid, *clicked, step.target, stack)
                : Arrival{};
    if (!a.came)
        failure = clicked ? "no window \"" + windowTitle(*step.target) + "\" drawn in time"
                          : "a menu did not open";
    return a;
}

using FloorClick = std::function<std::optional<Clock::time_point>(const Geometry &)>;

// A click on a floor's window, by `click` given where the window is, timed
// until the window titled `title` it opens is drawn; that one is closed again.
Arrival clickFloor(Clicker &clicker, const StartUp &floor, const std::string &title,
                   const FloorClick &click)
{
    XProbe &probe = clicker.probe();
    const std::optional<Geometry> g =
        clicker.activate(floor.window) ? probe.geometry(floor.window) : std::nullopt;
    const std::optional<Clock::time_point> clicked = g ? click(*g) : std::nullopt;
    if (!clicked)
        return {};
    std::vector<Shown> next;
    const Arrival a = clicker.drawn(title, floor.pid, *clicked, nullptr, next);
    probe.settle(kQuiet, 1s);
    return a.came && clicker.close(next) ? a : Arrival{};
}

// The program's memory in MB: resident after the first round's walk and
// after the last round, and its peak by the end.
struct Memory {
    double afterWalk = 0;
    double afterAll = 0;
    double peak = 0;
};

struct Memories {
    Memory program{};
    Memory copies{};
};

double megabytes(pid_t pid, std::string_view field)
{
    return double(statusKilobytes(pid, field)) / 1024.0;
}

void reportMemory(const Memories &m)
{
    for (const auto &[name, mem] : {std::pair{"Program", &m.program}, {"Copies", &m.copies}})
        std::printf("%s memory (MB): resident after one walk of every window %.1f, after every "
                    "round %.1f, peak %.1f\n",
                    name, mem->afterWalk, mem->afterAll, mem->peak);
    const double ratio = m.copies.afterWalk > 0 ? m.program.afterWalk / m.copies.afterWalk : 0;
    std::printf("  resident after one walk, program over its copies: %.2fx (target at most "
                "%.2fx) %s\n",
                ratio, kWalkOverCopies, ratio > 0 && ratio <= kWalkOverCopies ? "met" : "MISSED");
}

// Every timed click of each row, and the first round's alone: the first time
// a window of its kind opens, before any earlier click has loaded its faces.
struct RowTimes {
    std::vector<double> all{};
    std::optional<double> first{};
};

int report(const std::vector<Step> &plan, std::map<const EventBinding *, RowTimes> &samples,
           std::map<const EventBinding *, RowTimes> &copySamples,
           const std::vector<double> &floorSamples, int rounds, int untimed, bool complete)
{
    const Summary floor = summarize(floorSamples);
    std::printf("Click to the opened window's first drawing, every ShowModal row (%d rounds)\n",
                rounds);
    std::printf("  %-52s %7s %7s %7s %8s %7s %7s %7s\n", "(ms)", "median", "min", "max", "/ floor",
                "copy", "/ copy", "first");
    std::printf("  %-52s %7.1f %7.1f %7.1f\n", "floor: bare Qt button opens a titled window",
                floor.median, floor.min, floor.max);
    bool allMet = complete;
    double worst = 0;
    double worstOverEmpty = 0;
    for (const Step &step : plan) {
        if (!step.opens)
            continue;
        const RowTimes &times = samples[step.row];
        const Summary s = summarize(times.all);
        const Summary copy = summarize(copySamples[step.row].all);
        const double overEmpty = s.median / floor.median;
        const double ratio = s.median / copy.median;
        const bool met = s.count > 0 && copy.count > 0 && ratio <= kTargetOverFloor;
        allMet = allMet && met;
        worst = std::max(worst, ratio);
        worstOverEmpty = std::max(worstOverEmpty, overEmpty);
        char first[16] = "-";
        if (times.first)
            std::snprintf(first, sizeof first, "%.1f", *times.first);
        std::printf("  %-52s %7.1f %7.1f %7.1f %7.2fx %7.1f %6.2fx %7s%s\n", rowName(step).c_str(),
                    s.median, s.min, s.max, overEmpty, copy.median, ratio, first,
                    met ? "" : "  MISSED");
    }
    std::printf("  floor: the empty window; copy: the same window in plain Qt, opened the same "
                "way\n");
    if (untimed > 0)
        std::printf("  %d clicks untimed: the probe saw their window only once it was mapped\n",
                    untimed);
    std::printf("  slowest median over the empty floor's %.2fx (no target)\n", worstOverEmpty);
    std::printf("  slowest median over its copy's %.2fx (target at most %.2fx for every row) %s\n",
                worst, kTargetOverFloor, allMet ? "met" : "MISSED");
    return complete ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: click_bench PROGRAM FLOOR [ROUNDS]\n");
        return 2;
    }
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 40;
    std::FILE *log = argc > 4 ? std::fopen(argv[4], "w") : nullptr;
    if (argc > 4 && log == nullptr) {
        std::fprintf(stderr, "click_bench: cannot write %s\n", argv[4]);
        return 1;
    }
    const Catalogue &catalogue = veltrano::catalogue();
    const FormDef *home = catalogue.find(catalogue.startupForm);
    XProbe probe;
    if (!probe.ok() || home == nullptr) {
        std::fprintf(stderr, "click_bench: %s\n", probe.error().c_str());
        return 1;
    }
    const std::optional<StartUp> floor = startUntilDrawn(probe, {argv[2], "--opener"}, "Floor");
    const std::optional<StartUp> copies =
        startUntilDrawn(probe, {argv[2], "--forms"}, windowTitle(*home));
    Clicker clicker(probe);
    // Read while nothing covers the copy: the program's windows open in the
    // same places.
    std::vector<Shown> copyStack;
    std::vector<int> copyTitles;
    if (copies) {
        probe.settle(kQuiet, 1s);
        copyStack.push_back({home, copies->window});
        copyTitles = clicker.menuTitles(copies->window, *home);
    }
    const std::optional<StartUp> started = startUntilDrawn(probe, {argv[1]}, "Disclaimer");
    const pid_t pid = started ? started->pid : 0;
    std::vector<Shown> stack;
    std::vector<int> titles;
    if (started) {
        // Past the notice with its close box: the main window comes up.
        const Clock::time_point passed = Clock::now();
        probe.settle(kQuiet, 1s);
        probe.requestClose(started->window);
        if (clicker.drawn(windowTitle(*home), pid, passed, home, stack).came)
            titles = clicker.menuTitles(stack.back().window, *home);
    }
    const char *missing =
        !floor || !copies                        ? "a floor's window never showed"
        : stack.empty()                          ? "the program's main window never showed"
        : titles.size() != home->menu.size()     ? "the main window's menu titles were not found"
        : copyTitles.size() != home->menu.size() ? "the floor's menu titles were not found"
                                                 : nullptr;

    std::vector<Step> plan;
    std::vector<const FormDef *> explored;
    walk(catalogue, *home, explored, plan);
    std::map<const EventBinding *, RowTimes> samples;
    std::map<const EventBinding *, RowTimes> copySamples;
    std::vector<double> floorSamples;
    int untimed = 0;
    auto nanoseconds = [](Clock::time_point t) {
        return static_cast<long long>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count());
    };
    auto record = [&](const Arrival &a, std::vector<double> &into, const std::string &name) {
        if (a.ms)
            into.push_back(*a.ms);
        else if (a.came)
            ++untimed;
        if (a.ms && log != nullptr)
            std::fprintf(log, "%s\t%lld\t%lld\n", name.c_str(), nanoseconds(a.released),
                         nanoseconds(a.drawn));
        return a.came;
    };
    Memories memory;
    std::string failure = missing ? missing : "";
    for (int r = 0; r < rounds && failure.empty(); ++r) {
        for (int i = 0; i < kFloorClicksPerRound && failure.empty(); ++i) {
            const Arrival a = clickFloor(clicker, *floor, "Floor next", [&](const Geometry &g) {
                return std::optional(clicker.click(g.x + g.width / 2, g.y + g.height / 2));
            });
            if (!record(a, floorSamples, "floor"))
                failure = "the floor's window did not open";
        }
        for (const Step &step : plan) {
            if (!failure.empty())
                break;
            if (!step.opens) {
                if (!clicker.close(copyStack))
                    failure =
                        "closing the copy of " + std::string(step.form->name) + ": it did not go";
                else if (!clicker.close(stack))
                    failure = "closing " + std::string(step.form->name) + ": it did not go";
            } else {
                // The same window in plain Qt right beside it, opened the
                // same way from the same window of the copies' stack, so that
                // both clicks fall in the same second of the host's load; by
                // turns before and after, so neither always follows the other.
                auto clickRow = [&](pid_t in, std::vector<Shown> &on, const std::vector<int> &menu,
                                    RowTimes &times, const std::string &name) {
                    const Arrival a = open(clicker, in, step, on, menu, failure);
                    if (!record(a, times.all, name))
                        failure = name + ": " + failure;
                    else if (r == 0)
                        times.first = a.ms;
                    return failure.empty();
                };
                auto copy = [&] {
                    return clickRow(copies->pid, copyStack, copyTitles, copySamples[step.row],
                                    "floor: " + rowName(step));
                };
                auto program = [&] {
                    return clickRow(pid, stack, titles, samples[step.row], rowName(step));
                };
                if (r % 2 == 0) {
                    if (copy())
                        program();
                } else if (program()) {
                    copy();
                }
            }
        }
        // Closed windows are deleted from the event loop: read once it is idle.
        probe.settle(kQuiet * 5, 2s);
        if (failure.empty() && r == 0) {
            memory.program.afterWalk = megabytes(pid, "VmRSS");
            memory.copies.afterWalk = megabytes(copies->pid, "VmRSS");
        }
    }
    if (failure.empty() && started) {
        for (const auto &[p, mem] :
             {std::pair{pid, &memory.program}, {copies->pid, &memory.copies}}) {
            mem->afterAll = megabytes(p, "VmRSS");
            mem->peak = megabytes(p, "VmHWM");
        }
    }
    if (log != nullptr)
        std::fclose(log);
    if (started)
        endProgram(probe, *started);
    if (floor)
        endProgram(probe, *floor);
    if (copies)
        endProgram(probe, *copies);
    if (!failure.empty())
        std::fprintf(stderr, "click_bench: %s\n", failure.c_str());
    if (missing)
        return 1;
    const int status =
        report(plan, samples, copySamples, floorSamples, rounds, untimed, failure.empty());
    if (failure.empty())
        reportMemory(memory);
    return status;
}
