#include "runtime/qt/application.h"

#include "runtime/qt/accessibility.h"
#include "runtime/qt/fonts.h"
#include "runtime/qt/units.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

namespace veltrano::qt {

void installFatalHandler(std::string headline)
{
    static std::string ownLine;
    ownLine = std::move(headline);
    static const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            if (type != QtFatalMsg) {
                previous(type, context, message);
                return;
            }
            // Qt's message whole: its later lines list the platforms it has.
            const QByteArray text = message.trimmed().toLocal8Bit();
            if (!ownLine.empty())
                std::fprintf(stderr, "%s\n", ownLine.c_str());
            std::fprintf(stderr, "%s\n", text.constData());
            std::fflush(stderr);
            std::_Exit(1);
        });
}

void configureApplication(std::string_view applicationTitle)
{
    QCoreApplication::setApplicationName(toQString(applicationTitle));
    // Matches the windows to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.veltranofishguides.veltrano"));
    QApplication::setQuitOnLastWindowClosed(false);
    // The menu bar stays in its window, above the client area, even on a
    // desktop that offers a global menu. Refused here, before any window is
    // built, no menu bar asks the session bus for a global-menu registrar.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    installFontSubstitutions();
    // The same look whatever theme or style the desktop asks for.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(QApplication::style()->standardPalette());
    QApplication::setFont(defaultFont());
    installAccessibility();
}

}  // namespace veltrano::qt
