#include "runtime/qt/qt_window_system.h"

#include "runtime/qt/form_window.h"

#include <QApplication>
#include <QEventLoop>

#include <vector>

namespace veltrano::qt {

QtWindowSystem::~QtWindowSystem()
{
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
    unshown_.emplace(handle, &form);
    return handle;
}

FormWindow *QtWindowSystem::made(WindowHandle handle)
{
    if (const auto it = unshown_.find(handle); it != unshown_.end()) {
        windows_.emplace(handle, new FormWindow(*it->second, *events_));
        unshown_.erase(it);
    }
    return window(handle);
}

namespace {

void present(FormWindow &w)
{
    w.placeAtClientRect();
    w.show();
    w.raise();
    w.activateWindow();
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
    if (w == nullptr)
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

void QtWindowSystem::activate(WindowHandle handle)
{
    if (FormWindow *w = window(handle)) {
        w->raise();
        w->activateWindow();
    }
}

void QtWindowSystem::destroy(WindowHandle handle)
{
    unshown_.erase(handle);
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
    if (w == nullptr)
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
