#include "runtime/qt/assets.h"

#include <QPixmapCache>
#include <QString>

namespace veltrano::qt {

namespace {

QString picturePath(Picture which)
{
    switch (which) {
    case Picture::None:
        return {};
    case Picture::AlbinoOscar:
        return QStringLiteral(":/assets/aloscar.bmp");
    case Picture::Angelfish:
        return QStringLiteral(":/assets/angelfish.bmp");
    case Picture::Kribensis:
        return QStringLiteral(":/assets/kribensis.bmp");
    }
    return {};
}

}  // namespace

QPixmap picture(Picture which)
{
    const QString path = picturePath(which);
    if (path.isEmpty())
        return {};
    QPixmap pm;
    if (!QPixmapCache::find(path, &pm) && pm.load(path, "BMP"))
        QPixmapCache::insert(path, pm);
    return pm;
}

QIcon icon(Icon which)
{
    switch (which) {
    case Icon::None:
        return {};
    case Icon::Application:
        return QIcon(QStringLiteral(":/assets/app.ico"));
    case Icon::About:
        return QIcon(QStringLiteral(":/assets/about.ico"));
    }
    return {};
}

}  // namespace veltrano::qt
