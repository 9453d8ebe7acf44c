// click_bench PROGRAM FLOOR [ROUNDS]
//
// Starts the program, passes the notice, then walks every ShowModal row
// ROUNDS times: a real click (XTEST) on the row's control or menu item, and
// the time from the button's release to the first drawing of the window the
// row opens, found by its title. Each opened window is closed with the window
// manager's close request once its own rows are walked.
//
// FLOOR is started beside it with --opener: a bare Qt window whose button
// opens one new titled window. Every round starts with a few clicks on it,
// timed the same way, so each row can be read against the toolkit and the
// window manager's own cost measured in the same minutes.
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

constexpr auto kQuiet = 20ms; // no event for this long: the programs are idle
constexpr auto kTimeout = 5s;
constexpr int kFloorClicksPerRound = 3;
constexpr double kTargetMs = 8.0;

constexpr int toPixels(Twips t)
{
    return (t + kTwipsPerPixel / 2) / kTwipsPerPixel;
}

struct Shown {
    const FormDef *form;
    xcb_window_t window;
};

class Clicker {
public:
    explicit Clicker(XProbe &probe) : probe_(probe) {}

    // Waits until the window is the active one and everything has gone quiet.
    bool idle(xcb_window_t window)
    {
        const bool active = probe_.waitUntil([&] { return probe_.activeWindow() == window; },
                                             Clock::now() + kTimeout);
        probe_.settle(kQuiet, 1s);
        return active;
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

    // The window of `pid` titled `title` first drawn after `since`.
    std::optional<WatchedWindow> drawn(const std::string &title, pid_t pid, Clock::time_point since)
    {
        const WatchedWindow *seen = nullptr;
        if (!probe_.waitUntil(
                [&] { return (seen = probe_.drawnWindow(title, pid, since)) != nullptr; },
                Clock::now() + kTimeout))
            return std::nullopt;
        return *seen;
    }

    // The close request, and the wait until the window is gone from screen.
    bool close(xcb_window_t window)
    {
        probe_.requestClose(window);
        return probe_.waitUntil(
            [&] {
                const WatchedWindow *w = probe_.find(window);
                return w == nullptr || !w->mapped;
            },
            Clock::now() + kTimeout);
    }

    XProbe &probe() { return probe_; }

private:
    XProbe &probe_;
};

// The bare Qt program's button, clicked until the window it opens is drawn.
class Floor {
public:
    Floor(Clicker &clicker, const StartUp &started) : clicker_(clicker), started_(started) {}

    std::optional<double> clickOnce()
    {
        XProbe &probe = clicker_.probe();
        probe.requestActivate(started_.window);
        if (!clicker_.idle(started_.window))
            return std::nullopt;
        const std::optional<Geometry> g = probe.geometry(started_.window);
        if (!g)
            return std::nullopt;
        const Clock::time_point clicked = clicker_.click(g->x + g->width / 2, g->y + g->height / 2);
        const std::optional<WatchedWindow> next =
            clicker_.drawn("Floor next", started_.pid, clicked);
        if (!next)
            return std::nullopt;
        probe.settle(kQuiet, 1s);
        if (!clicker_.close(next->id))
            return std::nullopt;
        return millisecondsBetween(clicked, *next->drawnAt);
    }

private:
    Clicker &clicker_;
    const StartUp &started_;
};

class Walker {
public:
    Walker(Clicker &clicker, pid_t pid) : clicker_(clicker), pid_(pid) {}

