/*
 * Settles the display platform from the environment, starts Qt under the startup helpers, then
 * runs the forms of the catalogue. A refused platform ends the program with status 1 before any of
 * Qt is started.
 */
#include "forms/all_forms.h"
#include "runtime/form_manager.h"
#include "runtime/platform_choice.h"
#include "runtime/qt/qt_window_system.h"
#include "runtime/qt/startup/application_settings.h"
#include "runtime/qt/startup/fatal_handler.h"
#include "runtime/qt/startup/idle_preparation.h"
#include "runtime/qt/startup/service_guard.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int, char **)
{
    const auto choice = veltrano::choosePlatform(
        std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
    if (!choice.refusal.empty()) {
        std::fprintf(stderr, "%s\n", choice.refusal.c_str());
        return 1;
    }
    // Qt reads this variable while QApplication is constructed, so it must be set before then; an
    // empty choice leaves the environment untouched.
    if (!choice.platform.empty())
        qputenv("QT_QPA_PLATFORM", choice.platform.c_str());
    veltrano::qt::installFatalHandler(choice.failureHeadline);
    veltrano::qt::ServiceGuard services;

    // The program takes no arguments: Qt sees only a fixed program name, so
    // none of its own options (-style, -stylesheet, -platform...) apply.
    int qtArgc = 1;
    char programName[] = "veltrano";
    // QApplication keeps using the count and this array, so both must outlive it.
    char *qtArgv[] = {programName, nullptr};
    QApplication app(qtArgc, qtArgv);
    veltrano::qt::platformStarted();
    services.handAccessibilityBusToQt();

    const veltrano::Catalogue &catalogue = veltrano::catalogue();
    veltrano::qt::configureApplication(catalogue);
    veltrano::qt::prepareWhenIdle(catalogue);
    // Locals are destroyed in reverse: the manager goes before the window system it was given, and
    // both before the QApplication.
    veltrano::qt::QtWindowSystem windows;
    veltrano::FormManager manager(catalogue, windows);
    return manager.run();
}
