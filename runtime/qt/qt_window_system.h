// The window system on Qt Widgets: one top-level FormWindow per loaded form.
#pragma once

#include "runtime/window_system.h"

#include <QAbstractNativeEventFilter>
#include <QPointer>

#include <cstdint>
#include <map>
#include <vector>

class QEventLoop;
struct xcb_connection_t;

namespace veltrano::qt {

class FormWindow;

class QtWindowSystem final : public WindowSystem, private QAbstractNativeEventFilter {
public:
    QtWindowSystem();
    ~QtWindowSystem() override;
    QtWindowSystem(const QtWindowSystem &) = delete;
    QtWindowSystem &operator=(const QtWindowSystem &) = delete;

    void setListener(WindowEvents *events) override { events_ = events; }
    WindowHandle build(const FormDef &form) override;
    void show(WindowHandle window) override;
    void showModal(WindowHandle window, WindowHandle opener) override;
    void setBlocked(WindowHandle window, bool blocked) override;
    void activate(WindowHandle window) override;
    void destroy(WindowHandle window) override;
    void runModal(WindowHandle window) override;
    void runMain() override;
    void end() override;

    // The live windows, oldest first (for tests and tools).
    std::vector<FormWindow *> windows() const;
    FormWindow *window(WindowHandle handle) const;

private:
    // The form's window, made now if this is its first show.
    FormWindow *made(WindowHandle handle);

    // On X, what Qt drops for a window beneath a modal one: a click in it
    // and the window manager giving it the focus. Reported of every window;
    // the listener knows which one takes input.
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *result) override;
    FormWindow *formWindowOf(unsigned nativeId) const;
    void reportTurn(FormWindow &w);
    void activateAsUser(const FormWindow &w);

    WindowEvents *events_ = nullptr;
    WindowHandle next_ = 1;
    bool ending_ = false;
    // Handles grow with every build, so the map's order is the order of
    // building and its end is the newest window.
    std::map<WindowHandle, QPointer<FormWindow>> windows_;
    // Destroyed windows whose deferred delete has not run yet.
    std::vector<QPointer<FormWindow>> pending_;
    // Forms built whose windows are not made yet: a window is made at its
    // first show, so a form built hidden whose Load row shows another window
    // first (Form1 under its notice) costs that window nothing on its way to
    // the screen. Whether a form is shown is the manager's to know.
    std::map<WindowHandle, const FormDef *> unmade_;

    // The X connection, when running on X, and the input extension's major
    // opcode, which marks its events.
    xcb_connection_t *x11_ = nullptr;
    int xinputOpcode_ = -1;
    // _NET_ACTIVE_WINDOW's atom, asked of the server at the first turn that
    // needs it: an atom never changes while the connection lasts.
    std::uint32_t activeWindowAtom_ = 0;
    // Set when a window of the program disappears: the window manager then
    // hands the focus on to another, which is no sign that the user turned
    // to that one.
    bool focusHandedOn_ = false;
    // The manager is answering the user's turn to a window beneath.
    bool turning_ = false;
};

}  // namespace veltrano::qt
