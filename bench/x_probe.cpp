/*
 * Follows top-level windows over one X connection and turns raw events into a record per window in
 * `windows_`: mapped, exposed, drawn, and when. Events reach `handle` only from inside
 * `waitUntil`, which `settle` is built on, so the records stand still unless one of the two is
 * running. The pointers that the lookups return lead into that map and last until the window's
 * DestroyNotify is handled. The constructor sets the root, the atoms and the Damage event base
 * that the other calls use, so `ok()` has to be checked first.
 */
#include "x_probe.h"

#include <xcb/damage.h>
#include <xcb/xtest.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrano::bench {

namespace {

// xcb hands out replies allocated with malloc and owned by the caller, hence `free` rather than
// `delete`.
struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// The poll timeout while waiting: short, so a condition on time alone (the
// quiet of settle) is seen soon after it holds. Events wake the poll at once.
constexpr int kPollMs = 2;

}  // namespace

XProbe::XProbe()
{
    connection_ = xcb_connect(nullptr, nullptr);
    // `xcb_connect` never returns null: a failed connection is still an object, which the
    // destructor has to release.
    if (xcb_connection_has_error(connection_)) {
        error_ = "cannot connect to the X display";
        return;
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;

    // These two replies belong to the connection's own cache and must not be freed, so they are
    // not held in a `Reply`.
    const xcb_query_extension_reply_t *damage = xcb_get_extension_data(connection_, &xcb_damage_id);
    const xcb_query_extension_reply_t *xtest = xcb_get_extension_data(connection_, &xcb_test_id);
    if (damage == nullptr || !damage->present || xtest == nullptr || !xtest->present) {
        error_ = "the X server lacks the DAMAGE or XTEST extension";
        return;
    }
    // The server assigns extension event codes at run time, so `handle` needs this base to
    // recognise a Damage event.
    damageEvent_ = damage->first_event;
    // The server refuses Damage requests from a client that has not agreed
    // on a version first.
    Reply<xcb_damage_query_version_reply_t>(xcb_damage_query_version_reply(
        connection_, xcb_damage_query_version(connection_, 1, 1), nullptr));

    netWmName_ = atom("_NET_WM_NAME");
    netWmPid_ = atom("_NET_WM_PID");
    utf8String_ = atom("UTF8_STRING");
    netActiveWindow_ = atom("_NET_ACTIVE_WINDOW");
    netCloseWindow_ = atom("_NET_CLOSE_WINDOW");

    // Substructure events on the root announce new top-level windows. Property changes on the root
    // match no record, but they still count as activity for `settle`.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    // Once this returns, the event selection is in force and a window created later is reported.
    // Windows that exist already are not listed and get no record.
    sync();
    lastEvent_ = Clock::now();
}

XProbe::~XProbe()
{
    if (connection_ != nullptr)
        xcb_disconnect(connection_);
}

xcb_atom_t XProbe::atom(const char *name)
{
    Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, std::uint16_t(std::strlen(name)), name),
        nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The server answers requests in order, so the reply to this small query proves that the earlier
// ones were handled.
void XProbe::sync()
{
    Reply<xcb_get_input_focus_reply_t>(
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

void XProbe::watch(xcb_window_t id, bool overrideRedirect)
{
    const std::uint32_t mask =
        XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection_, id, XCB_CW_EVENT_MASK, &mask);
    // Raw rectangles report each drawing without the damage having to be subtracted in between.
    xcb_damage_create(connection_, xcb_generate_id(connection_), id,
                      XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    // Asked after the two requests above, so a window still unmapped here
    // cannot be mapped, exposed or drawn without the probe hearing of it.
    Reply<xcb_get_window_attributes_reply_t> attrs(xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, id), nullptr));
    if (!attrs)
        return;  // gone already
    // The record is made only after the reply shows that the window still exists; otherwise a
    // window already destroyed could leave an entry that no event removes.
    WatchedWindow &w = windows_[id];
    w.id = id;
    w.overrideRedirect = overrideRedirect;
    // Never cleared afterwards: a window seen late stays untimed even if it is unmapped and mapped
    // again.
    w.seenLate = attrs->map_state != XCB_MAP_STATE_UNMAPPED;
    if (w.seenLate) {
        // Nothing stood between its creation and its map (a popup goes
        // round no window manager). Its drawing is not timed; it counts as
        // shown from now, for whoever only waits to click on it.
        w.mapped = true;
        w.mappedAt = Clock::now();
    }
}

// `at` is the moment the probe read the event, not a server timestamp, so a delay in reading shows
// in the times. Even an event that is otherwise ignored moves `lastEvent_`.
void XProbe::handle(xcb_generic_event_t *event, Clock::time_point at)
{
    lastEvent_ = at;
    // The top bit marks events sent by another client; without the mask they would match no case.
    const std::uint8_t type = event->response_type & 0x7F;
    if (type == 0)
        return;  // an error: a window went before a request about it arrived
    if (type == damageEvent_ + XCB_DAMAGE_NOTIFY) {
        const auto *e = reinterpret_cast<xcb_damage_notify_event_t *>(event);
        const auto it = windows_.find(e->drawable);
        // Only the first damage after an Expose counts. With a map at 0 ms, damage at 3, an Expose
        // at 5 and damage at 8 and 12, `drawnAt` is 8 ms.
        if (it != windows_.end() && it->second.exposed && !it->second.drawnAt)
            it->second.drawnAt = at;
        return;
    }
    switch (type) {
    case XCB_CREATE_NOTIFY: {
        const auto *e = reinterpret_cast<xcb_create_notify_event_t *>(event);
        if (e->parent == root_)
            watch(e->window, e->override_redirect != 0);
        return;
    }
    case XCB_MAP_NOTIFY: {
        const auto *e = reinterpret_cast<xcb_map_notify_event_t *>(event);
        const auto it = windows_.find(e->window);
        // The root reports its children's maps too; the window's own report
        // is the one that counts, once.
        if (e->event != e->window || it == windows_.end())
            return;
        // Each map starts afresh: a drawing left from an earlier showing must not pass for this
        // one.
        it->second.mapped = true;
        it->second.exposed = false;
        it->second.mappedAt = at;
        it->second.drawnAt.reset();
        return;
    }
    case XCB_UNMAP_NOTIFY: {
        const auto *e = reinterpret_cast<xcb_unmap_notify_event_t *>(event);
        const auto it = windows_.find(e->window);
        if (e->event != e->window || it == windows_.end())
            return;
        it->second.mapped = false;
        it->second.exposed = false;
        return;
    }
    case XCB_EXPOSE: {
        const auto *e = reinterpret_cast<xcb_expose_event_t *>(event);
        const auto it = windows_.find(e->window);
        if (it != windows_.end() && it->second.mapped)
            it->second.exposed = true;
        return;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto *e = reinterpret_cast<xcb_destroy_notify_event_t *>(event);
        // Both the root and the window may report the same destruction; erasing an absent id does
        // nothing.
        windows_.erase(e->window);
        return;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto *e = reinterpret_cast<xcb_property_notify_event_t *>(event);
        const auto it = windows_.find(e->window);
        // The change is only noted here. `drawnWindow` reads the properties when it needs them,
        // which spares a round trip per change.
        if (it != windows_.end() &&
            (e->atom == XCB_ATOM_WM_NAME || e->atom == netWmName_ || e->atom == netWmPid_))
            it->second.propertiesStale = true;
        return;
    }
    default:
        return;
    }
}

// The condition is tested before the deadline, so it gets at least one check on a working
// connection even if the deadline has passed. A broken connection sets `error_`, and later calls
// then return false at once.
bool XProbe::waitUntil(const std::function<bool()> &done, Clock::time_point deadline)
{
    if (!ok())
        return false;
    const int fd = xcb_get_file_descriptor(connection_);
    for (;;) {
        while (xcb_generic_event_t *e = xcb_poll_for_event(connection_)) {
            handle(e, Clock::now());
            std::free(e);
        }
        if (done())
            return true;
        // The condition may have read replies, and the events before them,
        // off the socket: those wake no poll.
        if (xcb_generic_event_t *e = xcb_poll_for_queued_event(connection_)) {
            handle(e, Clock::now());
            std::free(e);
            continue;
        }
        if (xcb_connection_has_error(connection_)) {
            error_ = "the X connection broke";
            return false;
        }
        if (Clock::now() >= deadline)
            return false;
        pollfd p{.fd = fd, .events = POLLIN, .revents = 0};
        // The result is not needed: after an event, a time-out or an interruption the loop checks
        // everything again.
        poll(&p, 1, kPollMs);
    }
}

// Quiet is counted from the last event, not from the call: with `quiet` at 30 ms and the last
// event 50 ms ago, it returns as soon as no pending event is found. The caller is not told whether
// quiet came or `limit` ran out.
void XProbe::settle(std::chrono::milliseconds quiet, Clock::duration limit)
{
    waitUntil([&] { return Clock::now() - lastEvent_ >= quiet; }, Clock::now() + limit);
}

// All three requests go out before the first reply is read, so the refresh costs about one round
// trip instead of three.
void XProbe::refreshProperties(WatchedWindow &w)
{
    auto get = [&](xcb_atom_t property, xcb_atom_t type) {
        // The length is in 32-bit units: at most 4096 bytes of a title are read.
        return xcb_get_property(connection_, 0, w.id, property, type, 0, 1024);
    };
    const auto netName = get(netWmName_, utf8String_);
    const auto name = get(XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
    const auto pid = get(netWmPid_, XCB_ATOM_CARDINAL);
    auto text = [&](xcb_get_property_cookie_t c) -> std::optional<std::string> {
        Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(connection_, c, nullptr));
        if (!r || r->format != 8 || r->type == XCB_ATOM_NONE)
            return std::nullopt;
        return std::string(static_cast<const char *>(xcb_get_property_value(r.get())),
                           std::size_t(xcb_get_property_value_length(r.get())));
    };
    const std::optional<std::string> netTitle = text(netName);
    const std::optional<std::string> title = text(name);
    // An absent `_NET_WM_NAME` falls back to WM_NAME, but one that is present and empty still
    // wins.
    w.title = netTitle ? *netTitle : title.value_or(std::string());
    Reply<xcb_get_property_reply_t> p(xcb_get_property_reply(connection_, pid, nullptr));
    // Without a usable value the record keeps the pid it had, 0 at first.
    if (p && p->format == 32 && xcb_get_property_value_length(p.get()) >= 4)
        w.pid = pid_t(*static_cast<const std::uint32_t *>(xcb_get_property_value(p.get())));
    w.propertiesStale = false;
}

// The cheap checks on the record come first, so only a shown window costs a property read.
// `drawnAt` may be empty in the result when `seenLate` is set, so test that before reading it.
const WatchedWindow *XProbe::drawnWindow(std::string_view title, pid_t pid, Clock::time_point since)
{
    for (auto &[id, w] : windows_) {
        if (w.overrideRedirect || !w.mapped || w.mappedAt < since || !(w.drawnAt || w.seenLate))
            continue;
        if (w.propertiesStale)
            refreshProperties(w);
        if (w.title == title && (pid == 0 || w.pid == pid))
            return &w;
    }
    return nullptr;
}

// No title or process is compared: a popup of any client mapped since then matches.
const WatchedWindow *XProbe::drawnPopup(Clock::time_point since)
{
    for (const auto &[id, w] : windows_) {
        if (w.overrideRedirect && w.mapped && (w.drawnAt || w.seenLate) && w.mappedAt >= since)
            return &w;
    }
    return nullptr;
}

const WatchedWindow *XProbe::find(xcb_window_t id) const
{
    const auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : &it->second;
}

// A window's own geometry is relative to its parent, which may be a window manager's frame, so the
// position comes from translating its corner to root coordinates.
std::optional<Geometry> XProbe::geometry(xcb_window_t id)
{
    const auto at = xcb_translate_coordinates(connection_, id, root_, 0, 0);
    const auto size = xcb_get_geometry(connection_, id);
    Reply<xcb_translate_coordinates_reply_t> a(
        xcb_translate_coordinates_reply(connection_, at, nullptr));
    Reply<xcb_get_geometry_reply_t> s(xcb_get_geometry_reply(connection_, size, nullptr));
    if (!a || !s)
        return std::nullopt;
    return Geometry{.x = a->dst_x, .y = a->dst_y, .width = s->width, .height = s->height};
}

xcb_window_t XProbe::activeWindow()
{
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 0, root_, netActiveWindow_, XCB_ATOM_WINDOW, 0, 1), nullptr));
    if (!r || r->format != 32 || xcb_get_property_value_length(r.get()) < 4)
        return 0;
    return *static_cast<const xcb_window_t *>(xcb_get_property_value(r.get()));
}

