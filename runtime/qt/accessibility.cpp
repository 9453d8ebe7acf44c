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
            return pictureName(view_->def().picture);
        case QAccessible::Description:
            return pictureDescription(view_->def().picture);
        default:
            return QAccessibleWidget::text(t);
        }
    }

private:
    PictureView *view_;
};

// A window is named by its form's caption: an empty caption stays empty,
// whatever the title bar had to be given to show nothing.
class FormAccessible final : public QAccessibleWidget {
public:
    explicit FormAccessible(FormWindow *window)
        : QAccessibleWidget(window, QAccessible::Window), window_(window)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return toQString(window_->def().caption);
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

QString blankButtonName() { return QStringLiteral("No species here yet"); }

QString pictureName(Picture which)
{
    switch (which) {
    case Picture::None:
        return {};
    case Picture::AlbinoOscar:
        return QStringLiteral("Albino oscar");
    case Picture::Angelfish:
        return QStringLiteral("Angelfish");
    case Picture::Kribensis:
        return QStringLiteral("Kribensis");
    }
    return {};
}

QString pictureDescription(Picture which)
{
    switch (which) {
    case Picture::None:
        return {};
    case Picture::AlbinoOscar:
        return QStringLiteral("Photograph of an albino oscar, a heavy white cichlid with orange-red "
                              "marbling, seen from the side on a dark blue background. Opens the "
                              "Oscar page.");
    case Picture::Angelfish:
        return QStringLiteral("Photograph of a silvery-white angelfish with tall swept-back fins "
                              "and long trailing filaments, on a dark background. Opens the "
                              "Angelfish page.");
    case Picture::Kribensis:
        return QStringLiteral("Photograph of a pair of kribensis, small striped cichlids with a "
                              "red-violet belly on the female, over reddish-brown gravel. Opens "
                              "the Kribensis page.");
    }
    return {};
}

}  // namespace veltrano::qt
