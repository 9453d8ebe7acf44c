#include "runtime/qt/qt_window_system.h"

#include "runtime/check.h"
#include "runtime/qt/widgets/form_window.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdlib>
#include <utility>
#include <vector>

namespace veltrano::qt {

QtWindowSystem::QtWindowSystem()
{
    // The offscreen platform answers for X too, without a connection.
    const auto *x11 = QGuiApplication::platformName() == QLatin1String("xcb")
                          ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                          : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr)
        return;
    x11_ = x11->connection();
    // Qt has asked for the input extension already, so this is answered
    // from the connection's cache.
    if (const xcb_query_extension_reply_t *xinput = xcb_get_extension_data(x11_, &xcb_input_id);
        xinput != nullptr && xinput->present)
        xinputOpcode_ = xinput->major_opcode;
    QCoreApplication::instance()->installNativeEventFilter(this);
}

QtWindowSystem::~QtWindowSystem()
{
    if (x11_ != nullptr)
        QCoreApplication::instance()->removeNativeEventFilter(this);
    // Windows destroyed at the end may still wait for their deferred delete;
    // newest first, so no window outlives the one it was shown over.
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
        delete it->second.data();
    for (auto it = pending_.rbegin(); it != pending_.rend(); ++it)
        delete it->data();
}

WindowHandle QtWindowSystem::build(const FormDef &form)
{
    const WindowHandle handle = next_++;
    unmade_.emplace(handle, &form);
    return handle;
}

FormWindow *QtWindowSystem::made(WindowHandle handle)
{
    if (const auto it = unmade_.find(handle); it != unmade_.end()) {
        windows_.emplace(handle, new FormWindow(*it->second, handle, *events_));
        unmade_.erase(it);
    }
    return window(handle);
}

namespace {

// A window mapped for the first time goes on top, and the window manager
// gives it the focus: a raise and an activation request on top of that cost
// the window manager and the X server another round on every click.
void present(FormWindow &w)
{
    w.placeAtClientRect();
    w.show();
}

}  // namespace

void QtWindowSystem::show(WindowHandle handle)
{
    if (FormWindow *w = made(handle))
        present(*w);
}

void QtWindowSystem::showModal(WindowHandle handle, WindowHandle opener)
{
    FormWindow *w = made(handle);
    if (!VELTRANO_CHECK(w != nullptr, "the manager shows only windows it has built"))
        return;
    if (FormWindow *parent = window(opener)) {
        // A dialog-type window over its opener is transient for it, so the
        // window manager keeps the stack in order when a blocked window is
        // clicked.
        w->setParent(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    }
    // Modality blocks the windows beneath without greying them, as disabling
    // would; their close boxes are blocked too.
    w->setWindowModality(Qt::ApplicationModal);
    present(*w);
}

void QtWindowSystem::setBlocked(WindowHandle handle, bool blocked)
{
    FormWindow *w = window(handle);
    if (VELTRANO_CHECK(w != nullptr, "the manager blocks only windows it has shown"))
        w->setBlocked(blocked);
}

void QtWindowSystem::activate(WindowHandle handle)
{
    FormWindow *w = window(handle);
    if (!VELTRANO_CHECK(w != nullptr, "the manager activates only windows it has shown"))
        return;
    if (w->isMinimized())
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->raise();
    w->activateWindow();
    // KWin lets a click make a window beneath active and then refuses the
    // application's own request to activate the one above, which Qt has made
    // already; asked as for the direct user action it is, it complies.
    if (turning_)
        activateAsUser(*w);
}

void QtWindowSystem::activateAsUser(const FormWindow &w)
{
    if (activeWindowAtom_ == XCB_ATOM_NONE) {
        const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(x11_, 0, 18, "_NET_ACTIVE_WINDOW");
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(x11_, cookie, nullptr);
        if (atom == nullptr)
            return;
        activeWindowAtom_ = atom->atom;
        std::free(atom);
    }
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = xcb_window_t(w.winId());
    request.type = activeWindowAtom_;
    // Source 2: a pager or other tool acting for the user.
    request.data.data32[0] = 2;
    request.data.data32[1] = XCB_CURRENT_TIME;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(x11_)).data;
    xcb_send_event(x11_, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&request));
    xcb_flush(x11_);
}

