// What a screen reader is told of every window, and the whole program used
// from the keyboard alone.
#include "app_driver.h"

#include "runtime/qt/widgets/accessibility.h"
#include "runtime/qt/widgets/units.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QChildEvent>
#include <QEvent>
#include <QMenuBar>

#include "every_form.h"
#include "no_events.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace veltrano::testing_support {
namespace {

QAccessibleInterface *accessible(QObject *o) { return QAccessible::queryAccessibleInterface(o); }

// Asks for the accessible interface of every object the moment it is given
// a parent, as some Qt releases do themselves, while it may still be in its
// base class's constructor. Qt keeps the first interface made for an
// object, so whatever is asked later gets that one.
class AskedAsParented final : public QObject {
public:
    AskedAsParented() { QCoreApplication::instance()->installEventFilter(this); }
    ~AskedAsParented() override { QCoreApplication::instance()->removeEventFilter(this); }
    AskedAsParented(const AskedAsParented &) = delete;
    AskedAsParented &operator=(const AskedAsParented &) = delete;

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded)
            accessible(static_cast<QChildEvent *>(event)->child());
        return false;
    }
};

// Each form's window, with its interfaces asked for once it is built or
// each as its widget is parented.
class Accessible : public testing::TestWithParam<std::tuple<const FormDef *, bool>> {
protected:
    const FormDef &form() const { return *std::get<0>(GetParam()); }
    std::optional<AskedAsParented> asker_ =
        std::get<1>(GetParam()) ? std::make_optional<AskedAsParented>() : std::nullopt;
};

bool pressable(QAccessibleInterface *a)
{
    return a->actionInterface() &&
           a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction());
}

// A window is named by its title, but the large N-Z list has an empty one
// and is named as its title would read.
std::string_view windowName(const FormDef &f)
{
    return f.name == "frmcichlidlgnz" ? "Large Sized Cichlids (N-Z)" : f.caption;
}

TEST_P(Accessible, EveryControlAndTheWindowSayWhatTheyAre)
{
    const FormDef &f = form();
    NoEvents events;
    qt::FormWindow w(f, kAlone, events);
    QAccessibleInterface *win = accessible(&w);
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->role(), QAccessible::Window);
    EXPECT_FALSE(win->state().modal);
    EXPECT_EQ(win->text(QAccessible::Name).toStdString(), windowName(f)) << f.name;
    // Shown over another window and taking all input, it is a modal dialog.
    w.setWindowModality(Qt::ApplicationModal);
    EXPECT_EQ(win->role(), QAccessible::Dialog);
    EXPECT_TRUE(win->state().modal);
    for (const ControlDef &c : f.controls) {
        QAccessibleInterface *a = accessible(w.control(c.id()));
        ASSERT_NE(a, nullptr) << c.name;
        const QString name = a->text(QAccessible::Name);
        switch (c.kind) {
        case Kind::CommandButton:
            EXPECT_EQ(a->role(), QAccessible::Button) << c.name;
            EXPECT_EQ(name, qt::toQString(c.caption.empty() ? c.accessibleName : c.caption));
            EXPECT_FALSE(name.isEmpty()) << c.name;
            EXPECT_TRUE(pressable(a)) << c.name;
            EXPECT_TRUE(a->state().focusable && !a->state().disabled) << c.name;
            break;
        case Kind::Label:
            EXPECT_EQ(a->role(), QAccessible::StaticText) << c.name;
            // Read once: the name is the caption, with no description repeating it.
            EXPECT_EQ(a->text(QAccessible::Description), QString()) << c.name;
            EXPECT_EQ(name, qt::toQString(c.caption).simplified()) << c.name;
            EXPECT_FALSE(name.contains(QStringLiteral("  "))) << c.name;
            break;
        case Kind::Image:
            EXPECT_EQ(a->role(), QAccessible::Graphic) << c.name;
            EXPECT_FALSE(name.isEmpty()) << c.name;
            EXPECT_TRUE(a->text(QAccessible::Description).startsWith(QStringLiteral("Drawing of ")))
                << c.name;
            EXPECT_TRUE(pressable(a)) << c.name;
            EXPECT_FALSE(a->state().focusable) << c.name;
            break;
        }
    }
}

