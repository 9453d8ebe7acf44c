#include "runtime/qt/push_button.h"

#include "runtime/qt/fonts.h"
#include "runtime/qt/units.h"
#include "runtime/text_layout.h"

#include <QKeyEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <string_view>
#include <vector>

namespace veltrano::qt {

namespace {

// A caption breaks by the labels' rule (runs of spaces kept, a space that
// does not fit consumed), within the room the style leaves inside the
// frame. Each line is then centred on its visible text, as Qt centres a
// button's caption, so the spaces that end a wrapped line do not push it
// aside.
QStringList layoutCaption(std::string_view caption, const QFont &font, int room)
{
    const QFontMetrics metrics(font);
    QStringList lines;
    for (const TextLine &line : layoutText(caption, room, Align::Left, [&metrics](char c) {
             return metrics.horizontalAdvance(QLatin1Char(c));
         })) {
        const std::string_view text = line.text(caption);
        lines.push_back(toQString(text.substr(0, text.find_last_not_of(' ') + 1)));
    }
    return lines;
}

}  // namespace

PushButton::PushButton(const ControlDef &def, QWidget *parent) : QPushButton(nullptr), def_(def)
{
    // Parented only now that it is whole: Qt may ask for a widget's
    // accessible interface the moment it has a parent, and keeps the answer.
    setParent(parent);
    setFont(def.font ? toQFont(*def.font) : defaultFont());
    setText(toQString(def.caption));
    if (!def.accessibleName.empty())
        setAccessibleName(toQString(def.accessibleName));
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
    QStyleOptionButton opt;
    initStyleOption(&opt);
    lines_ =
        layoutCaption(def.caption, font(),
                      style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this).width());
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

// Two rings inside the frame, black outside white: whatever the face, one of
// them stands out from it, and a plain black and white ring does not look
// like the style's tinted mark of a default button.
void PushButton::drawFocusRing(QPainter &p) const
{
    const QRect outer = rect().adjusted(2, 2, -3, -3);
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(outer);
    p.setPen(Qt::white);
    p.drawRect(outer.adjusted(1, 1, -1, -1));
}

void PushButton::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    opt.palette = sharedPalette(opt.palette);
    opt.text.clear();
    // The style marks focus only after a key has moved it, and then faintly;
    // the button draws its own mark instead, whatever brought the focus.
    opt.state &= ~QStyle::State_HasFocus;
    p.drawControl(QStyle::CE_PushButton, opt);
    // The window's focus button keeps its mark while another window is
    // active or above: a blocked window looks just as it did, and the mark
    // shows where the keys will go when it is back on top.
    if (window()->focusWidget() == this)
        drawFocusRing(p);

    if (lines_.isEmpty())
        return;
    const QFontMetrics metrics(font());
    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this);
    const int blockHeight = int(lines_.size()) * metrics.height();
    int y = contents.top() + (contents.height() - blockHeight) / 2;
    p.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    for (const QString &line : lines_) {
        p.drawText(QRect(rect().left(), y, rect().width(), metrics.height()),
                   Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += metrics.height();
    }
}

}  // namespace veltrano::qt
