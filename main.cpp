#include "forms/catalogue.h"
#include "runtime/form_manager.h"
#include "runtime/qt/application.h"
#include "runtime/qt/qt_window_system.h"

#include <QApplication>

int main(int, char **)
{
    // The program takes no arguments: Qt sees only a fixed program name, so
    // none of its own options (-style, -stylesheet, -platform...) apply.
    int qtArgc = 1;
    char programName[] = "veltrano";
    char *qtArgv[] = {programName, nullptr};
    QApplication app(qtArgc, qtArgv);

    const veltrano::Catalogue &catalogue = veltrano::catalogue();
    veltrano::qt::configureApplication(catalogue.applicationTitle);
    veltrano::qt::QtWindowSystem windows;
    veltrano::FormManager manager(catalogue, windows);
    return manager.run();
}
