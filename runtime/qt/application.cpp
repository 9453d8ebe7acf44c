#include "runtime/qt/application.h"

#include "runtime/qt/fonts.h"
#include "runtime/qt/units.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace veltrano::qt {

void configureApplication(std::string_view applicationTitle)
{
    QCoreApplication::setApplicationName(toQString(applicationTitle));
    QApplication::setQuitOnLastWindowClosed(false);
    installFontSubstitutions();
    // The same look whatever theme or style the desktop asks for.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(QApplication::style()->standardPalette());
    QApplication::setFont(defaultFont());
}

}  // namespace veltrano::qt
