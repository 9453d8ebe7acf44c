#include "runtime/qt/accessibility.h"

#include "runtime/qt/form_window.h"
#include "runtime/qt/picture_view.h"
#include "runtime/qt/units.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace veltrano::qt {

namespace {

// A picture is a graphic that can be pressed, named for what it shows.
class PictureAccessible final : public QAccessibleWidget {
public:
    explicit PictureAccessible(PictureView *view)
        : QAccessibleWidget(view, QAccessible::Graphic), view_(view)
    {
        addControllingSignal(QStringLiteral("destroyed()"));
    }
    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return picture() ? toQString(picture()->name) : QString();
        case QAccessible::Description:
            return picture() ? toQString(picture()->description) : QString();
        default:
            return QAccessibleWidget::text(t);
        }
    }

private:
    const PictureDef *picture() const { return view_->def().picture; }

    PictureView *view_;
};

// A window is named by its form's caption, or by the name the form gives
// where the title bar shows nothing.
class FormAccessible final : public QAccessibleWidget {
public:
    explicit FormAccessible(FormWindow *window)
        : QAccessibleWidget(window, QAccessible::Window), window_(window)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const FormDef &def = window_->def();
            return toQString(def.accessibleName.empty() ? def.caption : def.accessibleName);
        }
        return QAccessibleWidget::text(t);
    }

private:
    FormWindow *window_;
};

QAccessibleInterface *factory(const QString &, QObject *object)
{
    if (auto *p = dynamic_cast<PictureView *>(object))
        return new PictureAccessible(p);
    if (auto *w = dynamic_cast<FormWindow *>(object))
        return new FormAccessible(w);
    return nullptr;
}

}  // namespace

void installAccessibility() { QAccessible::installFactory(factory); }

QString foldedForSpeech(std::string_view caption)
{
    return toQString(caption).simplified();
}

}  // namespace veltrano::qt
