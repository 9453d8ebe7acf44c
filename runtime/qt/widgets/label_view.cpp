#include "runtime/qt/widgets/label_view.h"

#include "runtime/qt/widgets/accessibility.h"
#include "runtime/qt/widgets/fonts.h"
#include "runtime/qt/widgets/units.h"

#include <QFontMetricsF>
#include <QPainter>

#include <array>
#include <optional>

namespace veltrano::qt {

LabelView::LabelView(const ControlDef &def, QWidget *parent) : QLabel(nullptr), def_(def)
{
    // Parented only now that it is whole: Qt may ask for a widget's
    // accessible interface the moment it has a parent, and keeps the answer.
    setParent(parent);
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
    // Each character measured once: a long caption repeats a few dozen
    // characters hundreds of times, and every measure goes through the font
    // engine. The same character always measures the same.
    const QFontMetricsF metrics(font());
    std::array<std::optional<qreal>, 256> advances{};
    lines_ = layoutText(def.caption, toPixels(def.rect).width(), def.align, [&](char c) {
        std::optional<qreal> &advance = advances[static_cast<unsigned char>(c)];
        if (!advance)
            advance = metrics.horizontalAdvance(QLatin1Char(c));
        return *advance;
    });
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
