// The menu bar of a form, with the window system's menu-access keys made
// visible: F10 opens the first menu, and a title selected from the keyboard
// (after a plain Alt press) is drawn highlighted, as an open menu's is.
#pragma once

#include <QMenuBar>

namespace veltrano::qt {

class MenuBar final : public QMenuBar {
public:
    explicit MenuBar(QWidget *window);

    // Opens the first menu with its first item selected, as F10 does.
    void openFirstMenu();

protected:
    void initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const override;
};

}  // namespace veltrano::qt
