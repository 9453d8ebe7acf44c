// Whether Qt will find a window-system platform plugin, asked before the
// application object exists: once Qt itself fails to find one it can only
// stop, with a message that names no package.
#pragma once

#include <QString>
#include <QStringList>

namespace veltrano::qt {

// The folders Qt's platform loader looks in once the application exists, in
// its order: QT_QPA_PLATFORM_PLUGIN_PATH itself, then "platforms" under each
// QT_PLUGIN_PATH entry, under Qt's plugin folder (moved by a qt.conf beside
// the program) and under the program's own folder.
QStringList platformPluginFolders();

// Whether one of `folders` holds a platform plugin this Qt accepts that
// offers `key` ("wayland", "xcb").
bool hasPlatformPlugin(const QStringList &folders, const QString &key);

}  // namespace veltrano::qt
