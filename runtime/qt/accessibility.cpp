#include "runtime/qt/accessibility.h"

#include "runtime/qt/form_window.h"
#include "runtime/qt/picture_view.h"
#include "runtime/qt/push_button.h"
#include "runtime/qt/units.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

namespace veltrano::qt {

namespace {

// The form a widget, a menu or a menu item belongs to: menus are windows of
// their own, parented to the menu bar or the menu they drop from.
const FormWindow *formOf(const QObject *object)
{
    for (; object != nullptr; object = object->parent()) {
        if (auto *f = dynamic_cast<const FormWindow *>(object))
            return f;
    }
    return nullptr;
}

// While a window above takes input, everything on the windows beneath says
// so: Qt's modality keeps their input away, but without this they would go
// on claiming to be enabled, and a press through assistive technology would
// reach a form the user cannot use.
bool blocked(const QObject *object)
{
    const FormWindow *f = formOf(object);
    return f != nullptr && f->blocked();
}

QAccessible::State withBlocked(QAccessible::State s, const QObject *object)
{
    if (blocked(object)) {
        s.disabled = true;
        s.focusable = false;
    }
    return s;
}

class ButtonAccessible final : public QAccessibleWidget {
public:
    explicit ButtonAccessible(PushButton *button)
        : QAccessibleWidget(button, QAccessible::Button), button_(button)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString own = button_->accessibleName();
            return own.isEmpty() ? button_->text() : own;
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.pressed = button_->isDown();
        return withBlocked(s, button_);
    }
    QStringList actionNames() const override
    {
        if (blocked(button_))
            return {};
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &name) override
    {
        if (blocked(button_))
            return;
        if (name == pressAction())
            button_->click();
        else
            QAccessibleWidget::doAction(name);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    PushButton *button_;
};

// A picture is a graphic that can be pressed, named for what it shows; a
// press runs what a click on it runs.
class PictureAccessible final : public QAccessibleWidget {
public:
    explicit PictureAccessible(PictureView *view)
        : QAccessibleWidget(view, QAccessible::Graphic), view_(view)
    {
        addControllingSignal(QStringLiteral("destroyed()"));
    }
    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return picture() ? toQString(picture()->name) : QString();
        case QAccessible::Description:
            return picture() ? toQString(picture()->description) : QString();
        default:
            return QAccessibleWidget::text(t);
        }
    }
    QAccessible::State state() const override
    {
        return withBlocked(QAccessibleWidget::state(), view_);
    }
    QStringList actionNames() const override
    {
        if (blocked(view_))
            return {};
        return {pressAction()};
    }
    void doAction(const QString &name) override
    {
        if (name == pressAction() && !blocked(view_))
            view_->press();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    const PictureDef *picture() const { return view_->def().picture; }

    PictureView *view_;
};

// The client area lists the controls in reading order, top to bottom and
// then left to right, whatever order they are stacked in.
class ClientAccessible final : public QAccessibleWidget {
public:
    explicit ClientAccessible(QWidget *client) : QAccessibleWidget(client) {}

    int childCount() const override { return int(controls().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const std::vector<QWidget *> c = controls();
        if (index < 0 || index >= int(c.size()))
            return nullptr;
        return QAccessible::queryAccessibleInterface(c[std::size_t(index)]);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (child == nullptr)
            return -1;
        const std::vector<QWidget *> c = controls();
        const auto it = std::find(c.begin(), c.end(), child->object());
        return it == c.end() ? -1 : int(it - c.begin());
    }

private:
    std::vector<QWidget *> controls() const
    {
        std::vector<QWidget *> list;
        for (QObject *o : widget()->children()) {
            auto *w = qobject_cast<QWidget *>(o);
            if (w != nullptr && !w->isWindow())
                list.push_back(w);
        }
        std::stable_sort(list.begin(), list.end(), [](const QWidget *a, const QWidget *b) {
            const QPoint pa = a->pos(), pb = b->pos();
            return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
        });
        return list;
    }
};

// A window is named by its form's caption, or by the name the form gives
// where the title bar shows nothing. A window shown over another, taking all
// input until it goes, is a modal dialog: screen readers then read out its
// text when it appears, where of a plain window they read only the title.
class FormAccessible final : public QAccessibleWidget {
public:
    explicit FormAccessible(FormWindow *window)
        : QAccessibleWidget(window, QAccessible::Window), window_(window)
    {
    }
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
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const FormDef &def = window_->def();
            return toQString(def.accessibleName.empty() ? def.caption : def.accessibleName);
        }
        return QAccessibleWidget::text(t);
    }

private:
    bool modal() const { return window_->windowModality() != Qt::NonModal; }

    FormWindow *window_;
};

