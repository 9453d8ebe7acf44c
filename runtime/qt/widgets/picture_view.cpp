#include "runtime/qt/widgets/picture_view.h"

#include "runtime/qt/widgets/accessibility.h"
#include "runtime/qt/widgets/assets.h"
#include "runtime/qt/widgets/units.h"

#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>

#include <functional>
#include <utility>

namespace veltrano::qt {

namespace {

// A picture is a graphic that can be pressed; a press runs what a click on
// it runs, and a window above keeps the press from the manager as it does a
// click.
class PictureAccessible final : public QAccessibleWidget {
public:
    // Qt may ask while QWidget's destructor runs: the view is taken for a
    // picture only when pressed.
    explicit PictureAccessible(QWidget *view) : QAccessibleWidget(view, QAccessible::Graphic)
    {
        addControllingSignal(QStringLiteral("destroyed()"));
    }
    QAccessible::State state() const override
    {
        return withBlocked(QAccessibleWidget::state(), *widget());
    }
    QStringList actionNames() const override
    {
        if (blocked(*widget()))
            return {};
        return {pressAction()};
    }
    void doAction(const QString &name) override
    {
        if (name == pressAction())
            static_cast<PictureView *>(widget())->press();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

}  // namespace

PictureView::PictureView(const ControlDef &def, std::function<void()> onClick, QWidget *parent)
    : def_(def), onClick_(std::move(onClick)),
      picture_(def.picture ? picture(*def.picture) : QPixmap())
{
    giveParent(*this, parent,
               [](QWidget *w) -> QAccessibleInterface * { return new PictureAccessible(w); });
    if (def.picture) {
        setAccessibleName(toQString(def.picture->name));
        setAccessibleDescription(toQString(def.picture->description));
    }
    setFocusPolicy(Qt::NoFocus);
    QRect r = toPixels(def.rect);
    if (!def.stretch && !picture_.isNull())
        r.setSize(picture_.size());
    setGeometry(r);
}

void PictureView::paintEvent(QPaintEvent *)
{
    if (picture_.isNull())
        return;
    QPainter p(this);
    if (!def_.stretch) {
        // Smooth when a high-density screen enlarges it.
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(0, 0, picture_);
        return;
    }
    const qreal dpr = devicePixelRatioF();
    const QSize device = (QSizeF(size()) * dpr).toSize();
    if (scaled_.size() != device) {
        scaled_ = picture_.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        scaled_.setDevicePixelRatio(dpr);
    }
    p.drawPixmap(0, 0, scaled_);
}

void PictureView::press() { onClick_(); }

void PictureView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        pressed_ = true;
}

void PictureView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const bool wasPressed = pressed_;
    pressed_ = false;
    if (wasPressed && rect().contains(event->position().toPoint()))
        press();
}

}  // namespace veltrano::qt