// Top to bottom, then left to right, whatever the stacking; every control
// once.
TEST_P(Accessible, ChildrenComeInReadingOrder)
{
    const FormDef &f = form();
    NoEvents events;
    qt::FormWindow w(f, kAlone, events);
    QAccessibleInterface *client = accessible(w.clientArea());
    ASSERT_NE(client, nullptr);
    ASSERT_EQ(client->childCount(), int(f.controls.size()));
    std::set<QObject *> seen;
    QPoint previous(-1, -1);
    for (int i = 0; i < client->childCount(); ++i) {
        QAccessibleInterface *c = client->child(i);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(client->indexOfChild(c), i);
        EXPECT_EQ(c->parent(), client);
        seen.insert(c->object());
        const QPoint at = static_cast<QWidget *>(c->object())->pos();
        EXPECT_TRUE(at.y() > previous.y() || (at.y() == previous.y() && at.x() >= previous.x()))
            << f.name << " child " << i;
        previous = at;
    }
    EXPECT_EQ(seen.size(), f.controls.size());
    // The client area follows the menu bar, where there is one.
    EXPECT_EQ(accessible(&w)->child(accessible(&w)->childCount() - 1)->object(), w.clientArea());
}

INSTANTIATE_TEST_SUITE_P(Catalogue, Accessible, testing::Combine(everyForm(), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<const FormDef *, bool>> &info) {
                             return std::string(std::get<0>(info.param)->name) +
                                    (std::get<1>(info.param) ? "_AskedAsParented"
                                                             : "_AskedOnceBuilt");
                         });

// While the About box is up, Form1's buttons, pictures and menu items say
// they take no input and refuse a press; once it is gone they take it
// again, and a press on a picture opens its page as a click does.
TEST(Accessible, ABlockedWindowRefusesEveryPressAndThenTakesThemAgain)
{
    AppDriver app;
    std::vector<QAccessibleInterface *> controls;
    QAccessibleInterface *krib = nullptr;
    QAccessibleInterface *view = nullptr;
    auto expectTakesInput = [&](bool takes) {
        for (QAccessibleInterface *a : controls) {
            const QString what = a->text(QAccessible::Name);
            EXPECT_EQ(a->state().disabled, !takes) << what.toStdString();
            EXPECT_EQ(a->actionInterface()->actionNames().isEmpty(), !takes) << what.toStdString();
        }
    };
    app.start()
        .then([&] {
            qt::FormWindow *f = app.window("Form1");
            for (const char *name : {"cmdexit", "cmdcichlids", "imgkrib", "imgangel"})
                controls.push_back(accessible(f->control({name})));
            krib = controls[2];
            controls.push_back(accessible(f->menuAction({"mnuExit"})));
            view = accessible(f->menuBar()->actions().at(1));
            controls.push_back(view);
            for (QAccessibleInterface *a : controls)
                ASSERT_NE(a, nullptr);
            expectTakesInput(true);
            app.click("Form1", "cmdabout");
        })
        .waitForTop("frmabout2")
        .then([&] {
            expectTakesInput(false);
            EXPECT_FALSE(controls[0]->state().focusable);
            for (QAccessibleInterface *a : controls) {
                a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
                a->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
            }
        })
        .waitUntil([&] { return QApplication::activePopupWidget() == nullptr; }, "no menu")
        .then([&] {
            EXPECT_EQ(app.stack(), (std::vector<std::string_view>{"Form1", "frmabout2"}));
            app.click("frmabout2", "Command1");
        })
        .waitForTop("Form1")
        .then([&] {
            expectTakesInput(true);
            krib->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        })
        .waitForTop("frmkribensis")
        .then([&] { app.click("frmkribensis", "Command1"); })
        .waitForTop("Form1")
        .then([&] { app.click("Form1", "cmdexit"); });
    EXPECT_EQ(app.run(), 0);
    EXPECT_FALSE(app.failed());
}

