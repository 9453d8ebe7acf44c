// The fixture of the end-to-end tests: a session with the program started.
#pragma once

#include "forms/catalogue.h"
#include "x_session.h"

#include <QColor>
#include <QFile>
#include <QPoint>
#include <QTemporaryDir>
#include <QThread>

#include <iostream>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace veltrano::e2e {

using namespace std::chrono_literals;

class ProgramTest : public testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(x.ok()) << "no X server or window manager";
        x.startProgram();
    }

    // Closes the notice with its close box; the main window's id.
    QString passNotice()
    {
        if (!x.waitForWindow("Disclaimer", 10s))
            return {};
        x.closeWindow(x.windowsNamed("Disclaimer").front());
        if (!x.waitForWindow("Veltrano DR-2", 5s))
            return {};
        const QString id = x.windowsNamed("Veltrano DR-2").front();
        XSession::waitFor([&] { return x.activeWindow() == id; }, 3s);
        return id;
    }

    // A click in the middle of a control of a shown form, found by the
    // form's table and the window's client position on screen.
    void clickControl(const QString &title, std::string_view form, std::string_view control,
                      int index = kNoIndex)
    {
        const FormDef *def = catalogue().find(form);
        ASSERT_NE(def, nullptr);
        const QString id = x.windowsNamed(title).value(0);
        ASSERT_FALSE(id.isEmpty()) << "no window " << title.toStdString();
        QRect client = x.geometry(id);
        if (!def->menu.empty())
            client.setTop(client.top() + client.height() - def->rect.height / 15);
        for (const ControlDef &c : def->controls) {
            if (c.name == control && c.index == index) {
                x.clickAt(client.x() + (c.rect.left + c.rect.width / 2) / 15,
                          client.y() + (c.rect.top + c.rect.height / 2) / 15);
                return;
            }
        }
        FAIL() << "no control " << control;
    }

    // Opens a window and waits until it is the active one.
    bool opens(const QString &title)
    {
        if (!x.waitForWindow(title, 5s))
            return false;
        const QString id = x.windowsNamed(title).front();
        return XSession::waitFor([&] { return x.activeWindow() == id; }, 3s);
    }

    // "Cichlids", "South American", "Medium": the medium A-M list over the
    // two selectors and Form1.
    void openMediumList()
    {
        clickControl("Veltrano DR-2", "Form1", "cmdcichlids");
        ASSERT_TRUE(opens("Cichlids"));
        clickControl("Cichlids", "frmcichlids", "cmdsacichlid");
        ASSERT_TRUE(opens("Size of Cichlid"));
        clickControl("Size of Cichlid", "frmcichsizesa", "Command2");
        ASSERT_TRUE(opens("Medium Sized Cichlids (A-M)"));
    }

    // A click in the middle of a control of Form1, given in twips.
    void clickForm1Control(int left, int top, int width, int height)
    {
        x.clickAt((left + width / 2) / 15, 39 + (top + height / 2) / 15);
    }

    // The centres of the menu bar's titles, found on screen: runs of dark
    // text pixels on the menu bar's middle rows, apart by more than a gap.
    QList<QPoint> menuTitles() const
    {
        const QImage shot = x.screenshot();
        const QString id = x.windowsNamed("Veltrano DR-2").value(0);
        const QRect g = x.geometry(id);
        QList<QPoint> titles;
        int runStart = -1, lastDark = -100;
        for (int px = 0; px < 300; ++px) {
            bool dark = false;
            for (int py = g.y() + 3; py < 36; ++py)
                dark = dark || qGray(shot.pixel(px, py)) < 110;
            if (dark) {
                if (px - lastDark > 8) {
                    if (runStart >= 0)
                        titles << QPoint((runStart + lastDark) / 2, (g.y() + 39) / 2);
                    runStart = px;
                }
                lastDark = px;
            }
        }
        if (runStart >= 0)
            titles << QPoint((runStart + lastDark) / 2, (g.y() + 39) / 2);
        return titles;
    }

    // Opens the n-th menu of Form1's menu bar with a click.
    void openMenu(int n)
    {
        const QList<QPoint> t = menuTitles();
        ASSERT_GT(t.size(), n) << "menu titles found: " << t.size();
        x.clickAt(t[n].x(), t[n].y());
        QThread::msleep(300);
    }

    XSession x;
};

}  // namespace veltrano::e2e
