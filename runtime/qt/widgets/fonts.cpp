#include "runtime/qt/widgets/fonts.h"

#include <QByteArray>
#include <QFontMetricsF>
#include <QRawFont>
#include <QString>
#include <QtEndian>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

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

struct Substitution {
    const char *named;      // by the forms
    const char *installed;  // the family that draws it
};

// Liberation Sans has the widths the forms' spaced titles are made for; with
// DejaVu Sans two of them wrap into the wrong lines.
constexpr std::array kSubstitutions{
    Substitution{"MS Sans Serif", "Liberation Sans"},
    Substitution{"Courier New", "Liberation Mono"},
    Substitution{"Lucida Sans", "DejaVu Sans"},
};

// Where Debian's packages of those families put them (fonts-liberation2,
// fonts-liberation, fonts-dejavu-core and -extra).
constexpr std::array<std::string_view, 3> kPackagedFolders{
    "/usr/share/fonts/truetype/liberation2",
    "/usr/share/fonts/truetype/liberation",
    "/usr/share/fonts/truetype/dejavu",
};

bool hasFamily(FcConfig *config, const char *family)
{
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family));
    FcObjectSet *objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet *found = FcFontList(config, pattern, objects);
    const bool any = found != nullptr && found->nfont > 0;
    if (found != nullptr)
        FcFontSetDestroy(found);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return any;
}

std::string glob(std::string_view path) { return "<glob>" + std::string(path) + "</glob>"; }

// A rule setting aside every face outside the families the forms are drawn
// in, at the normal width (the condensed faces some families hold are never
// drawn); with `folders`, every folder and file outside them as well, which
// fontconfig then does not even read the cache of.
std::string selection(std::span<const std::string_view> folders)
{
    std::string accept, reject = "<pattern/>";
    for (const std::string_view folder : folders) {
        // The folders above it, which fontconfig walks down from, alone.
        for (std::size_t slash = folder.find('/', 1); slash != std::string_view::npos;
             slash = folder.find('/', slash + 1))
            accept += glob(folder.substr(0, slash));
        accept += glob(std::string(folder) + "*");
    }
    if (!folders.empty())
        reject += glob("*");
    for (const Substitution &s : kSubstitutions) {
        accept += "<pattern><patelt name=\"family\"><string>" + std::string(s.installed) +
                  "</string></patelt><patelt name=\"width\"><int>100</int></patelt></pattern>";
    }
    return "<fontconfig><selectfont><acceptfont>" + accept + "</acceptfont><rejectfont>" + reject +
           "</rejectfont></selectfont></fontconfig>";
}

// The desktop's configuration, loaded as fontconfig itself loads it (the
// user's own file included, or the one FONTCONFIG_FILE names), so that its
// rendering rules and aliases hold, with `rules` after it; nothing unless it
// offers every family the forms are drawn in.
FcConfig *desktopConfigurationWith(const std::string &rules)
{
    FcConfig *config = FcConfigCreate();
    bool ok = config != nullptr && FcConfigParseAndLoad(config, nullptr, FcTrue) &&
              FcConfigParseAndLoadFromMemory(
                  config, reinterpret_cast<const FcChar8 *>(rules.c_str()), FcTrue) &&
              FcConfigBuildFonts(config);
    for (const Substitution &s : kSubstitutions)
        ok = ok && hasFamily(config, s.installed);
    if (!ok && config != nullptr) {
        FcConfigDestroy(config);
        return nullptr;
    }
    return config;
}

}  // namespace

void useOnlyTheFormsFaces()
{
    // Fontconfig reads the cache of every folder it is given and weighs every
    // face in it, so the folders Debian puts the families in come first; the
    // faces of those families wherever they are installed otherwise. Missing
    // one of them, the forms are drawn in whatever the desktop offers
    // instead, so all of its faces stay.
    FcConfig *config = desktopConfigurationWith(selection(kPackagedFolders));
    if (config == nullptr)
        config = desktopConfigurationWith(selection({}));
    if (config == nullptr)
        return;
    FcConfigSetCurrent(config);  // which holds a reference of its own
    FcConfigDestroy(config);
}

void installFontSubstitutions()
{
    for (const Substitution &s : kSubstitutions)
        QFont::insertSubstitution(QString::fromLatin1(s.named), QString::fromLatin1(s.installed));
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
