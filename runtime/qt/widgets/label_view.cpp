#include "runtime/qt/widgets/label_view.h"

#include "runtime/qt/widgets/accessibility.h"
#include "runtime/qt/widgets/fonts.h"
#include "runtime/qt/widgets/units.h"

#include <QFontMetricsF>
#include <QPainter>

namespace veltrano::qt {

LabelView::LabelView(const ControlDef &def, QWidget *parent) : QLabel(nullptr), def_(def)
{
    giveParent(*this, parent);
    setFont(def.font ? toQFont(*def.font) : defaultFont());
    setTextFormat(Qt::PlainText);
    setText(toQString(def.caption));
    // Speech gets the words, not the runs of spaces that place them.
    setAccessibleName(foldedForSpeech(def.caption));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(toPixels(def.rect));

    const LineMetrics spacing = lineMetrics(font());
    ascent_ = spacing.ascent;
    lineSpacing_ = spacing.pitch;
    const QFontMetricsF metrics(font());
    lines_ = layoutText(
        def.caption, toPixels(def.rect).width(), def.align,
        measuredOnce([&metrics](char c) { return metrics.horizontalAdvance(QLatin1Char(c)); }));
}

void LabelView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), toQColor(def_.back.value_or(kWhite)));
    p.setFont(font());
    p.setPen(toQColor(def_.fore.value_or(Color{0x000000})));
    double y = ascent_;
    for (const TextLine &line : lines_) {
        if (y - ascent_ >= height())
            break;
        if (!line.blank(def_.caption))
            p.drawText(QPointF(line.x, y), toQString(line.text(def_.caption)));
        y += lineSpacing_;
    }
}

}  // namespace veltrano::qt