FormWindow *QtWindowSystem::formWindowOf(unsigned nativeId) const
{
    for (const auto &[handle, w] : windows_) {
        if (!w.isNull() && w->internalWinId() == nativeId)
            return w.data();
    }
    return nullptr;
}

void QtWindowSystem::reportTurn(FormWindow &w)
{
    // Reported once Qt has handled the event, so an activation the manager
    // asks for comes after the one Qt itself requests for a clicked window.
    QMetaObject::invokeMethod(
        &w,
        [this, handle = w.handle()] {
            if (events_ == nullptr)
                return;
            turning_ = true;
            events_->turnedTo(handle);
            turning_ = false;
        },
        Qt::QueuedConnection);
}

bool QtWindowSystem::nativeEventFilter(const QByteArray &type, void *message, qintptr *)
{
    if (type != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    switch (event->response_type & ~0x80) {
    case XCB_UNMAP_NOTIFY:
        if (formWindowOf(reinterpret_cast<const xcb_unmap_notify_event_t *>(event)->window))
            focusHandedOn_ = true;
        break;
    case XCB_MAP_NOTIFY:
        if (formWindowOf(reinterpret_cast<const xcb_map_notify_event_t *>(event)->window))
            focusHandedOn_ = false;
        break;
    case XCB_FOCUS_IN: {
        const auto *focus = reinterpret_cast<const xcb_focus_in_event_t *>(event);
        // Focus that moves within a window, or for a grab, is no activation.
        if (focus->detail == XCB_NOTIFY_DETAIL_INFERIOR ||
            focus->detail == XCB_NOTIFY_DETAIL_POINTER ||
            focus->detail > XCB_NOTIFY_DETAIL_NONLINEAR_VIRTUAL ||
            focus->mode == XCB_NOTIFY_MODE_GRAB || focus->mode == XCB_NOTIFY_MODE_UNGRAB)
            break;
        FormWindow *w = formWindowOf(focus->event);
        if (w == nullptr)
            break;
        // icewm gives the focus to the window beneath as it minimises a
        // modal one; restoring that one then would undo the minimise.
        if (!std::exchange(focusHandedOn_, false))
            reportTurn(*w);
        break;
    }
    case XCB_GE_GENERIC: {
        const auto *generic = reinterpret_cast<const xcb_ge_generic_event_t *>(event);
        if (generic->extension != xinputOpcode_ || generic->event_type != XCB_INPUT_BUTTON_PRESS)
            break;
        const auto *press = reinterpret_cast<const xcb_input_button_press_event_t *>(event);
        if (FormWindow *w = formWindowOf(press->event))
            reportTurn(*w);
        break;
    }
    default:
        break;
    }
    return false;
}

void QtWindowSystem::destroy(WindowHandle handle)
{
    unmade_.erase(handle);
    const auto it = windows_.find(handle);
    if (it == windows_.end())
        return;
    QPointer<FormWindow> w = it->second;
    windows_.erase(it);
    if (w.isNull())
        return;
    // Hidden now, so it takes no more input and the window beneath is
    // unblocked; deleted by the running loop once the event that got here
    // has unwound.
    w->hide();
    std::erase_if(pending_, [](const QPointer<FormWindow> &p) { return p.isNull(); });
    pending_.push_back(w);
    w->deleteLater();
}

void QtWindowSystem::runModal(WindowHandle handle)
{
    if (ending_)
        return;
    FormWindow *w = window(handle);
    if (!VELTRANO_CHECK(w != nullptr, "a modal loop runs only for a window just shown"))
        return;
    QEventLoop loop;
    QObject::connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
}

void QtWindowSystem::runMain()
{
    if (!ending_)
        QApplication::exec();
}

void QtWindowSystem::end()
{
    ending_ = true;
    // Every nested loop returns, innermost first, and so does the main loop.
    QCoreApplication::exit(0);
}

std::vector<FormWindow *> QtWindowSystem::windows() const
{
    std::vector<FormWindow *> list;
    for (const auto &[handle, w] : windows_) {
        if (!w.isNull())
            list.push_back(w.data());
    }
    return list;
}

FormWindow *QtWindowSystem::window(WindowHandle handle) const
{
    const auto it = windows_.find(handle);
    return it == windows_.end() ? nullptr : it->second.data();
}

}  // namespace veltrano::qt