    // Clicks the row's source on the window on top; the time from the click
    // to the target's first drawing, or nothing if it never came.
    std::optional<double> open(const Step &step, std::vector<Shown> &stack)
    {
        XProbe &probe = clicker_.probe();
        const Shown top = stack.back();
        if (!clicker_.idle(top.window))
            return fail("its form never became the active window");
        const std::optional<Geometry> g = probe.geometry(top.window);
        if (!g)
            return fail("its form's window went");
        // The client area lies under the menu bar, which is part of the window.
        const int menuHeight = g->height - toPixels(top.form->rect.height);
        std::optional<Clock::time_point> clicked;
        if (const ControlDef *c = step.source.control) {
            const int left = g->x + toPixels(c->rect.left);
            const int upper = g->y + menuHeight + toPixels(c->rect.top);
            // A picture not stretched may be smaller than its rectangle:
            // its top-left corner is always on it.
            const bool corner = c->kind == Kind::Image && !c->stretch;
            clicked = clicker_.click(corner ? left + 8 : left + toPixels(c->rect.width) / 2,
                                     corner ? upper + 8 : upper + toPixels(c->rect.height) / 2);
        } else {
            clicked = clickMenu(step.source, *g, menuHeight);
        }
        if (!clicked)
            return fail("a menu did not open");
        const std::string title = windowTitle(*step.target);
        const std::optional<WatchedWindow> seen = clicker_.drawn(title, pid_, *clicked);
        if (!seen)
            return fail("no window \"" + title + "\" drawn in time; " + probe.describe(title));
        stack.push_back({step.target, seen->id});
        return millisecondsBetween(*clicked, *seen->drawnAt);
    }

    bool close(std::vector<Shown> &stack)
    {
        const Shown top = stack.back();
        stack.pop_back();
        if (!clicker_.idle(top.window)) {
            fail("it never became the active window");
            return false;
        }
        if (!clicker_.close(top.window)) {
            fail("it did not go");
            return false;
        }
        return true;
    }