// Items that open a submenu say so in the states Qt passes on to AT-SPI;
// commands do not.
class MenuItems : public testing::TestWithParam<bool> {};

TEST_P(MenuItems, ThoseThatOpenASubmenuSaySo)
{
    std::optional<AskedAsParented> asker =
        GetParam() ? std::make_optional<AskedAsParented>() : std::nullopt;
    NoEvents events;
    qt::FormWindow w(*catalogue().find("Form1"), kAlone, events);
    int submenus = 0, commands = 0;
    std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *item) {
        for (int i = 0; i < item->childCount(); ++i) {
            QAccessibleInterface *c = item->child(i);
            if (c->role() == QAccessible::MenuItem) {
                auto *action = qobject_cast<QAction *>(c->object());
                ASSERT_NE(action, nullptr);
                EXPECT_EQ(c->text(QAccessible::Name), action->text());
                const bool opens = action->menu() != nullptr;
                EXPECT_EQ(c->state().expandable, opens) << action->text().toStdString();
                EXPECT_EQ(c->state().collapsed, opens) << action->text().toStdString();
                EXPECT_EQ(c->state().hasPopup, opens) << action->text().toStdString();
                EXPECT_EQ(c->actionInterface()->actionNames(),
                          QStringList{opens ? QAccessibleActionInterface::showMenuAction()
                                            : QAccessibleActionInterface::pressAction()});
                ++(opens ? submenus : commands);
            }
            walk(c);
        }
    };
    QAccessibleInterface *bar = accessible(w.menuBar());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->role(), QAccessible::MenuBar);
    walk(bar);
    EXPECT_GT(submenus, 0);
    EXPECT_GT(commands, submenus);
}

INSTANTIATE_TEST_SUITE_P(Form1, MenuItems, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "AskedAsParented" : "AskedOnceBuilt");
                         });

TEST(Accessible, SpeechFoldsTheRunsOfATitleButTheLabelKeepsThem)
{
    const std::string caption =
        "      Geophagus jurupari" + std::string(50, ' ') + "\"Eartheater\"";
    EXPECT_EQ(qt::foldedForSpeech(caption), "Geophagus jurupari \"Eartheater\"");
}

TEST(Keyboard, TheDeepestChainAndBackAndExitWithoutAMouse)
{
    AppDriver app;
    auto keys = [&app](const char *form, std::initializer_list<int> ks) {
        for (int k : ks)
            app.key(form, k);
    };
    app.start()
        .then([&] { keys("Form1", {Qt::Key_Space}); })
        .waitForTop("frmcichlids")
        .then([&] { keys("frmcichlids", {Qt::Key_Return}); })
        .waitForTop("frmcichsizesa")
        .then([&] {
            keys("frmcichsizesa", {Qt::Key_Tab, Qt::Key_Enter});
        })
        .waitForTop("frmmediumcichlid")
        .then([&] { keys("frmmediumcichlid", {Qt::Key_Space}); })
        .waitForTop("frmeartheater")
        .then([&] {
            EXPECT_EQ(app.stack().size(), 5u);
            keys("frmeartheater", {Qt::Key_Space});
        })
        .waitForTop("frmmediumcichlid")
        .then([&] {
            keys("frmmediumcichlid", {Qt::Key_Tab, Qt::Key_Space});
        })
        .waitForTop("frmcichsizesa")
        .then([&] {
            keys("frmcichsizesa", {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Space});
        })
        .waitForTop("frmcichlids")
        .then([&] {
            keys("frmcichlids", {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Space});
        })
        .waitForTop("Form1")
        .then([&] {
            EXPECT_EQ(app.focusName(), "Form1/cmdcichlids");
            keys("Form1", {Qt::Key_Backtab, Qt::Key_Backtab, Qt::Key_Space});
        });
    EXPECT_EQ(app.run(), 0);
    EXPECT_TRUE(app.manager().ended());
}

}  // namespace
}  // namespace veltrano::testing_support
