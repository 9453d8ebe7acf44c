#include "runtime/qt/widgets/form_window.h"

#include "runtime/check.h"
#include "runtime/qt/widgets/accessibility.h"
#include "runtime/qt/widgets/assets.h"
#include "runtime/qt/widgets/label_view.h"
#include "runtime/qt/widgets/menu_bar.h"
#include "runtime/qt/widgets/palettes.h"
#include "runtime/qt/widgets/picture_view.h"
#include "runtime/qt/widgets/push_button.h"
#include "runtime/qt/widgets/units.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionMenuItem>
#include <QVBoxLayout>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

namespace veltrano::qt {

namespace {

// The client area paints its back colour itself rather than through its
// palette, which would pass down to the push buttons on it: they keep the
// application's palette and so the standard button look on any back colour.
class ClientArea final : public QWidget {
public:
    explicit ClientArea(QColor back) : back_(back)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        listInReadingOrder(*this);
    }

protected:
    void paintEvent(QPaintEvent *event) override { QPainter(this).fillRect(event->rect(), back_); }

private:
    QColor back_;
};

// A window shown over another, taking all input until it goes, is a modal
// dialog: screen readers then read out its text when it appears, where of a
// plain window they read only the title.
// FIXME: Qt gives no property for an accessible role or the modal state.
class FormAccessible final : public QAccessibleWidget {
public:
    explicit FormAccessible(QWidget *window) : QAccessibleWidget(window, QAccessible::Window) {}
    QAccessible::Role role() const override
    {
        return modal() ? QAccessible::Dialog : QAccessible::Window;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.modal = modal();
        return s;
    }

private:
    bool modal() const { return widget()->windowModality() != Qt::NonModal; }
};

// The style caches each submenu arrow it draws under the key of the
// palette it is drawn with. Every window builds its menus anew, each with a
// palette of its own, and to draw the arrow of a highlighted item the style
// sets the highlighted text colour into a copy of the palette, which gives
// the copy a new key on every paint: the cache then grew by an arrow per
// paint, up to its limit of megabytes. One palette for all menus, and for a
// highlighted item one that has that colour set already, keep the keys, and
// the arrows cached, the same on every paint of every window.
class FormMenu final : public QMenu {
public:
    using QMenu::QMenu;

protected:
    void initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const override
    {
        QMenu::initStyleOption(option, action);
        const bool highlighted =
            (option->state & QStyle::State_Selected) && (option->state & QStyle::State_Enabled);
        if (highlighted && option->menuItemType == QStyleOptionMenuItem::SubMenu) {
            for (const QPalette::ColorGroup g :
                 {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                option->palette.setColor(g, QPalette::WindowText,
                                         option->palette.color(g, QPalette::HighlightedText));
        }
        option->palette = sharedPalette(option->palette);
    }
};

}  // namespace

FormWindow::FormWindow(const FormDef &def, WindowHandle handle, WindowEvents &events)
    : def_(def), handle_(handle), events_(events)
{
    giveAccessible(*this,
                   [](QWidget *w) -> QAccessibleInterface * { return new FormAccessible(w); });
    // Named by the caption, or by the name the form gives where the title
    // bar shows nothing.
    setAccessibleName(toQString(def.accessibleName.empty() ? def.caption : def.accessibleName));
    // Qt would put the application's name in an empty title bar; a lone
    // space keeps it showing nothing.
    setWindowTitle(def.caption.empty() ? QStringLiteral(" ") : toQString(def.caption));
    setWindowIcon(icon(def.icon));

    // The menu bar is part of the client rectangle Qt places, above the
    // stored client area. A larger window shows more back colour and a
    // smaller one cuts the controls off; nothing on the form ever moves.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    if (!def.menu.empty()) {
        menuBar_ = new MenuBar(this);
        menuBar_->setNativeMenuBar(false);
        markBlocked(*menuBar_, false);
        for (const MenuItemDef &item : def.menu)
            buildMenu(nullptr, item);
        layout->setMenuBar(menuBar_);
    }
    // Assistive technology knows the client area as the window's clientArea(),
    // so it is parented (by the layout) only once it is that.
    client_ = new ClientArea(toQColor(def.back));
    layout->addWidget(client_);
    buildControls();
    sortIntoReadingOrder(*client_);

