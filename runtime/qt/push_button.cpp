#include "runtime/qt/push_button.h"

#include "runtime/qt/accessibility.h"
#include "runtime/qt/fonts.h"
#include "runtime/qt/units.h"

#include <QKeyEvent>

#include <vector>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace veltrano::qt {

PushButton::PushButton(const ControlDef &def, QWidget *parent) : QPushButton(parent), def_(def)
{
    setFont(def.font ? toQFont(*def.font) : defaultFont());
    setText(toQString(def.caption));
    if (def.caption.empty())
        setAccessibleName(blankButtonName());
    setAutoDefault(false);
    setDefault(false);
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(toPixels(def.rect));
    // A stored back colour tints the face.
    if (def.back) {
        QPalette pal = palette();
        pal.setColor(QPalette::Button, toQColor(*def.back));
        setPalette(pal);
    }
}

QStringList PushButton::captionLines() const
{
    const QStringList words = text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QFontMetrics metrics(font());
    QStyleOptionButton opt;
    initStyleOption(&opt);
    const int room = style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this).width();
    QStringList lines;
    for (const QString &word : words) {
        if (!lines.isEmpty() &&
            metrics.horizontalAdvance(lines.back() + QLatin1Char(' ') + word) <= room)
            lines.back() += QLatin1Char(' ') + word;
        else
            lines.push_back(word);
    }
    return lines;
}

void PushButton::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !event->isAutoRepeat()) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

namespace {

// Every widget's palette is a copy with a key of its own, and the style
// caches drawn button faces by that key: with each button's own palette the
// cache filled up with faces that could never be used again. Buttons of one
// colour therefore draw with one shared palette.
QPalette sharedPalette(const QPalette &own)
{
    static std::vector<QPalette> shared;
    for (const QPalette &p : shared) {
        if (p == own)
            return p;
    }
    shared.push_back(own);
    return shared.back();
}

}  // namespace

void PushButton::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    opt.palette = sharedPalette(opt.palette);
    opt.text.clear();
    p.drawControl(QStyle::CE_PushButton, opt);

    const QStringList lines = captionLines();
    if (lines.isEmpty())
        return;
    const QFontMetrics metrics(font());
    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this);
    const int blockHeight = int(lines.size()) * metrics.height();
    int y = contents.top() + (contents.height() - blockHeight) / 2;
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                             QPalette::ButtonText));
    for (const QString &line : lines) {
        p.drawText(QRect(rect().left(), y, rect().width(), metrics.height()),
                   Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += metrics.height();
    }
}

}  // namespace veltrano::qt
