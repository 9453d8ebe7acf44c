#include "runtime/qt/startup/idle_preparation.h"

#include "runtime/qt/widgets/fonts.h"
#include "runtime/qt/widgets/form_window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QPixmap>
#include <QStringView>
#include <QTimerEvent>

#include <algorithm>
#include <span>

namespace veltrano::qt {

namespace {

bool isPress(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

// Measures each character as the controls measure their captions and draws
// it into a pixmap of the screen's own format, which leaves the face loaded
// and its glyphs rendered in the caches every window draws from. Text may be
// placed at fractions of a pixel, and a glyph is rendered for each fraction
// it is drawn at, so each is drawn at eighths of a pixel.
void prepare(const QFont &font, QStringView characters)
{
    const QFontMetricsF metricsF(font);
    const QFontMetrics metrics(font);
    QPixmap scratch(metrics.maxWidth() + 2, metrics.height() + 2);
    scratch.fill(Qt::white);
    QPainter p(&scratch);
    p.setFont(font);
    p.setPen(Qt::black);
    for (const QChar ch : characters) {
        metricsF.horizontalAdvance(ch);
        metrics.horizontalAdvance(ch);
        for (int eighth = 0; eighth < 8; ++eighth)
            p.drawText(QPointF(1 + eighth / 8.0, 1 + metrics.ascent()), QString(ch));
    }
}

}  // namespace

IdlePreparation::IdlePreparation(const Catalogue &catalogue, QObject *parent)
    : QObject(parent), startupForm_(catalogue.startupForm)
{
    const auto add = [this](const QFont &font, std::string_view text) {
        auto it = std::find_if(faces_.begin(), faces_.end(),
                               [&](const Face &f) { return f.font == font; });
        if (it == faces_.end())
            it = faces_.insert(faces_.end(), Face{font, {}});
        for (const char c : text) {
            if (!it->characters.contains(QLatin1Char(c)))
                it->characters.append(QLatin1Char(c));
        }
    };
    const auto addMenu = [&add](const QFont &font, std::span<const MenuItemDef> items,
                                const auto &self) -> void {
        for (const MenuItemDef &item : items) {
            add(font, item.caption);
            self(font, item.children, self);
        }
    };
    const QFont standard = defaultFont();
    for (const FormDef *form : catalogue.forms) {
        addMenu(standard, form->menu, addMenu);
        for (const ControlDef &c : form->controls) {
            if (c.kind != Kind::Image)
                add(c.font ? toQFont(*c.font) : standard, c.caption);
        }
    }
    QCoreApplication::instance()->installEventFilter(this);
}

IdlePreparation::~IdlePreparation()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool IdlePreparation::eventFilter(QObject *watched, QEvent *event)
{
    if (timer_.isActive()) {
        if (isPress(event->type()))
            stop();
    } else if (!stopped_ && event->type() == QEvent::Paint) {
        // Passes of a zero timer come only once the drawing under way is
        // done and no other event waits.
        const auto *widget = qobject_cast<const QWidget *>(watched);
        const auto *form = widget ? dynamic_cast<const FormWindow *>(widget->window()) : nullptr;
        if (form != nullptr && form->def().name == startupForm_)
            timer_.start(0, this);
    }
    return QObject::eventFilter(watched, event);
}

void IdlePreparation::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != timer_.timerId())
        return;
    // A few characters a pass: one pass then takes well under a
    // millisecond once its face is loaded, so a press waits no longer.
    constexpr qsizetype kCharactersPerPass = 8;
    if (next_ < faces_.size()) {
        const Face &face = faces_[next_];
        prepare(face.font, QStringView(face.characters).mid(nextCharacter_, kCharactersPerPass));
        nextCharacter_ += kCharactersPerPass;
        if (nextCharacter_ >= face.characters.size()) {
            ++next_;
            nextCharacter_ = 0;
        }
    }
    if (next_ == faces_.size())
        stop();
}

void IdlePreparation::stop()
{
    stopped_ = true;
    timer_.stop();
    QCoreApplication::instance()->removeEventFilter(this);
}

void prepareWhenIdle(const Catalogue &catalogue)
{
    new IdlePreparation(catalogue, QCoreApplication::instance());
}

}  // namespace veltrano::qt
