#include "runtime/qt/startup/application.h"

#include "runtime/qt/startup/desktop_buses.h"
#include "runtime/qt/widgets/accessibility.h"
#include "runtime/qt/widgets/assets.h"
#include "runtime/qt/widgets/fonts.h"
#include "runtime/qt/widgets/units.h"

#include <QApplication>
#include <QDir>
#include <QStyle>
#include <QStyleFactory>
#include <QString>
#include <QtGlobal>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veltrano::qt {

namespace {

// A message of Qt's held back, with copies of what its context points to.
struct HeldMessage {
    QtMsgType type;
    std::optional<std::string> file, function, category;
    int line;
    QString text;
};

std::optional<std::string> copied(const char *s)
{
    return s != nullptr ? std::optional<std::string>(s) : std::nullopt;
}

const char *pointed(const std::optional<std::string> &s) { return s ? s->c_str() : nullptr; }

struct FatalHandler {
    std::mutex lock;
    std::string headline;
    bool holding = true;
    std::vector<HeldMessage> held;
    QtMessageHandler previous = nullptr;

    // Called with the lock taken.
    void release()
    {
        for (const HeldMessage &m : held) {
            const QMessageLogContext context(pointed(m.file), m.line, pointed(m.function),
                                             pointed(m.category));
            previous(m.type, context, m.text);
        }
        held.clear();
        holding = false;
    }
};

// Never destroyed: Qt may still log while the program's statics are.
FatalHandler &fatalHandler()
{
    static auto *handler = new FatalHandler;
    return *handler;
}

}  // namespace

void installFatalHandler(std::string headline)
{
    FatalHandler &h = fatalHandler();
    const std::lock_guard guard(h.lock);
    h.headline = std::move(headline);
    h.holding = true;
    if (h.previous != nullptr)
        return;
    h.previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            FatalHandler &h = fatalHandler();
            const std::lock_guard guard(h.lock);
            if (type != QtFatalMsg) {
                if (h.holding)
                    h.held.push_back({type, copied(context.file), copied(context.function),
                                      copied(context.category), context.line, message});
                else
                    h.previous(type, context, message);
                return;
            }
            if (!h.headline.empty())
                std::fprintf(stderr, "%s\n", h.headline.c_str());
            std::fflush(stderr);
            h.release();
            // Qt's message whole: its later lines list the platforms it has.
            const QByteArray text = message.trimmed().toLocal8Bit();
            std::fprintf(stderr, "%s\n", text.constData());
            std::fflush(stderr);
            std::_Exit(1);
        });
}

void platformStarted()
{
    FatalHandler &h = fatalHandler();
    const std::lock_guard guard(h.lock);
    h.release();
}

namespace {

// The whole probe of both buses. Working buses answer all of it within a
// millisecond, and on a loaded machine that keeps them from running for a
// tenth of a second it still gets through; yet with every service silent the
// notice comes up only a fifth of a second late, well within the second
// after which a start feels stuck.
constexpr std::chrono::milliseconds kProbeDeadline{200};

// An address where no bus can ever listen (/dev/null is no folder), so
// libdbus fails at once instead of waiting on a silent socket, and never
// falls back to starting a bus of its own for the program (autolaunch).
constexpr const char *kNoBus = "unix:path=/dev/null/no-bus";

// A folder desktops accept as a runtime directory: this user's, and no one
// else's to read or enter.
bool privateFolder(const char *path)
{
    struct stat st {};
    return path != nullptr && *path == '/' && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::geteuid() && (st.st_mode & 07777) == 0700;
}

}  // namespace

