// One live window built from a FormDef: frame, title, icon, menu bar, client
// area in the back colour and the controls at their rectangles.
#pragma once

#include "runtime/form_model.h"
#include "runtime/window_system.h"

#include <QWidget>

#include <utility>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;

namespace veltrano::qt {

class FormWindow final : public QWidget {
public:
    // Reports come up as from `handle`.
    FormWindow(const FormDef &def, WindowHandle handle, WindowEvents &events);

    const FormDef &def() const { return def_; }
    WindowHandle handle() const { return handle_; }
    // The client rectangle in screen coordinates, logical pixels.
    QRect clientRect() const;
    // Places the client area (not the frame) at the stored screen position.
    void placeAtClientRect();

    QWidget *clientArea() const { return client_; }
    QMenuBar *menuBar() const { return menuBar_; }
    QWidget *control(ControlId id) const;
    QAction *menuAction(ControlId id) const;
    // Says to assistive technology whether the controls and menus take
    // input; the window system's modality is what keeps it away.
    void setBlocked(bool blocked);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    int menuHeight() const;
    void buildMenu(QMenu *menu, const MenuItemDef &item);
    void buildControls();
    void report(ControlId id);

    const FormDef &def_;
    const WindowHandle handle_;
    WindowEvents &events_;
    QMenuBar *menuBar_ = nullptr;
    QWidget *client_ = nullptr;
    std::vector<std::pair<ControlId, QWidget *>> controls_;
    std::vector<std::pair<ControlId, QAction *>> actions_;
};

}  // namespace veltrano::qt
