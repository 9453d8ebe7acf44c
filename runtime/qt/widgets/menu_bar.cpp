#include "runtime/qt/widgets/menu_bar.h"

#include "runtime/qt/widgets/accessibility.h"

#include <QAction>
#include <QMenu>
#include <QShortcut>
#include <QStyleOptionMenuItem>

namespace veltrano::qt {

MenuBar::MenuBar(QWidget *window)
{
    giveParent(*this, window);
    // F10 is the menu key of GNOME, KDE and Windows alike; Qt binds it to
    // nothing here. It is the only key added.
    auto *f10 = new QShortcut(QKeySequence(Qt::Key_F10), window);
    f10->setContext(Qt::WindowShortcut);
    connect(f10, &QShortcut::activated, this, &MenuBar::openFirstMenu);
}

void MenuBar::openFirstMenu()
{
    if (actions().isEmpty())
        return;
    QAction *first = actions().front();
    setActiveAction(first);
    if (QMenu *menu = first->menu(); menu != nullptr && !menu->actions().isEmpty())
        menu->setActiveAction(menu->actions().front());
}

void MenuBar::initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const
{
    QMenuBar::initStyleOption(option, action);
    // Fusion highlights a title only while its menu is down. While the bar
    // holds the keyboard focus the selected title is where the keys go, so
    // it gets the same highlight; a title under the mouse stays as it was.
    if (hasFocus() && (option->state & QStyle::State_Selected))
        option->state |= QStyle::State_Sunken;
}

}  // namespace veltrano::qt
