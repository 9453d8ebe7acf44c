#include "runtime/qt/fonts.h"

#include <QString>

namespace veltrano::qt {

namespace {
constexpr FontSpec kDefaultFont{.face = "MS Sans Serif", .points = 8.25};
}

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

QFont defaultFont() { return toQFont(kDefaultFont); }

}  // namespace veltrano::qt
