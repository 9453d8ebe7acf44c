// cycle_bench [CYCLES]
//
// Opens and closes windows CYCLES times in-process, through the program's own
// FormManager on the Qt window system, on the offscreen platform. The walk
// is the click benchmark's: every ShowModal row, clicked as its widget would
// report it, the opened window waited for until it has painted, then closed
// with a close request. A cycle is one open and the close of that window.
// Reports the time per cycle over the first and the last thousand, and the
// resident memory along the way.
#include "navigation.h"
#include "stats.h"

#include "forms/catalogue.h"
#include "runtime/form_manager.h"
#include "runtime/qt/application.h"
#include "runtime/qt/form_window.h"
#include "runtime/qt/qt_window_system.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QTimer>

#include <malloc.h>
#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using namespace veltrano;
using namespace veltrano::bench;

constexpr std::size_t kBlock = 1000;

// Resident memory, and the heap's bytes in use: a rise in the first with none
// in the second is the allocator keeping pages, not something kept alive.
struct Memory {
    int cycle = 0;
    long residentKb = 0;
    long heapKb = 0;
};

long residentKilobytes()
{
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return 0;
}

Memory memoryAfter(int cycle)
{
    return {.cycle = cycle,
            .residentKb = residentKilobytes(),
            .heapKb = long(mallinfo2().uordblks / 1024)};
}

// Wall time and the main thread's CPU time, in milliseconds. The CPU time
// leaves out the moments the shared machine gave the thread no processor.
struct Cost {
    double wall = 0;
    double cpu = 0;

    Cost operator+(const Cost &o) const { return {wall + o.wall, cpu + o.cpu}; }
};

struct Stamp {
    Clock::time_point wall = Clock::now();
    double cpu = threadCpuMs();

    static double threadCpuMs()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }
    Cost since() const { return {millisecondsBetween(wall, Clock::now()), threadCpuMs() - cpu}; }
};

// Drives the program from inside its own event loops: every step runs from a
// zero timer, so it runs in whichever nested loop is current, as a user's
// next click would.
class Cycler final : public QObject {
public:
    Cycler(const Catalogue &catalogue, qt::QtWindowSystem &windows, int cycles)
        : windows_(windows), cycles_(cycles), plan_(roundOfClicks(catalogue))
    {
        costs_.reserve(std::size_t(cycles));
        qApp->installEventFilter(this);
    }

    // Starts once the notice is gone and the main window is up.
    void start()
    {
        qt::FormWindow *home = top();
        if (home != nullptr && home->isVisible() && &home->def() == plan_.front().form)
            next();
        else
            QTimer::singleShot(1, this, [this] { start(); });
    }

    const std::vector<Cost> &costs() const { return costs_; }
    const std::vector<Memory> &memory() const { return memory_; }
    bool failed() const { return failed_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The opened window counts as shown once it has painted; the step
        // after it runs when that paint is done.
        if (waitingFor_ != nullptr && event->type() == QEvent::Paint) {
            auto *w = qobject_cast<QWidget *>(watched);
            auto *form = w ? dynamic_cast<qt::FormWindow *>(w->window()) : nullptr;
            if (form != nullptr && &form->def() == waitingFor_) {
                waitingFor_ = nullptr;
                next();
            }
        }
        return false;
    }

private:
    void next()
    {
        QTimer::singleShot(0, this, [this] { step(); });
    }

    qt::FormWindow *top() const
    {
        const std::vector<qt::FormWindow *> shown = windows_.windows();
        return shown.empty() ? nullptr : shown.back();
    }