// `x` and `y` are relative to the window. The result is empty if the server refuses the request,
// so check for that before indexing.
std::vector<std::uint32_t> XProbe::capture(xcb_window_t id, int x, int y, int width, int height)
{
    Reply<xcb_get_image_reply_t> r(xcb_get_image_reply(
        connection_,
        xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, id, std::int16_t(x), std::int16_t(y),
                      std::uint16_t(width), std::uint16_t(height), ~0u),
        nullptr));
    std::vector<std::uint32_t> pixels;
    // Depth 24 at 32 bits a pixel, the only layout the benchmark's server uses.
    if (!r || r->depth != 24 || xcb_get_image_data_length(r.get()) != width * height * 4)
        return pixels;
    pixels.resize(std::size_t(width) * std::size_t(height));
    std::memcpy(pixels.data(), xcb_get_image_data(r.get()), pixels.size() * 4);
    // At depth 24 the top byte is padding with no defined content; clearing it lets pixels be
    // compared directly.
    for (std::uint32_t &p : pixels)
        p &= 0xFFFFFF;
    return pixels;
}

void XProbe::movePointer(int x, int y)
{
    xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, std::int16_t(x),
                        std::int16_t(y), 0);
    // No reply is awaited, so without the flush the request could sit in xcb's buffer. The server
    // may not have moved the pointer yet on return.
    xcb_flush(connection_);
}