// A menu item of a form's menu bar, as Qt's own menu item but for two
// things: an item that opens a submenu says so, and an item of a blocked
// window is neither enabled nor pressable.
class MenuItemAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    MenuItemAccessible(QAction *action, QWidget *owner) : action_(action), owner_(owner) {}

    bool isValid() const override { return !action_.isNull() && !owner_.isNull(); }
    QObject *object() const override { return action_; }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(owner_.data());
    }
    int childCount() const override { return action_->menu() ? 1 : 0; }
    QAccessibleInterface *child(int index) const override
    {
        QMenu *sub = action_->menu();
        return index == 0 && sub ? QAccessible::queryAccessibleInterface(sub) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && action_->menu() && child->object() == action_->menu() ? 0 : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        QAccessibleInterface *c = child(0);
        return c && c->rect().contains(x, y) ? c : nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? action_->text() : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        QRect r;
        if (const QMenuBar *bar = ownerBar())
            r = bar->actionGeometry(action_);
        else if (const QMenu *menu = ownerMenu())
            r = menu->actionGeometry(action_);
        return r.translated(owner_->mapToGlobal(QPoint(0, 0)));
    }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invisible = !owner_->isVisible();
        // Qt's bridge passes no has-popup state on to AT-SPI, but it does
        // pass expandable and expanded or collapsed.
        if (QMenu *sub = action_->menu()) {
            s.hasPopup = true;
            s.expandable = true;
            s.expanded = sub->isVisible();
            s.collapsed = !sub->isVisible();
        }
        if (const QMenuBar *bar = ownerBar())
            s.focused = bar->activeAction() == action_;
        else if (const QMenu *menu = ownerMenu())
            s.focused = menu->activeAction() == action_;
        s.disabled = blocked(owner_);
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                 : nullptr;
    }

    QStringList actionNames() const override
    {
        if (blocked(owner_))
            return {};
        return {action_->menu() ? showMenuAction() : pressAction()};
    }
    void doAction(const QString &name) override
    {
        if (blocked(owner_))
            return;
        if (name == pressAction() && !action_->menu()) {
            action_->trigger();
        } else if (name == showMenuAction() && action_->menu()) {
            if (action_->menu()->isVisible())
                action_->menu()->hide();
            else if (QMenuBar *bar = ownerBar())
                bar->setActiveAction(action_);
            else if (QMenu *menu = ownerMenu())
                menu->setActiveAction(action_);
        }
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // The item sits in a menu bar or in a drop-down menu, never both.
    QMenuBar *ownerBar() const { return qobject_cast<QMenuBar *>(owner_.data()); }
    QMenu *ownerMenu() const { return qobject_cast<QMenu *>(owner_.data()); }

    QPointer<QAction> action_;
    QPointer<QWidget> owner_;
};

// The menu bar or menu an action of a form's menu sits in.
QWidget *menuOwner(QAction *action)
{
    for (QObject *o : action->associatedObjects()) {
        auto *w = qobject_cast<QWidget *>(o);
        if ((qobject_cast<QMenuBar *>(w) || qobject_cast<QMenu *>(w)) && formOf(w))
            return w;
    }
    return nullptr;
}

QAccessibleInterface *factory(const QString &, QObject *object)
{
    if (auto *b = dynamic_cast<PushButton *>(object))
        return new ButtonAccessible(b);
    if (auto *p = dynamic_cast<PictureView *>(object))
        return new PictureAccessible(p);
    if (auto *w = dynamic_cast<FormWindow *>(object))
        return new FormAccessible(w);
    if (auto *w = qobject_cast<QWidget *>(object)) {
        auto *f = dynamic_cast<FormWindow *>(w->parentWidget());
        return f && f->clientArea() == w ? new ClientAccessible(w) : nullptr;
    }
    if (auto *a = qobject_cast<QAction *>(object)) {
        QWidget *owner = menuOwner(a);
        return owner ? new MenuItemAccessible(a, owner) : nullptr;
    }
    return nullptr;
}

void announceMenu(const QList<QAction *> &actions, QAccessible::State changed)
{
    for (QAction *a : actions) {
        if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(a)) {
            QAccessibleStateChangeEvent event(iface, changed);
            QAccessible::updateAccessibility(&event);
        }
        if (a->menu())
            announceMenu(a->menu()->actions(), changed);
    }
}

}  // namespace

void installAccessibility() { QAccessible::installFactory(factory); }

QString foldedForSpeech(std::string_view caption) { return toQString(caption).simplified(); }

void announceBlocked(const FormWindow &window)
{
    if (!QAccessible::isActive())
        return;
    QAccessible::State changed;
    changed.disabled = true;
    changed.focusable = true;
    for (QWidget *w : window.findChildren<QWidget *>()) {
        if (dynamic_cast<PushButton *>(w) || dynamic_cast<PictureView *>(w)) {
            QAccessibleStateChangeEvent event(w, changed);
            QAccessible::updateAccessibility(&event);
        }
    }
    if (const QMenuBar *bar = window.menuBar())
        announceMenu(bar->actions(), changed);
}

}  // namespace veltrano::qt