ServiceGuard::ServiceGuard()
{
    // The program draws with Fusion, its own palette and fonts on every
    // desktop, so a desktop's platform theme adds nothing; and the gtk3,
    // portal, GNOME and KDE themes read the session bus, the portal or GTK's
    // accessibility bus synchronously while the application object is made.
    // Not desktop-aware, and with no theme named, Qt offers only its generic
    // theme, which asks no service.
    QGuiApplication::setDesktopSettingsAware(false);
    qunsetenv("QT_QPA_PLATFORMTHEME");

    const QByteArray runtimeDir = qgetenv("XDG_RUNTIME_DIR");
    QByteArray session = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (session.isEmpty() && !runtimeDir.isEmpty())
        session = "unix:path=" + runtimeDir + "/bus";  // where libdbus looks
    const QByteArray a11y = qgetenv("AT_SPI_BUS_ADDRESS");
    probe_ = std::make_unique<BusProbe>(session.toStdString(), a11y.toStdString(),
                                        std::chrono::steady_clock::now() + kProbeDeadline);
    // Qt connects to the session bus as the application object is made
    // (6.8) or for its AT-SPI bridge on the first accessibility update, and
    // libdbus waits on authentication and Hello without a time-out. The bus
    // is named outright, as libdbus would find it, or as none.
    if (!probe_->unknownTransport())
        qputenv("DBUS_SESSION_BUS_ADDRESS",
                probe_->sessionAnswers() ? session : QByteArray(kNoBus));
    // Empty, Qt takes it as unset; set now, settle() only replaces its
    // value, which frees no string another thread could be reading.
    if (a11y.isEmpty())
        qputenv("AT_SPI_BUS_ADDRESS", "");

    // Qt looks in the runtime directory for a sandbox's marker while it
    // chooses the platform theme, and without a usable one it makes a
    // folder in the temporary directory. The program writes no files: it
    // gives Qt the login session's runtime directory, or else the home
    // folder where that is private, in which Qt only looks.
    if (!privateFolder(runtimeDir.constData())) {
        const QByteArray login = "/run/user/" + QByteArray::number(::geteuid());
        const QByteArray home = QDir::homePath().toLocal8Bit();
        if (privateFolder(login.constData()))
            qputenv("XDG_RUNTIME_DIR", login);
        else if (privateFolder(home.constData()))
            qputenv("XDG_RUNTIME_DIR", home);
    }

    // A plain thread: std::async's shared state would tie the program to
    // the dynamic loader's thread-local storage for this alone.
    if (probe_->sessionAnswers() || !a11y.isEmpty())
        accessibilityProbe_ =
            std::thread([this] { accessibilityAnswers_ = probe_->accessibilityAnswers(); });
}

ServiceGuard::~ServiceGuard()
{
    if (accessibilityProbe_.joinable())
        accessibilityProbe_.join();
}

void ServiceGuard::settle()
{
    if (accessibilityProbe_.joinable())
        accessibilityProbe_.join();
    if (accessibilityAnswers_)
        return;
    // Qt's bridge waits 25 s on each status property and on the registry,
    // and forever on a silent accessibility socket; there is no switch to
    // turn it off. Given an accessibility bus outright it asks the session
    // bus nothing, and on an address where no bus can listen its
    // connection fails at once: the bridge then stays without a bus.
    //
    // Once the program runs, a bus that dies or stops answering holds
    // nothing up: the bridge sends its events without waiting for replies.
    // What still waits is the bridge's answer to an org.a11y.Bus that first
    // appears after the start: it reads the status and joins that bus
    // synchronously on the main thread, with no time-out a program can set
    // and no way to drop the bridge once it is made.
    qputenv("AT_SPI_BUS_ADDRESS", kNoBus);
}

void configureApplication(const Catalogue &catalogue)
{
    QCoreApplication::setApplicationName(toQString(catalogue.applicationTitle));
    // Matches the windows to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.veltranofishguides.veltrano"));
    QApplication::setQuitOnLastWindowClosed(false);
    // The menu bar stays in its window, above the client area, even on a
    // desktop that offers a global menu. Refused here, before any window is
    // built, no menu bar asks the session bus for a global-menu registrar.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    useOnlyTheFormsFaces();
    installFontSubstitutions();
    setDefaultFont(catalogue.defaultFont);
    setIconResources(catalogue.icons);
    // The same look whatever theme or style the desktop asks for.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(QApplication::style()->standardPalette());
    QApplication::setFont(defaultFont());
    installAccessibility();
}

}  // namespace veltrano::qt
