// click_bench PROGRAM [ROUNDS]
//
// Starts the program, passes the notice, then walks every ShowModal row
// ROUNDS times: a real click (XTEST) on the row's control or menu item, and
// the time from the button's release to the first drawing of the window the
// row opens, found by its title. Each opened window is closed with the window
// manager's close request once its own rows are walked.
#include "navigation.h"
#include "start_up.h"
#include "stats.h"

#include "forms/catalogue.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

using namespace veltrano;
using namespace veltrano::bench;
using namespace std::chrono_literals;

constexpr auto kQuiet = 20ms;  // no event for this long: the program is idle
constexpr auto kTimeout = 5s;

constexpr int toPixels(Twips t) { return (t + kTwipsPerPixel / 2) / kTwipsPerPixel; }

struct Shown {
    const FormDef *form;
    xcb_window_t window;
};

class Walker {
public:
    Walker(XProbe &probe, pid_t pid) : probe_(probe), pid_(pid) {}

    // Clicks the row's source on the window on top; the time from the click
    // to the target's first drawing, or nothing if it never came.
    std::optional<double> open(const Step &step, std::vector<Shown> &stack)
    {
        const Shown top = stack.back();
        if (!idle(top.window))
            return std::nullopt;
        const std::optional<Geometry> g = probe_.geometry(top.window);
        if (!g)
            return std::nullopt;
        // The client area lies under the menu bar, which is part of the window.
        const int menuHeight = g->height - toPixels(top.form->rect.height);
        std::optional<Clock::time_point> clicked;
        if (const ControlDef *c = step.source.control) {
            const int left = g->x + toPixels(c->rect.left);
            const int top = g->y + menuHeight + toPixels(c->rect.top);
            // A picture not stretched may be smaller than its rectangle:
            // its top-left corner is always on it.
            const bool corner = c->kind == Kind::Image && !c->stretch;
            clicked = click(corner ? left + 8 : left + toPixels(c->rect.width) / 2,
                            corner ? top + 8 : top + toPixels(c->rect.height) / 2);
        } else {
            clicked = clickMenu(step.source, *g, menuHeight);
        }
        if (!clicked)
            return std::nullopt;
        const std::string title = windowTitle(*step.target);
        const WatchedWindow *seen = nullptr;
        if (!probe_.waitUntil(
                [&] { return (seen = probe_.drawnWindow(title, pid_, *clicked)) != nullptr; },
                Clock::now() + kTimeout))
            return std::nullopt;
        const double ms = millisecondsBetween(*clicked, *seen->drawnAt);
        stack.push_back({step.target, seen->id});
        return ms;
    }

    bool close(std::vector<Shown> &stack)
    {
        const Shown top = stack.back();
        if (!idle(top.window))
            return false;
        probe_.requestClose(top.window);
        const bool gone = probe_.waitUntil(
            [&] {
                const WatchedWindow *w = probe_.find(top.window);
                return w == nullptr || !w->mapped;
            },
            Clock::now() + kTimeout);
        stack.pop_back();
        return gone;
    }

    // Form1's menu titles, found on screen: runs of dark text pixels across
    // the menu bar, apart by more than a gap.
    bool findMenuTitles(xcb_window_t window, const FormDef &form)
    {
        const std::optional<Geometry> g = probe_.geometry(window);
        if (!g)
            return false;
        const int height = g->height - toPixels(form.rect.height);
        const std::vector<std::uint32_t> px = probe_.capture(window, 0, 0, g->width, height);
        if (height < 8 || px.empty())
            return false;
        auto dark = [&](int x) {
            for (int y = 3; y < height - 3; ++y) {
                const std::uint32_t p = px[std::size_t(y * g->width + x)];
                const int grey = (int((p >> 16) & 0xFF) * 11 + int((p >> 8) & 0xFF) * 16 +
                                  int(p & 0xFF) * 5) / 32;
                if (grey < 110)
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
                    titleCentres_.push_back((runStart + lastDark) / 2);
                runStart = x;
            }
            lastDark = x;
        }
        if (runStart >= 0)
            titleCentres_.push_back((runStart + lastDark) / 2);
        return titleCentres_.size() == form.menu.size();
    }

private:
    // Waits until the window is the active one and the program has gone quiet.
    bool idle(xcb_window_t window)
    {
        const bool active = probe_.waitUntil([&] { return probe_.activeWindow() == window; },
                                             Clock::now() + kTimeout);
        probe_.settle(kQuiet, 1s);
        return active;
    }

