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
    FormWindow(const FormDef &def, WindowEvents &events);

    const FormDef &def() const { return def_; }
    // The client rectangle in screen coordinates, logical pixels.
    QRect clientRect() const;
    // Places the client area (not the frame) at the stored screen position.
    void placeAtClientRect();

    QWidget *clientArea() const { return client_; }
    QMenuBar *menuBar() const { return menuBar_; }
    QWidget *control(ControlId id) const;
    QAction *menuAction(ControlId id) const;
    // True while a window above takes all input: this one stays drawn as
    // it is but takes none.
    bool blocked() const { return blocked_; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    int menuHeight() const;
    void buildMenu(QMenu *menu, const MenuItemDef &item);
    void buildControls();
    void report(ControlId id);

    const FormDef &def_;
    WindowEvents &events_;
    QMenuBar *menuBar_ = nullptr;
    QWidget *client_ = nullptr;
    std::vector<std::pair<ControlId, QWidget *>> controls_;
    std::vector<std::pair<ControlId, QAction *>> actions_;
    bool blocked_ = false;
};

}  // namespace veltrano::qt
