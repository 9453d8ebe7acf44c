// The widget tests share one QApplication on the offscreen platform, set up
// as the program sets itself up.
#include "forms/all_forms.h"
#include "runtime/qt/startup/application_settings.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    char name[] = "veltrano";
    char *qtArgv[] = {name, nullptr};
    QApplication app(qtArgc, qtArgv);
    veltrano::qt::configureApplication(veltrano::catalogue());
    return RUN_ALL_TESTS();
}