// The press lands wherever the pointer is, so `movePointer` goes first, and the button stays down
// until `releaseButton`.
void XProbe::pressButton()
{
    xcb_test_fake_input(connection_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, root_, 0, 0, 0);
    xcb_flush(connection_);
}

void XProbe::releaseButton()
{
    xcb_test_fake_input(connection_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, root_, 0, 0, 0);
    xcb_flush(connection_);
}

// The event goes to the root, where the window manager listens, while `e.window` names the window
// meant. The probe selects substructure events there too, so its own message comes back and counts
// as activity for `settle`.
void XProbe::sendToWindowManager(xcb_window_t id, xcb_atom_t type, std::uint32_t first,
                                 std::uint32_t second)
{
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = id;
    e.type = type;
    e.data.data32[0] = first;
    e.data.data32[1] = second;
    xcb_send_event(connection_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&e));
    xcb_flush(connection_);
}

void XProbe::requestClose(xcb_window_t id)
{
    // Sent on the user's behalf, as a pager or wmctrl does.
    sendToWindowManager(id, netCloseWindow_, XCB_CURRENT_TIME, 2);
}

void XProbe::requestActivate(xcb_window_t id)
{
    // This message takes the source first and the time second, the reverse of the close request; 2
    // marks a pager as the source in both.
    sendToWindowManager(id, netActiveWindow_, 2, XCB_CURRENT_TIME);
}

}  // namespace veltrano::bench
