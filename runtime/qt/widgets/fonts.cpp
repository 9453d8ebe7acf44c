#include "runtime/qt/widgets/fonts.h"

#include <QByteArray>
#include <QFontMetricsF>
#include <QRawFont>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace veltrano::qt {

namespace {
FontSpec defaultSpec;

// The header's fields after its 4-byte version, as signed 16-bit font units.
constexpr int kAscender = 4;
constexpr int kDescender = 6;
constexpr int kLineGap = 8;

int signedField(const QByteArray &table, int offset)
{
    return qFromBigEndian<qint16>(table.constData() + offset);
}

// Each metric on its own in 64ths of a pixel, the rasteriser's unit, so the
// lines fall on the rows they always have.
double to64ths(double pixels) { return std::round(pixels * 64) / 64; }
}  // namespace

void installFontSubstitutions()
{
    // Liberation Sans has the widths the forms' spaced titles are made for; with
    // DejaVu Sans two of them wrap into the wrong lines.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
    QFont::insertSubstitution(QStringLiteral("Lucida Sans"), QStringLiteral("DejaVu Sans"));
}

QFont toQFont(const FontSpec &fontDef)
{
    QFont font(QString::fromLatin1(fontDef.face.data(), qsizetype(fontDef.face.size())));
    font.setPointSizeF(fontDef.points);
    font.setWeight(fontDef.bold ? QFont::Bold : QFont::Normal);
    font.setItalic(fontDef.italic);
    // Labels wrap by the sum of single-character advances; kerning and
    // shaping would make the drawn line differ from the measured one.
    font.setKerning(false);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

void setDefaultFont(const FontSpec &fontDef) { defaultSpec = fontDef; }

QFont defaultFont() { return toQFont(defaultSpec); }

LineMetrics lineMetrics(const QFont &font)
{
    const QRawFont raw = QRawFont::fromFont(font);
    const QByteArray header = raw.isValid() ? raw.fontTable("hhea") : QByteArray();
    if (header.size() < kLineGap + 2 || raw.unitsPerEm() <= 0) {
        // A face without the table (a bitmap face): its own ascent and
        // descent, and no gap.
        const QFontMetricsF metrics(font);
        return {.ascent = metrics.ascent(), .pitch = metrics.ascent() + metrics.descent()};
    }
    const double scale = raw.pixelSize() / raw.unitsPerEm();
    const double ascent = to64ths(signedField(header, kAscender) * scale);
    const double descent = to64ths(-signedField(header, kDescender) * scale);
    // The gap is the face's own advice on spacing, so it counts; a negative
    // one would run the lines into each other.
    const double gap = to64ths(std::max(0, signedField(header, kLineGap)) * scale);
    return {.ascent = ascent, .pitch = ascent + descent + gap};
}

}  // namespace veltrano::qt
