#include "runtime/qt/widgets/accessibility.h"

#include "runtime/qt/widgets/units.h"

#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace {
// Kept as a property of the area rather than as a member of a class of its
// own: Qt may ask of it while QWidget's destructor runs.
using ReadingOrder = std::shared_ptr<const std::vector<QPointer<QWidget>>>;
}  // namespace

Q_DECLARE_METATYPE(veltrano::qt::AccessibleMaker)
Q_DECLARE_METATYPE(ReadingOrder)

namespace veltrano::qt {

namespace {

// Properties a widget is given before it is parented, so that the factory
// knows it by a look-up of its own rather than by casts and walks up the
// parents.
constexpr const char *kMaker = "veltrano.accessibleMaker";
constexpr const char *kBlocked = "veltrano.blocked";
constexpr const char *kReadingOrder = "veltrano.readingOrder";

class ClientAccessible final : public QAccessibleWidget {
public:
    explicit ClientAccessible(QWidget *area) : QAccessibleWidget(area) {}

    int childCount() const override { return int(order()->size()); }
    QAccessibleInterface *child(int index) const override
    {
        const ReadingOrder o = order();
        if (index < 0 || index >= int(o->size()))
            return nullptr;
        return QAccessible::queryAccessibleInterface((*o)[std::size_t(index)]);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const ReadingOrder o = order();
        if (child == nullptr)
            return -1;
        const auto it = std::find(o->begin(), o->end(), child->object());
        return it == o->end() ? -1 : int(it - o->begin());
    }

private:
    ReadingOrder order() const
    {
        static const ReadingOrder none = std::make_shared<std::vector<QPointer<QWidget>>>();
        const ReadingOrder o = widget()->property(kReadingOrder).value<ReadingOrder>();
        return o ? o : none;
    }
};

// A menu item of a form's menu bar, as Qt's own menu item but for two
// things: an item that opens a submenu says so, and an item of a blocked
// window is neither enabled nor pressable.
// FIXME: Qt's own menu-item interface is private (no public header to
// derive from or wrap); on Qt 6.4 it says nothing of expandable, collapsed
// or has-popup, and offers its press even for a disabled action, and a
// disabled action would grey the title anyway. So this one stays.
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
        s.disabled = blocked(*owner_);
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                 : nullptr;
    }

    QStringList actionNames() const override
    {
        if (blocked(*owner_))
            return {};
        return {action_->menu() ? showMenuAction() : pressAction()};
    }
    void doAction(const QString &name) override
    {
        // A blocked window's menu would still drop down: modality keeps
        // only input away, and the manager sees no menus.
        if (blocked(*owner_))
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

// The menu bar or menu, of a form's, that an action sits in.
QWidget *menuOwner(QAction *action)
{
    for (QObject *o : action->associatedObjects()) {
        auto *w = qobject_cast<QWidget *>(o);
        if ((qobject_cast<QMenuBar *>(w) || qobject_cast<QMenu *>(w)) &&
            w->property(kBlocked).isValid())
            return w;
    }
    return nullptr;
}

QAccessibleInterface *factory(const QString &, QObject *object)
{
    if (object->isWidgetType()) {
        const QVariant make = object->property(kMaker);
        return make.isValid() ? make.value<AccessibleMaker>()(static_cast<QWidget *>(object))
                              : nullptr;
    }
    if (auto *a = qobject_cast<QAction *>(object)) {
        QWidget *owner = menuOwner(a);
        return owner ? new MenuItemAccessible(a, owner) : nullptr;
    }
    return nullptr;
}

QAccessible::State blockedStates()
{
    QAccessible::State changed;
    changed.disabled = true;
    changed.focusable = true;
    return changed;
}

void announceMenu(const QList<QAction *> &actions)
{
    for (QAction *a : actions) {
        if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(a)) {
            QAccessibleStateChangeEvent event(iface, blockedStates());
            QAccessible::updateAccessibility(&event);
        }
        if (a->menu())
            announceMenu(a->menu()->actions());
    }
}

}  // namespace

void installAccessibility() { QAccessible::installFactory(factory); }

QString foldedForSpeech(std::string_view caption) { return toQString(caption).simplified(); }

void giveAccessible(QWidget &widget, AccessibleMaker make)
{
    widget.setProperty(kMaker, QVariant::fromValue(make));
}

void giveParent(QWidget &widget, QWidget *parent, AccessibleMaker make)
{
    if (make != nullptr)
        giveAccessible(widget, make);
    widget.setParent(parent);
}

void listInReadingOrder(QWidget &area)
{
    giveAccessible(area,
                   [](QWidget *w) -> QAccessibleInterface * { return new ClientAccessible(w); });
}

void sortIntoReadingOrder(QWidget &area)
{
    std::vector<QWidget *> list;
    for (QObject *o : area.children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (w != nullptr && !w->isWindow())
            list.push_back(w);
    }
    std::stable_sort(list.begin(), list.end(), [](const QWidget *a, const QWidget *b) {
        const QPoint pa = a->pos(), pb = b->pos();
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    area.setProperty(
        kReadingOrder,
        QVariant::fromValue(ReadingOrder(
            std::make_shared<std::vector<QPointer<QWidget>>>(list.begin(), list.end()))));
}

bool blocked(const QObject &object) { return object.property(kBlocked).toBool(); }

QAccessible::State withBlocked(QAccessible::State s, const QObject &object)
{
    if (blocked(object)) {
        s.disabled = true;
        s.focusable = false;
    }
    return s;
}

void markBlocked(QObject &object, bool blocked) { object.setProperty(kBlocked, blocked); }

void announceBlocked(QWidget &control)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleStateChangeEvent event(&control, blockedStates());
    QAccessible::updateAccessibility(&event);
}

void announceBlocked(const QMenuBar &bar)
{
    if (QAccessible::isActive())
        announceMenu(bar.actions());
}

}  // namespace veltrano::qt
