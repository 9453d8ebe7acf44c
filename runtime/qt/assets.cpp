#include "runtime/qt/assets.h"

#include "runtime/qt/units.h"

#include <QCoreApplication>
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

// One QIcon of each, decoded once and shared by every window: rendered icon
// images are cached by the icon's own key, so a fresh QIcon per window kept
// adding images to the cache that no later window could use. The store goes
// with the application object.
class IconStore final : public QObject {
public:
    explicit IconStore(QObject *parent)
        : QObject(parent), application(QStringLiteral(":/assets/app.ico")),
          about(QStringLiteral(":/assets/about.ico"))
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