    void step()
    {
        if (opening_) {
            opening_ = false;
            openCosts_.push_back(stepStart_.since());
        }
        if (opened_ >= cycles_) {
            // Enough opened: close what is still open, down to the main window.
            if (windows_.windows().size() > 1)
                close(*top());
            else
                finish();
            return;
        }
        const Step &s = plan_[position_];
        position_ = (position_ + 1) % plan_.size();
        qt::FormWindow *form = top();
        if (form == nullptr || &form->def() != s.form) {
            std::fprintf(stderr, "cycle_bench: %s is not on top\n",
                         std::string(s.form->name).c_str());
            failed_ = true;
            finish();
            return;
        }
        if (s.kind == Step::Kind::Close) {
            close(*form);
            return;
        }
        stepStart_ = Stamp{};
        ++opened_;
        opening_ = true;
        waitingFor_ = s.target;
        click(*form, s);
    }

    void close(qt::FormWindow &form)
    {
        stepStart_ = Stamp{};
        connect(&form, &QObject::destroyed, this, [this] {
            costs_.push_back(openCosts_.back() + stepStart_.since());
            openCosts_.pop_back();
            const int done = int(costs_.size());
            if (done == 1 || done == 100 || done % int(kBlock) == 0)
                memory_.push_back(memoryAfter(done));
            next();
        });
        // The window manager's close request takes this path: the close box.
        form.close();
    }

    // What the control's widget does on a real click, minus the input
    // delivery: the button's clicked signal, the picture's press and
    // release, the menu item's trigger.
    void click(qt::FormWindow &form, const Step &s)
    {
        if (const ControlDef *c = s.source.control) {
            QWidget *w = form.control(c->id());
            if (auto *button = qobject_cast<QAbstractButton *>(w)) {
                button->click();
            } else if (w != nullptr) {
                const QPointF at(4, 4);
                QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton,
                                  Qt::LeftButton, Qt::NoModifier);
                QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at),
                                    Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
                QCoreApplication::sendEvent(w, &press);
                QCoreApplication::sendEvent(w, &release);
            }
            return;
        }
        if (QAction *a = form.menuAction({s.row->control, menuIndex(form.def(), s)}))
            a->trigger();
    }

    static int menuIndex(const FormDef &form, const Step &s)
    {
        std::span<const MenuItemDef> items = form.menu;
        const MenuItemDef *item = nullptr;
        for (int i : s.source.menuPath) {
            item = &items[std::size_t(i)];
            items = item->children;
        }
        return item ? item->index : kNoIndex;
    }

    void finish()
    {
        qApp->removeEventFilter(this);
        const int done = int(costs_.size());
        if (memory_.empty() || memory_.back().cycle != done)
            memory_.push_back(memoryAfter(done));
        // Ends the program as EXIT does.
        qt::FormWindow *home = top();
        auto *exit = home ? qobject_cast<QAbstractButton *>(home->control({"cmdexit"})) : nullptr;
        if (exit != nullptr)
            exit->click();
        else
            windows_.end();
    }

    qt::QtWindowSystem &windows_;
    const int cycles_;
    const std::vector<Step> plan_;
    std::size_t position_ = 0;
    int opened_ = 0;
    bool opening_ = false;
    const FormDef *waitingFor_ = nullptr;
    Stamp stepStart_{};
    std::vector<Cost> openCosts_; // of the windows open now, oldest first
    std::vector<Cost> costs_;     // of every cycle, in the order of closing
    std::vector<Memory> memory_;
    bool failed_ = false;
};

Summary block(const std::vector<Cost> &costs, std::size_t from, double Cost::*which)
{
    std::vector<double> v;
    for (std::size_t i = from; i < from + kBlock; ++i)
        v.push_back(costs[i].*which);
    return summarize(std::move(v));
}

// The trend across the blocks' medians, by the median of the slopes between
// every two blocks (Theil and Sen): a burst of load on the shared machine
// that slows one block or two moves it hardly at all. Returns the fitted
// last block over the fitted first, less one.
double trend(const std::vector<double> &medians)
{
    std::vector<double> slopes;
    for (std::size_t i = 0; i < medians.size(); ++i) {
        for (std::size_t j = i + 1; j < medians.size(); ++j)
            slopes.push_back((medians[j] - medians[i]) / double(j - i));
    }
    const double slope = summarize(slopes).median;
    std::vector<double> intercepts;
    for (std::size_t i = 0; i < medians.size(); ++i)
        intercepts.push_back(medians[i] - slope * double(i));
    const double first = summarize(intercepts).median;
    const double last = first + slope * double(medians.size() - 1);
    return last / first - 1.0;
}