    const QRect r = clientRect();
    resize(r.width(), r.height() + menuHeight());
}

void FormWindow::buildMenu(QMenu *parent, const MenuItemDef &item)
{
    const QString caption = toQString(item.caption);
    if (!item.children.empty()) {
        // Marked a form's before its items go in (see markBlocked); parented
        // with the popup flags it was made with, which setParent alone would
        // reset.
        auto *menu = new FormMenu(caption);
        markBlocked(*menu, false);
        QWidget *owner = parent ? static_cast<QWidget *>(parent) : menuBar_;
        menu->setParent(owner, menu->windowFlags());
        if (parent)
            parent->addMenu(menu);
        else
            menuBar_->addMenu(menu);
        for (const MenuItemDef &child : item.children)
            buildMenu(menu, child);
        return;
    }
    QAction *action = parent ? parent->addAction(caption) : menuBar_->addAction(caption);
    const ControlId id = item.id();
    connect(action, &QAction::triggered, this, [this, id] { report(id); });
    actions_.emplace_back(id, action);
}

void FormWindow::buildControls()
{
    // Later siblings lie in front: labels and pictures go in reverse stored
    // order so an earlier one covers a later one, and buttons go last of all.
    std::vector<const ControlDef *> order;
    for (const ControlDef &c : def_.controls)
        order.push_back(&c);
    std::stable_partition(order.begin(), order.end(),
                          [](const ControlDef *c) { return c->kind != Kind::CommandButton; });
    const auto firstButton = std::find_if(order.begin(), order.end(), [](const ControlDef *c) {
        return c->kind == Kind::CommandButton;
    });
    std::reverse(order.begin(), firstButton);

    std::vector<PushButton *> buttons;
    for (const ControlDef *c : order) {
        QWidget *w = nullptr;
        const ControlId id = c->id();
        switch (c->kind) {
        case Kind::CommandButton: {
            auto *b = new PushButton(*c, client_);
            connect(b, &QPushButton::clicked, this, [this, id] { report(id); });
            buttons.push_back(b);
            w = b;
            break;
        }
        case Kind::Label:
            w = new LabelView(*c, client_);
            break;
        case Kind::Image:
            w = new PictureView(*c, std::bind_front(&FormWindow::report, this, id), client_);
            break;
        }
        controls_.emplace_back(id, w);
    }

    std::sort(buttons.begin(), buttons.end(),
              [](const PushButton *a, const PushButton *b) { return a->def().tab < b->def().tab; });
    for (std::size_t i = 1; i < buttons.size(); ++i)
        QWidget::setTabOrder(buttons[i - 1], buttons[i]);
    if (!buttons.empty()) {
        buttons.front()->setFocus(Qt::OtherFocusReason);
    } else {
        // With nothing to focus, the window itself holds the focus.
        setFocusPolicy(Qt::StrongFocus);
        setFocus(Qt::OtherFocusReason);
    }
}

QRect FormWindow::clientRect() const { return toPixels(def_.rect); }

int FormWindow::menuHeight() const
{
    return menuBar_ ? menuBar_->heightForWidth(clientRect().width()) : 0;
}

void FormWindow::placeAtClientRect()
{
    const QRect r = clientRect();
    // setGeometry places the client rectangle (frame excluded), and the menu
    // bar is part of it, so it goes above the stored top.
    setGeometry(r.x(), r.y() - menuHeight(), r.width(), r.height() + menuHeight());
}

QWidget *FormWindow::control(ControlId id) const
{
    for (const auto &[cid, w] : controls_) {
        if (cid == id)
            return w;
    }
    return nullptr;
}

QAction *FormWindow::menuAction(ControlId id) const
{
    for (const auto &[cid, a] : actions_) {
        if (cid == id)
            return a;
    }
    return nullptr;
}

void FormWindow::closeEvent(QCloseEvent *event)
{
    // The manager decides; it unloads the form, which destroys this window.
    event->ignore();
    events_.closeRequested(handle_);
}

void FormWindow::setBlocked(bool blocked)
{
    // Only this window's own controls and menus: the windows above are its
    // children, and not blocked.
    for (const ControlDef &c : def_.controls) {
        if (c.kind == Kind::Label)
            continue;
        QWidget *w = control(c.id());
        if (!VELTRANO_CHECK(w != nullptr, "every control of the form is built with its window"))
            continue;
        markBlocked(*w, blocked);
        announceBlocked(*w);
    }
    if (menuBar_ != nullptr) {
        markBlocked(*menuBar_, blocked);
        for (QMenu *m : menuBar_->findChildren<QMenu *>())
            markBlocked(*m, blocked);
        announceBlocked(*menuBar_);
    }
}

void FormWindow::report(ControlId id)
{
    // Dispatched from the event loop, not from inside the input handler that
    // saw the click: a ShowModal then runs its nested loop with no widget's
    // event handling half done beneath it, and a second click of a burst
    // finds the new window already on top and is dropped.
    QMetaObject::invokeMethod(
        this, [this, id] { events_.clicked(handle_, id); }, Qt::QueuedConnection);
}

}  // namespace veltrano::qt
