#include "runtime/qt/platform_plugins.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLibrary>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QSettings>
#include <QVersionNumber>

namespace veltrano::qt {

namespace {

// The interface every platform plugin of Qt 6 declares.
constexpr auto kPlatformInterface =
    QLatin1StringView("org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface.5.3");

QString programFolder()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
}

// QLibraryInfo reads a qt.conf beside the program only once the application
// object exists, so before it the plugin folder such a file names is read
// here, as QLibraryInfo will: its Prefix is taken from the program's folder
// and its Plugins from the Prefix.
QString qtPluginFolder(const QString &program)
{
    for (const QString &name : {QStringLiteral("qt6.conf"), QStringLiteral("qt.conf")}) {
        const QString file = program + u'/' + name;
        if (!QFileInfo::exists(file))
            continue;
        QSettings conf(file, QSettings::IniFormat);
        const QStringList groups = conf.childGroups();
        if (groups.contains(QStringLiteral("Platforms")) &&
            !groups.contains(QStringLiteral("Paths")))
            break;
        conf.beginGroup(QStringLiteral("Paths"));
        const QString prefix = QDir(program).absoluteFilePath(
            conf.value(QStringLiteral("Prefix"), QStringLiteral(".")).toString());
        return QDir::cleanPath(QDir(prefix).absoluteFilePath(
            conf.value(QStringLiteral("Plugins"), QStringLiteral("plugins")).toString()));
    }
    return QLibraryInfo::path(QLibraryInfo::PluginsPath);
}

bool offers(const QString &file, const QString &key)
{
    const QJsonObject meta = QPluginLoader(file).metaData();
    if (meta.value(QStringLiteral("IID")).toString() != kPlatformInterface)
        return false;
    // Qt refuses a plugin built against another major version or a newer minor one.
    const int built = meta.value(QStringLiteral("version")).toInt();
    const QVersionNumber running = QLibraryInfo::version();
    if ((built >> 16) != running.majorVersion() || ((built >> 8) & 0xff) > running.minorVersion())
        return false;
    const QJsonArray keys =
        meta.value(QStringLiteral("MetaData")).toObject().value(QStringLiteral("Keys")).toArray();
    for (const QJsonValue &k : keys) {
        if (k.toString().compare(key, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

}  // namespace

QStringList platformPluginFolders()
{
    QStringList folders;
    const QString direct = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    if (!direct.isEmpty())
        folders << direct;
    const QString program = programFolder();
    QStringList roots =
        qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    roots << qtPluginFolder(program) << program;
    for (const QString &root : roots)
        folders << root + QStringLiteral("/platforms");
    return folders;
}

bool hasPlatformPlugin(const QStringList &folders, const QString &key)
{
    for (const QString &folder : folders) {
        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
        for (const QFileInfo &file : files) {
            if (QLibrary::isLibrary(file.fileName()) && offers(file.absoluteFilePath(), key))
                return true;
        }
    }
    return false;
}

}  // namespace veltrano::qt