void report(const char *what, const std::vector<Cost> &costs, double Cost::*which, bool judged)
{
    const std::size_t n = costs.size();
    const Summary first = block(costs, 0, which);
    const Summary last = block(costs, n - kBlock, which);
    std::printf("  %-30s %8.3f %8.3f %8.3f\n", (std::string(what) + ", first 1000").c_str(),
                first.median, first.min, first.max);
    std::printf("  %-30s %8.3f %8.3f %8.3f\n", (std::string(what) + ", last 1000").c_str(),
                last.median, last.min, last.max);
    std::vector<double> medians;
    std::printf("  %s, median of each thousand:", what);
    for (std::size_t i = 0; i + kBlock <= n; i += kBlock) {
        medians.push_back(block(costs, i, which).median);
        std::printf(" %.3f", medians.back());
    }
    std::printf("\n  %s, last thousand over first, medians %+.1f%%, by the trend across "
                "all %+.1f%%",
                what, (last.median / first.median - 1.0) * 100.0, trend(medians) * 100.0);
    if (judged)
        std::printf(" (target within 10%%) %s",
                    std::abs(trend(medians)) <= 0.10 ? "met" : "MISSED");
    std::printf("\n");
}

// The offscreen platform says on every show that it cannot raise a window;
// ten thousand times that says nothing.
void quietRaise(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("does not support raise")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

int main(int argc, char **argv)
{
    const int cycles = argc > 1 ? std::atoi(argv[1]) : 10000;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietRaise);
    int qtArgc = 1;
    char name[] = "veltrano";
    char *qtArgv[] = {name, nullptr};
    QApplication app(qtArgc, qtArgv);
    const Catalogue &catalogue = veltrano::catalogue();
    qt::configureApplication(catalogue.applicationTitle);
    qt::QtWindowSystem windows;
    FormManager manager(catalogue, windows);
    Cycler cycler(catalogue, windows, cycles);
    // The notice first, closed as the user closes it; then the walk.
    QTimer::singleShot(0, [&] {
        if (qt::FormWindow *notice = windows.windows().back())
            notice->close();
        QTimer::singleShot(0, [&] { cycler.start(); });
    });
    const Clock::time_point start = Clock::now();
    manager.run();
    const double total = millisecondsBetween(start, Clock::now());

    const std::vector<Cost> &costs = cycler.costs();
    std::printf("Open/close cycles in-process, offscreen: %zu cycles in %.1f s\n", costs.size(),
                total / 1000.0);
    if (cycler.failed() || costs.size() < 2 * kBlock) {
        std::printf("  too few cycles to compare\n");
        return 1;
    }
    std::printf("  %-30s %8s %8s %8s\n", "time per cycle (ms)", "median", "min", "max");
    report("CPU", costs, &Cost::cpu, true);
    report("wall", costs, &Cost::wall, false);

    std::printf("  %-12s %14s %14s\n", "after cycle", "VmRSS (MB)", "heap in use (MB)");
    Memory warm{};
    for (const Memory &m : cycler.memory()) {
        std::printf("  %-12d %14.2f %14.2f\n", m.cycle, double(m.residentKb) / 1024.0,
                    double(m.heapKb) / 1024.0);
        if (m.cycle == 100)
            warm = m;
    }
    const Memory &end = cycler.memory().back();
    const double growth = double(end.residentKb - warm.residentKb) / 1024.0;
    const double heapGrowth = double(end.heapKb - warm.heapKb) / 1024.0;
    std::printf("  growth from cycle 100 to the end: resident %.2f MB (target under 1 MB) %s; "
                "heap in use %+.2f MB\n",
                growth, growth < 1.0 ? "met" : "MISSED", heapGrowth);
    return 0;
}
