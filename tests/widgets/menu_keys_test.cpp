// The window system's menu-access keys on Form1, and what they show: F10
// opens the first menu, a plain Alt press selects the first title and draws
// it highlighted, the arrows move along the titles, and Esc goes back to the
// button that had the focus.
#include "app_driver.h"
#include "pixels.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace veltrano::testing_support {
namespace {

QImage grabBar(AppDriver &app) { return app.window("Form1")->menuBar()->grab().toImage(); }

QString activeTitle(AppDriver &app)
{
    const QAction *a = app.window("Form1")->menuBar()->activeAction();
    return a ? a->text() : QString();
}

TEST(MenuKeys, F10OpensTheFirstMenuAndEscGoesBackToTheButton)
{
    AppDriver app;
    app.start()
        .then([&] { app.key("Form1", Qt::Key_F10); })
        .waitUntil([] { return QApplication::activePopupWidget() != nullptr; }, "a menu")
        .then([&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(menu->title(), "File");
            ASSERT_NE(menu->activeAction(), nullptr);
            EXPECT_EQ(menu->activeAction()->text(), "Exit");
            QTest::keyClick(menu->windowHandle(), Qt::Key_Escape);
        })
        .waitUntil([] { return QApplication::activePopupWidget() == nullptr; }, "the menu shut")
        .then([&] {
            // The title stays selected, from the keyboard; a second Esc
            // leaves the menu bar.
            EXPECT_EQ(activeTitle(app), "File");
            app.key("Form1", Qt::Key_Escape);
            EXPECT_EQ(activeTitle(app), QString());
            EXPECT_EQ(app.focusName(), "Form1/cmdcichlids");
            EXPECT_EQ(app.stack(), (std::vector<std::string_view>{"Form1"}));
            app.click("Form1", "cmdexit");
        });
    EXPECT_EQ(app.run(), 0);
    EXPECT_FALSE(app.failed());
}

// F10 belongs to the main window: with a menu of its already open it does
// not go back to the first one, and on another window it opens nothing.
TEST(MenuKeys, F10IsTheMainWindowsOwnKey)
{
    AppDriver app;
    const auto popupTitle = [] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        return menu ? menu->title().toStdString() : std::string();
    };
    app.start()
        .then([&] {
            QMenuBar *bar = app.window("Form1")->menuBar();
            const QRect view = bar->actionGeometry(bar->actions().at(1));
            QTest::mouseClick(app.window("Form1")->windowHandle(), Qt::LeftButton, {},
                              bar->mapTo(bar->window(), view.center()));
        })
        .waitUntil([&] { return popupTitle() == "View"; }, "the View menu open")
        .then([&] {
            QTest::keyClick(QApplication::activePopupWidget()->windowHandle(), Qt::Key_F10);
        })
        // Anything F10 set off has had its turn once a later timer runs.
        .waitUntil([] { return true; }, "F10 handled")
        .then([&] {
            EXPECT_EQ(popupTitle(), "View") << "F10 with the View menu open";
            QTest::keyClick(QApplication::activePopupWidget()->windowHandle(), Qt::Key_Escape);
            app.key("Form1", Qt::Key_Escape);
        })
        .waitUntil([&] { return popupTitle().empty(); }, "the menu shut")
        .open("Form1", "cmdcichlids", "frmcichlids")
        .then([&] { app.key("frmcichlids", Qt::Key_F10); })
        .waitUntil([] { return true; }, "F10 handled")
        .then([&] {
            EXPECT_EQ(popupTitle(), "") << "F10 on the cichlid selector";
            EXPECT_EQ(app.focusName(), "frmcichlids/cmdsacichlid");
            app.closeRequest("frmcichlids");
        })
        .waitForTop("Form1")
        .then([&] {
            const QAction *active = app.window("Form1")->menuBar()->activeAction();
            EXPECT_EQ(active, nullptr) << "F10 on the selector left the main window's menu bar "
                                       << "at " << active->text().toStdString();
            app.click("Form1", "cmdexit");
        });
    EXPECT_EQ(app.run(), 0);
    EXPECT_FALSE(app.failed());
}

TEST(MenuKeys, AltSelectsTheFirstTitleDrawnHighlightedAndTheMouseAloneDoesNot)
{
    AppDriver app;
    QImage plain;
    app.start().then([&] {
        QMenuBar *bar = app.window("Form1")->menuBar();
        plain = grabBar(app);
        const QRect file = bar->actionGeometry(bar->actions().at(0));
        const QRect view = bar->actionGeometry(bar->actions().at(1));
        // Hovering over a title changes nothing on screen.
        QWindow *window = app.window("Form1")->windowHandle();
        QTest::mouseMove(window, bar->mapTo(bar->window(), file.center()));
        EXPECT_EQ(grabBar(app), plain);
        QTest::mouseMove(window, QPoint(300, 300));

        app.key("Form1", Qt::Key_Alt);
        EXPECT_EQ(activeTitle(app), "File");
        EXPECT_TRUE(bar->hasFocus());
        const QImage selected = grabBar(app);
        EXPECT_GT(changedPixels(selected, plain, file), file.width() * file.height() / 2);
        EXPECT_EQ(changedPixels(selected, plain, view), 0);

        app.key("Form1", Qt::Key_Right);
        EXPECT_EQ(activeTitle(app), "View");
        const QImage moved = grabBar(app);
        EXPECT_EQ(changedPixels(moved, plain, file), 0);
        EXPECT_GT(changedPixels(moved, plain, view), view.width() * view.height() / 2);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

        app.key("Form1", Qt::Key_Escape);
        EXPECT_EQ(activeTitle(app), QString());
        EXPECT_EQ(grabBar(app), plain);
        EXPECT_EQ(app.focusName(), "Form1/cmdcichlids");
        app.click("Form1", "cmdexit");
    });
    EXPECT_EQ(app.run(), 0);
    EXPECT_FALSE(app.failed());
}

}  // namespace
}  // namespace veltrano::testing_support