    // Press, let the program draw the pressed look, release: a click is
    // complete, and acted on, at the release.
    std::optional<Clock::time_point> click(int x, int y)
    {
        probe_.movePointer(x, y);
        probe_.settle(kQuiet, 1s);
        probe_.pressButton();
        probe_.settle(kQuiet, 1s);
        const Clock::time_point at = Clock::now();
        probe_.releaseButton();
        return at;
    }

    std::optional<Geometry> openPopup(int x, int y)
    {
        const Clock::time_point since = Clock::now();
        click(x, y);
        xcb_window_t popup = 0;
        if (!probe_.waitUntil(
                [&] {
                    const WatchedWindow *w = probe_.drawnPopup(since);
                    popup = w ? w->id : 0;
                    return w != nullptr;
                },
                Clock::now() + kTimeout))
            return std::nullopt;
        return probe_.geometry(popup);
    }

    std::optional<Clock::time_point> clickMenu(const ClickSource &source, const Geometry &window,
                                               int menuHeight)
    {
        const std::size_t title = std::size_t(source.menuPath.front());
        if (title >= titleCentres_.size())
            return std::nullopt;
        std::optional<Geometry> popup =
            openPopup(window.x + titleCentres_[title], window.y + menuHeight / 2);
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

    XProbe &probe_;
    pid_t pid_;
    std::vector<int> titleCentres_;
};

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: click_bench PROGRAM [ROUNDS]\n");
        return 2;
    }
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 20;
    const Catalogue &catalogue = veltrano::catalogue();
    const FormDef *home = catalogue.find(catalogue.startupForm);
    XProbe probe;
    if (!probe.ok() || home == nullptr) {
        std::fprintf(stderr, "click_bench: %s\n", probe.error().c_str());
        return 1;
    }

    const std::optional<StartUp> started = startUntilDrawn(probe, {argv[1]}, "Disclaimer");
    if (!started) {
        std::fprintf(stderr, "click_bench: the notice never showed\n");
        return 1;
    }
    Walker walker(probe, started->pid);
    std::vector<Shown> stack;
    const Clock::time_point passed = Clock::now();
    probe.settle(kQuiet, 1s);
    probe.requestClose(started->window);
    const WatchedWindow *homeWindow = nullptr;
    probe.waitUntil(
        [&] {
            return (homeWindow = probe.drawnWindow(windowTitle(*home), started->pid, passed)) !=
                   nullptr;
        },
        Clock::now() + kTimeout);
    if (homeWindow == nullptr) {
        std::fprintf(stderr, "click_bench: the main window never showed\n");
        endProgram(probe, *started);
        return 1;
    }
    stack.push_back({home, homeWindow->id});
    probe.settle(kQuiet, 1s);
    if (!walker.findMenuTitles(homeWindow->id, *home)) {
        std::fprintf(stderr, "click_bench: the main window's menu titles were not found\n");
        endProgram(probe, *started);
        return 1;
    }

    const std::vector<Step> plan = roundOfClicks(catalogue);
    std::map<const EventBinding *, std::vector<double>> samples;
    int failures = 0;
    for (int r = 0; r < rounds && failures == 0; ++r) {
        for (const Step &step : plan) {
            if (step.kind == Step::Kind::Close) {
                if (!walker.close(stack))
                    ++failures;
            } else if (const std::optional<double> ms = walker.open(step, stack)) {
                samples[step.row].push_back(*ms);
            } else {
                std::fprintf(stderr, "click_bench: %s: no window \"%s\" drawn in time; %s",
                             rowName(step).c_str(), windowTitle(*step.target).c_str(),
                             probe.describe(windowTitle(*step.target)).c_str());
                ++failures;
            }
            if (failures > 0)
                break;
        }
    }
    endProgram(probe, *started);

    std::printf("Click to the opened window's first drawing, every ShowModal row (%d rounds)\n",
                rounds);
    std::printf("  %-46s %7s %7s %7s\n", "row (ms)", "median", "min", "max");
    bool allMet = failures == 0;
    double worst = 0;
    for (const Step &step : plan) {
        if (step.kind != Step::Kind::Open)
            continue;
        const Summary s = summarize(samples[step.row]);
        const bool met = s.count > 0 && s.median < 8.0;
        allMet = allMet && met;
        worst = std::max(worst, s.median);
        std::printf("  %-46s %7.1f %7.1f %7.1f%s\n", rowName(step).c_str(), s.median, s.min,
                    s.max, met ? "" : "  MISSED");
    }
    std::printf("  slowest median %.1f ms (target under 8 ms for every row) %s\n", worst,
                allMet ? "met" : "MISSED");
    return failures == 0 ? 0 : 1;
}
