// An X client that watches every top-level window from the moment it is
// created, so it can tell when a window is first drawn on screen: mapped,
// exposed, and the first drawing into it after that Expose (a Damage event).
// It also clicks through XTest and asks the window manager to close windows.
#pragma once

#include "stats.h"

#include <xcb/xcb.h>

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrano::bench {

struct WatchedWindow {
    xcb_window_t id = 0;
    bool overrideRedirect = false;
    // Already mapped when the probe first saw it: its first drawing may have
    // gone by unseen, so its drawing is never timed.
    bool seenLate = false;
    bool mapped = false;
    bool exposed = false;  // an Expose since the latest map
    Clock::time_point mappedAt{};
    std::optional<Clock::time_point> drawnAt{};  // first Damage after that Expose
    bool propertiesStale = true;
    std::string title;
    pid_t pid = 0;
};

struct Geometry {
    int x = 0;  // root coordinates of the window's top-left pixel (frame excluded)
    int y = 0;
    int width = 0;
    int height = 0;
};

class XProbe {
public:
    // Connects to $DISPLAY and starts watching the root window's children.
    XProbe();
    ~XProbe();
    XProbe(const XProbe &) = delete;
    XProbe &operator=(const XProbe &) = delete;

    bool ok() const { return error_.empty(); }
    const std::string &error() const { return error_; }

    // Reads events until `done` holds (checked after every batch) or the
    // deadline passes; returns whether it held.
    bool waitUntil(const std::function<bool()> &done, Clock::time_point deadline);
    // Reads events until none has come for `quiet`, for at most `limit`.
    void settle(std::chrono::milliseconds quiet, Clock::duration limit);

    // A window titled `title` (of process `pid`, unless 0), mapped and drawn
    // after `since`, or seen only once it was mapped already (`seenLate`,
    // a probe kept from the processor on a loaded machine): shown, untimed.
    const WatchedWindow *drawnWindow(std::string_view title, pid_t pid, Clock::time_point since);
    // An override-redirect window (a popup menu) mapped and drawn after
    // `since`; one mapped before the probe could watch it counts as drawn.
    const WatchedWindow *drawnPopup(Clock::time_point since);
    const WatchedWindow *find(xcb_window_t id) const;

    std::optional<Geometry> geometry(xcb_window_t id);
    xcb_window_t activeWindow();
    // The window's pixels as 0xRRGGBB, row by row.
    std::vector<std::uint32_t> capture(xcb_window_t id, int x, int y, int width, int height);

    void movePointer(int x, int y);
    void pressButton();
    void releaseButton();
    // Asks the window manager to make the window the active one, as a pager
    // does.
    void requestActivate(xcb_window_t id);
    // The close request a window manager's close command sends.
    void requestClose(xcb_window_t id);

private:
    // Returns once the server has handled everything sent so far.
    void sync();
    void watch(xcb_window_t id, bool overrideRedirect);
    void handle(xcb_generic_event_t *event, Clock::time_point at);
    void refreshProperties(WatchedWindow &w);
    xcb_atom_t atom(const char *name);
    void sendToWindowManager(xcb_window_t id, xcb_atom_t type, std::uint32_t first,
                             std::uint32_t second);

    xcb_connection_t *connection_ = nullptr;
    xcb_window_t root_ = 0;
    std::uint8_t damageEvent_ = 0;
    xcb_atom_t netWmName_ = 0;
    xcb_atom_t netWmPid_ = 0;
    xcb_atom_t utf8String_ = 0;
    xcb_atom_t netActiveWindow_ = 0;
    xcb_atom_t netCloseWindow_ = 0;
    std::map<xcb_window_t, WatchedWindow> windows_;
    Clock::time_point lastEvent_{};
    std::string error_;
};

}  // namespace veltrano::bench
