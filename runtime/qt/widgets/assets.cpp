#include "runtime/qt/widgets/assets.h"

#include "runtime/qt/widgets/units.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPixmapCache>
#include <QPointer>
#include <QString>

namespace veltrano::qt {

QPixmap picture(const PictureDef &which)
{
    const QString path = toQString(which.resource);
    QPixmap pm;
    if (!QPixmapCache::find(path, &pm) && pm.load(path, "BMP"))
        QPixmapCache::insert(path, pm);
    return pm;
}

namespace {

// The icons are held decoded, as raw pixels (assets/README.md): reading them
// needs no image plugin, where an .ico made Qt look through its plugins and
// load one before the first window could show.
QIcon rawIcon(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (bytes.size() != (32 * 32 + 16 * 16) * 4)
        return {};
    QIcon icon;
    qsizetype at = 0;
    for (const int size : {32, 16}) {
        const qsizetype length = qsizetype(size) * size * 4;
        const QImage image(reinterpret_cast<const uchar *>(bytes.constData() + at), size, size,
                           size * 4, QImage::Format_RGBA8888);
        // Converted, so the pixmap owns its pixels rather than pointing into `bytes`.
        icon.addPixmap(QPixmap::fromImage(image.convertToFormat(QImage::Format_ARGB32)));
        at += length;
    }
    return icon;
}

IconResources iconResources;

// One QIcon of each, decoded once and shared by every window: rendered icon
// images are cached by the icon's own key, so a fresh QIcon per window kept
// adding images to the cache that no later window could use. The store goes
// with the application object.
class IconStore final : public QObject {
public:
    explicit IconStore(QObject *parent)
        : QObject(parent), application(rawIcon(toQString(iconResources.application))),
          about(rawIcon(toQString(iconResources.about)))
    {
    }
    const QIcon application;
    const QIcon about;
};

const IconStore &iconStore()
{
    static QPointer<IconStore> store;
    if (store.isNull())
        store = new IconStore(QCoreApplication::instance());
    return *store;
}

}  // namespace

void setIconResources(const IconResources &resources) { iconResources = resources; }

QIcon icon(Icon which)
{
    switch (which) {
    case Icon::None:
        return {};
    case Icon::Application:
        return iconStore().application;
    case Icon::About:
        return iconStore().about;
    }
    return {};
}

}  // namespace veltrano::qt
