// Opening and closing every form many times leaves nothing behind: the
// QObjects and top-level widgets return to their count, and the resident
// set stays put.
#include "app_driver.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QtCore/private/qhooks_p.h>

#include "no_events.h"
#include "proc_status.h"

#include <gtest/gtest.h>

#include <atomic>
#include <malloc.h>
#include <iostream>

namespace veltrano::testing_support {
namespace {

std::atomic<long> liveObjects{0};

void added(QObject *) { ++liveObjects; }
void removed(QObject *) { --liveObjects; }

long heapInUseKb() { return long(mallinfo2().uordblks / 1024); }

// The resident set once the allocator has handed back what it holds free, so
// that what is measured is what the program keeps, not how the allocator
// caches.
long residentKb()
{
    malloc_trim(0);
    return long(statusKb(QStringLiteral("self"), "VmRSS"));
}

int cycles()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("VELTRANO_CYCLES", &ok);
    return ok && n > 0 ? n : 100;
}

// One cycle: every form built, shown over the main window, drawn and
// destroyed, as ShowModal and UnloadForm do.
void cycle(qt::QtWindowSystem &ws, WindowHandle form1)
{
    for (const FormDef *f : catalogue().forms) {
        if (f->name == "Form1")
            continue;
        const WindowHandle h = ws.build(*f);
        ws.showModal(h, form1);
        (void)ws.window(h)->clientArea()->grab();
        ws.destroy(h);
        // As the event loop would between two clicks.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(Resources, EveryFormOpenedAndClosedManyTimesLeavesNothingBehind)
{
    NoEvents events;
    qt::QtWindowSystem ws;
    ws.setListener(&events);
    const WindowHandle form1 = ws.build(*catalogue().find("Form1"));
    ws.show(form1);
    cycle(ws, form1);  // caches and lazy set-up happen once
    QCoreApplication::processEvents();

    qtHookData[QHooks::AddQObject] = reinterpret_cast<quintptr>(&added);
    qtHookData[QHooks::RemoveQObject] = reinterpret_cast<quintptr>(&removed);
    const qsizetype topLevels = QApplication::topLevelWidgets().size();
    const qsizetype widgets = QApplication::allWidgets().size();
    const long rssBefore = residentKb();
    const long heapBefore = heapInUseKb();
    const long n = cycles();
    for (long i = 0; i < n; ++i)
        cycle(ws, form1);
    QCoreApplication::processEvents();
    const long rssAfter = residentKb();
    const long heapAfter = heapInUseKb();
    const long objects = liveObjects.load();
    qtHookData[QHooks::AddQObject] = 0;
    qtHookData[QHooks::RemoveQObject] = 0;

    std::cout << n << " cycles of " << catalogue().forms.size() - 1 << " forms: QObjects left "
              << objects << ", top-level widgets " << topLevels << " -> "
              << QApplication::topLevelWidgets().size() << ", widgets " << widgets << " -> "
              << QApplication::allWidgets().size() << ", resident " << rssBefore << " kB -> "
              << rssAfter << " kB, heap in use " << heapBefore << " kB -> " << heapAfter << " kB\n";
    EXPECT_EQ(objects, 0);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), topLevels);
    EXPECT_EQ(QApplication::allWidgets().size(), widgets);
#if !defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed memory in quarantine and has its own
    // allocator, so only the counts above mean anything under it.
    EXPECT_LT(heapAfter - heapBefore, 1024);
    EXPECT_LT(rssAfter - rssBefore, 1024);
#endif
    ws.destroy(form1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The first item of `menu`, at any depth, that opens a submenu.
QAction *firstSubmenuItem(QMenu &menu)
{
    for (QAction *a : menu.actions()) {
        if (a->menu() != nullptr)
            return a;
    }
    return nullptr;
}

// Each window builds its menus anew, and a highlighted item that opens a
// submenu is painted again whenever the highlight comes back to it. The
// style caches the drawn arrow; neither new windows nor repaints may add to
// that cache once it holds what the menus look like.
TEST(Resources, HighlightedSubmenuItemsPaintedInManyWindowsAddNothing)
{
    NoEvents events;
    qt::QtWindowSystem ws;
    ws.setListener(&events);
    auto paintWindow = [&] {
        const WindowHandle h = ws.build(*catalogue().find("Form1"));
        ws.show(h);
        QMenuBar *bar = ws.window(h)->menuBar();
        ASSERT_NE(bar, nullptr);
        for (QAction *title : bar->actions()) {
            QMenu *menu = title->menu();
            QAction *item = menu ? firstSubmenuItem(*menu) : nullptr;
            if (item == nullptr)
                continue;
            menu->popup(QPoint(0, 0));
            for (int i = 0; i < 5; ++i) {
                menu->setActiveAction(i % 2 == 0 ? item : nullptr);
                (void)menu->grab();
            }
            menu->hide();
        }
        ws.destroy(h);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // The platform's and Qt's own tables of windows grow for the first
    // hundred or so; what the menus would add is far more.
    for (int i = 0; i < 100; ++i)
        paintWindow();
    const long before = heapInUseKb();
    const int windows = 200;
    for (int i = 0; i < windows && !testing::Test::HasFatalFailure(); ++i)
        paintWindow();
    const long grown = heapInUseKb() - before;
    std::cout << windows << " windows' menus painted highlighted: heap in use grew " << grown
              << " kB\n";
#if !defined(__SANITIZE_ADDRESS__)
    // An arrow a paint is a few hundred bytes: about 750 kB here. Without it
    // the growth is 20 kB on Qt 6.4 and up to 72 kB on 6.8, whose own tables
    // settle later.
    EXPECT_LT(grown, 200);
#endif
}

}  // namespace
}  // namespace veltrano::testing_support
