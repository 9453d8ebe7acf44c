#include "runtime/qt/startup/service_guard.h"

#include "runtime/bus_check/addresses.h"

#include <QByteArray>
#include <QDir>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QVersionNumber>
#include <QtGlobal>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

namespace veltrano::qt {

namespace {

using bus_check::Accessibility;

// The session side of the check. Working buses answer all of it within a
// millisecond, and on a loaded machine that keeps them from running for a
// tenth of a second it still gets through; yet with every service silent the
// notice comes up only a fifth of a second late, well within the second
// after which a start feels stuck.
constexpr std::chrono::milliseconds kSessionDeadline{200};
// The accessibility side, counted from the same start. It runs while the
// application object is made, so a living bus costs nothing, and a bus that
// a loaded machine keeps from answering for 300 ms still keeps the screen
// reader; a silent one costs the notice half a second, once.
constexpr std::chrono::milliseconds kAccessibilityDeadline{500};

// An address where no bus can ever listen (/dev/null is no folder), so
// libdbus fails at once instead of waiting on a silent socket, and never
// falls back to starting a bus of its own for the program (autolaunch).
constexpr const char *kNoBus = "unix:path=/dev/null/no-bus";

// A folder Qt accepts as a runtime directory as it stands: a folder itself,
// not a link to one (Qt looks at the link), this user's, and no one else's
// to read or enter.
bool privateFolder(const char *path)
{
    struct stat st {};
    return path != nullptr && *path == '/' && ::lstat(path, &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::getuid() && (st.st_mode & 07777) == 0700;
}

// The session bus's address list as libdbus would find it.
std::string sessionList()
{
    const QByteArray given = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    return given.isEmpty() ? bus_check::runtimeFolderBus(qgetenv("XDG_RUNTIME_DIR").toStdString())
                           : given.toStdString();
}

bus_check::Question question()
{
    const auto start = bus_check::Clock::now();
    return {bus_check::checkableEntries(sessionList()), qgetenv("AT_SPI_BUS_ADDRESS").toStdString(),
            start + kSessionDeadline, start + kAccessibilityDeadline};
}

}  // namespace

ServiceGuard::ServiceGuard() : look_(question())
{
    // The program draws with Fusion, its own palette and fonts on every
    // desktop, so a desktop's platform theme adds nothing; and the gtk3,
    // portal, GNOME and KDE themes read the session bus, the portal or GTK's
    // accessibility bus synchronously while the application object is made.
    // Not desktop-aware, and with no theme named, Qt offers only its generic
    // theme, which asks no service.
    QGuiApplication::setDesktopSettingsAware(false);
    qunsetenv("QT_QPA_PLATFORMTHEME");

    // Qt connects to the session bus as the application object is made
    // (6.8) or for its AT-SPI bridge on the first accessibility update, and
    // libdbus waits on authentication and Hello without a time-out, trying
    // a list's entries in order. It gets the one entry that answered, or
    // one where none can listen, which also keeps libdbus from starting a
    // bus of its own for the program (autolaunch).
    const std::optional<std::string> session = look_.sessionBus();
    qputenv("DBUS_SESSION_BUS_ADDRESS",
            session ? QByteArray::fromStdString(*session) : QByteArray(kNoBus));
    // Empty, Qt takes it as unset.
    if (look_.question().accessibility.empty())
        qputenv("AT_SPI_BUS_ADDRESS", "");

    // Qt looks in the runtime directory for a sandbox's marker while it
    // chooses the platform theme, and without a usable one it makes a
    // folder in the temporary directory. The program writes no files: it
    // gives Qt the login session's runtime directory, or else the home
    // folder where that is private, in which Qt only looks.
    const QByteArray runtimeDir = qgetenv("XDG_RUNTIME_DIR");
    if (!privateFolder(runtimeDir.constData())) {
        const QByteArray login = "/run/user/" + QByteArray::number(::geteuid());
        const QByteArray home = QDir::homePath().toLocal8Bit();
        if (privateFolder(login.constData()))
            qputenv("XDG_RUNTIME_DIR", login);
        else if (privateFolder(home.constData()))
            qputenv("XDG_RUNTIME_DIR", home);
    }
}

void ServiceGuard::handAccessibilityBusToQt()
{
    bus_check::AccessibilityVerdict v = look_.accessibility();
    const std::string &named = look_.question().accessibility;
    // A bus named outright is one of that list's entries, or none.
    if (!named.empty() && (v.kind == Accessibility::Only || v.kind == Accessibility::Found)) {
        const auto given = bus_check::checkableEntries(named);
        if (std::find(given.begin(), given.end(), v.address) == given.end())
            v = {};
    }
    switch (v.kind) {
    case Accessibility::Off:
        return;
    case Accessibility::Only:
        // Named outright, the bridge goes there by itself. Found through the
        // session bus, the bridge would ask it again whether accessibility
        // is on and where, synchronously, with no bound of the program's;
        // from Qt 6.8 on, the bus handed outright takes those questions
        // away. Qt 6.4's bridge, given a bus outright, connects but never
        // turns on, so there the questions stay Qt's.
        if (named.empty() && QLibraryInfo::version() >= QVersionNumber(6, 8))
            qputenv("AT_SPI_BUS_ADDRESS", QByteArray::fromStdString(v.address));
        return;
    case Accessibility::Found:
        // Given the one bus that answered, the bridge goes to it and never
        // tries the entries nobody checked. (Qt 6.4's bridge then stays off
        // rather than wait for ever on such a list.)
        qputenv("AT_SPI_BUS_ADDRESS", QByteArray::fromStdString(v.address));
        return;
    case Accessibility::Silent:
        // Qt's bridge waits 25 s on each status property and on the
        // registry, and forever on a silent accessibility socket; there is
        // no switch to turn it off. On an address where no bus can listen
        // its connection fails at once: the bridge then stays without a bus.
        //
        // Once the program runs, a bus that dies or stops answering holds
        // nothing up: the bridge sends its events without waiting for
        // replies. What still waits is the bridge's answer to an org.a11y.Bus
        // that first appears after the start: it reads the status and joins
        // that bus synchronously on the main thread, with no time-out a
        // program can set and no way to drop the bridge once it is made.
        qputenv("AT_SPI_BUS_ADDRESS", kNoBus);
        return;
    }
}

}  // namespace veltrano::qt
