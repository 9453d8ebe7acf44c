// A private Wayland compositor for one test: weston's headless backend with
// its desktop shell, no X server and no XWayland, in a runtime folder of its
// own. It has no input seat, so it is for looking, not for driving. Weston is
// stopped by process id when the session goes, and its clients with it.
#pragma once

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <memory>

namespace veltrano::e2e {

class WaylandSession {
public:
    WaylandSession();
    ~WaylandSession();
    WaylandSession(const WaylandSession &) = delete;
    WaylandSession &operator=(const WaylandSession &) = delete;

    bool ok() const { return ok_; }
    // What went wrong, from weston's log, when not ok().
    QString log() const;
    QString runtimeDir() const { return runtime_.path(); }

    // The environment of a program on this compositor alone: the system's,
    // with no X display and no platform named, and this WAYLAND_DISPLAY.
    QProcessEnvironment programEnvironment() const;

    // The whole output, taken by weston's screenshooter; null if it failed.
    QImage screenshot() const;

private:
    QTemporaryDir runtime_;  // XDG_RUNTIME_DIR: mode 0700, as Wayland asks
    QTemporaryDir scratch_;  // configuration, log and screenshots
    std::unique_ptr<QProcess> weston_;
    bool ok_ = false;
};

}  // namespace veltrano::e2e
