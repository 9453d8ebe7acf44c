// The window system on Qt Widgets: one top-level FormWindow per loaded form.
#pragma once

#include "runtime/window_system.h"

#include <QPointer>

#include <map>
#include <vector>

class QEventLoop;

namespace veltrano::qt {

class FormWindow;

class QtWindowSystem final : public WindowSystem {
public:
    QtWindowSystem() = default;
    ~QtWindowSystem() override;
    QtWindowSystem(const QtWindowSystem &) = delete;
    QtWindowSystem &operator=(const QtWindowSystem &) = delete;

    void setListener(WindowEvents *events) override { events_ = events; }
    WindowHandle build(const FormDef &form) override;
    void show(WindowHandle window) override;
    void showModal(WindowHandle window, WindowHandle opener) override;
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

    WindowEvents *events_ = nullptr;
    WindowHandle next_ = 1;
    bool ending_ = false;
    // Handles grow with every build, so the map's order is the order of
    // building and its end is the newest window.
    std::map<WindowHandle, QPointer<FormWindow>> windows_;
    // Destroyed windows whose deferred delete has not run yet.
    std::vector<QPointer<FormWindow>> pending_;
    // Forms built and not yet shown. Their windows are made when first
    // shown, so a form built hidden whose Load row shows another window
    // first (Form1 under its notice) costs that window nothing on its way
    // to the screen.
    std::map<WindowHandle, const FormDef *> unshown_;
};

}  // namespace veltrano::qt