    // The menu titles of the main window, found on screen: runs of dark text
    // pixels across its menu bar, apart by more than a gap.
    bool findMenuTitles(xcb_window_t window, const FormDef &form)
    {
        XProbe &probe = clicker_.probe();
        const std::optional<Geometry> g = probe.geometry(window);
        if (!g)
            return false;
        const int height = g->height - toPixels(form.rect.height);
        const std::vector<std::uint32_t> px = probe.capture(window, 0, 0, g->width, height);
        if (height < 8 || px.empty())
            return false;
        auto dark = [&](int x) {
            for (int y = 3; y < height - 3; ++y) {
                const std::uint32_t p = px[std::size_t(y * g->width + x)];
                const int grey =
                    (int((p >> 16) & 0xFF) * 11 + int((p >> 8) & 0xFF) * 16 + int(p & 0xFF) * 5) /
                    32;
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

    const std::string &failure() const { return failure_; }

private:
    std::nullopt_t fail(std::string why)
    {
        failure_ = std::move(why);
        return std::nullopt;
    }

    std::optional<Geometry> openPopup(int x, int y)
    {
        XProbe &probe = clicker_.probe();
        const Clock::time_point since = Clock::now();
        clicker_.click(x, y);
        xcb_window_t popup = 0;
        if (!probe.waitUntil(
                [&] {
                    const WatchedWindow *w = probe.drawnPopup(since);
                    popup = w ? w->id : 0;
                    return w != nullptr;
                },
                Clock::now() + kTimeout))
            return std::nullopt;
        return probe.geometry(popup);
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
                return clicker_.click(x, y);
            popup = openPopup(x, y);
        }
        return std::nullopt;
    }

    Clicker &clicker_;
    pid_t pid_;
    std::vector<int> titleCentres_;
    std::string failure_;
};

// Starts the program and passes its notice: the main window's on screen.
std::optional<Shown> passNotice(XProbe &probe, const StartUp &started, const FormDef &home)
{
    const Clock::time_point passed = Clock::now();
    probe.settle(kQuiet, 1s);
    probe.requestClose(started.window);
    const WatchedWindow *w = nullptr;
    probe.waitUntil(
        [&] { return (w = probe.drawnWindow(windowTitle(home), started.pid, passed)) != nullptr; },
        Clock::now() + kTimeout);
    if (w == nullptr)
        return std::nullopt;
    return Shown{&home, w->id};
}

int report(const std::vector<Step> &plan,
           std::map<const EventBinding *, std::vector<double>> &samples,
           const std::vector<double> &floorSamples, int rounds, bool complete)
{
    const Summary floor = summarize(floorSamples);
    std::printf("Click to the opened window's first drawing, every ShowModal row (%d rounds)\n",
                rounds);
    std::printf("  %-52s %7s %7s %7s %9s\n", "(ms)", "median", "min", "max", "/ floor");
    std::printf("  %-52s %7.1f %7.1f %7.1f\n", "floor: bare Qt button opens a titled window",
                floor.median, floor.min, floor.max);
    bool allMet = complete;
    double worst = 0;
    double worstRatio = 0;
    for (const Step &step : plan) {
        if (step.kind != Step::Kind::Open)
            continue;
        const Summary s = summarize(samples[step.row]);
        const bool met = s.count > 0 && s.median < kTargetMs;
        allMet = allMet && met;
        worst = std::max(worst, s.median);
        worstRatio = std::max(worstRatio, s.median / floor.median);
        std::printf("  %-52s %7.1f %7.1f %7.1f %8.2fx%s\n", rowName(step).c_str(), s.median, s.min,
                    s.max, s.median / floor.median, met ? "" : "  MISSED");
    }
    std::printf("  slowest median %.1f ms (target under %.0f ms for every row) %s\n", worst,
                kTargetMs, allMet ? "met" : "MISSED");
    std::printf("  slowest median over the floor's %.2fx\n", worstRatio);
    return complete ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: click_bench PROGRAM FLOOR [ROUNDS]\n");
        return 2;
    }
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 20;
    const Catalogue &catalogue = veltrano::catalogue();
    const FormDef *home = catalogue.find(catalogue.startupForm);
    XProbe probe;
    if (!probe.ok() || home == nullptr) {
        std::fprintf(stderr, "click_bench: %s\n", probe.error().c_str());
        return 1;
    }
    const std::optional<StartUp> floorStarted =
        startUntilDrawn(probe, {argv[2], "--opener"}, "Floor");
    const std::optional<StartUp> started = startUntilDrawn(probe, {argv[1]}, "Disclaimer");
    const std::optional<Shown> mainWindow =
        started ? passNotice(probe, *started, *home) : std::nullopt;
    Clicker clicker(probe);
    Walker walker(clicker, started ? started->pid : 0);
    auto stop = [&] {
        if (started)
            endProgram(probe, *started);
        if (floorStarted)
            endProgram(probe, *floorStarted);
    };
    if (!floorStarted || !mainWindow || !walker.findMenuTitles(mainWindow->window, *home)) {
        std::fprintf(stderr, "click_bench: %s\n",
                     !floorStarted ? "the floor's window never showed"
                     : !mainWindow ? "the program's main window never showed"
                                   : "the main window's menu titles were not found");
        stop();
        return 1;
    }

    Floor floor(clicker, *floorStarted);
    const std::vector<Step> plan = roundOfClicks(catalogue);
    std::map<const EventBinding *, std::vector<double>> samples;
    std::vector<double> floorSamples;
    std::vector<Shown> stack{*mainWindow};
    bool complete = true;
    for (int r = 0; r < rounds && complete; ++r) {
        for (int i = 0; i < kFloorClicksPerRound && complete; ++i) {
            const std::optional<double> ms = floor.clickOnce();
            if (ms)
                floorSamples.push_back(*ms);
            else
                std::fprintf(stderr, "click_bench: the floor's window did not open\n");
            complete = ms.has_value();
        }
        probe.requestActivate(stack.back().window);
        for (const Step &step : plan) {
            if (!complete)
                break;
            if (step.kind == Step::Kind::Close) {
                complete = walker.close(stack);
                if (!complete)
                    std::fprintf(stderr, "click_bench: closing %s: %s\n",
                                 std::string(step.form->name).c_str(), walker.failure().c_str());
            } else if (const std::optional<double> ms = walker.open(step, stack)) {
                samples[step.row].push_back(*ms);
            } else {
                std::fprintf(stderr, "click_bench: %s: %s\n", rowName(step).c_str(),
                             walker.failure().c_str());
                complete = false;
            }
        }
    }
    stop();
    return report(plan, samples, floorSamples, rounds, complete);
}
