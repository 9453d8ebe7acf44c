// The static description of every window: forms, controls, menus and fonts.
// Everything here is constexpr data; nothing in a form changes at run time.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace veltrano {

// Lengths are twips, 1440 to the inch; at 96 dpi 15 twips make one pixel.
using Twips = int;
inline constexpr Twips kTwipsPerPixel = 15;

// Twips to logical pixels, to the nearest pixel, halves up. Qt's high-DPI
// scaling then turns logical pixels into device pixels at the screen's scale.
constexpr int toPixels(Twips t) { return (t + kTwipsPerPixel / 2) / kTwipsPerPixel; }

struct Rect {
    Twips left = 0;
    Twips top = 0;
    Twips width = 0;
    Twips height = 0;

    constexpr Twips right() const { return left + width; }
    constexpr Twips bottom() const { return top + height; }
    friend constexpr bool operator==(const Rect &, const Rect &) = default;
};

// 24-bit RGB, written 0xRRGGBB.
struct Color {
    std::uint32_t rgb = 0;

    constexpr int red() const { return int((rgb >> 16) & 0xFF); }
    constexpr int green() const { return int((rgb >> 8) & 0xFF); }
    constexpr int blue() const { return int(rgb & 0xFF); }
    friend constexpr bool operator==(const Color &, const Color &) = default;
};

inline constexpr Color kCyan{0x00FFFF};
inline constexpr Color kBlue{0x0000FF};
inline constexpr Color kRed{0xFF0000};
inline constexpr Color kYellow{0xFFFF00};
inline constexpr Color kMagenta{0xFF00FF};
inline constexpr Color kLime{0x00FF00};
inline constexpr Color kGreen{0x008000};
inline constexpr Color kOlive{0x808000};
inline constexpr Color kTeal{0x008080};
inline constexpr Color kMaroon{0x800000};
inline constexpr Color kLightYellow{0xFFFF80};
inline constexpr Color kLightGreen{0x80FF80};
inline constexpr Color kWhite{0xFFFFFF};

struct FontSpec {
    std::string_view face{};
    double points = 0;
    bool bold = false;
    bool italic = false;
    friend constexpr bool operator==(const FontSpec &, const FontSpec &) = default;
};

enum class Kind { CommandButton, Label, Image };
enum class Align { Left, Right, Centre };
enum class Icon { None, Application, About };

// Members of a control array share a name and carry an index; every other
// control has none.
inline constexpr int kNoIndex = -1;

// A control is identified by its name and its index together: indices repeat
// across arrays of one form.
struct ControlId {
    std::string_view name{};
    int index = kNoIndex;
    friend constexpr bool operator==(const ControlId &, const ControlId &) = default;
};

// A built-in picture: the resource it is decoded from, and what assistive
// technology says of it.
struct PictureDef {
    std::string_view resource{};
    std::string_view name{};
    std::string_view description{};
};

struct ControlDef {
    Kind kind = Kind::CommandButton;
    std::string_view name{};
    int index = kNoIndex;
    std::string_view caption{};
    Rect rect{};
    std::optional<Color> back{};
    std::optional<Color> fore{};
    std::optional<FontSpec> font{};  // none: the default font
    Align align = Align::Left;
    int tab = -1;                         // push buttons and labels only
    const PictureDef *picture = nullptr;  // pictures only
    bool stretch = false;
    // What assistive technology calls the control where its caption says
    // nothing; empty: the caption.
    std::string_view accessibleName{};

    constexpr ControlId id() const { return {name, index}; }
};

struct MenuItemDef {
    std::string_view name{};
    int index = kNoIndex;
    std::string_view caption{};
    std::span<const MenuItemDef> children{};  // empty: a command

    constexpr ControlId id() const { return {name, index}; }
};

struct FormDef {
    std::string_view name{};
    std::string_view caption{};  // may be empty: the title bar then shows nothing
    // The window's name for assistive technology; empty: the caption.
    std::string_view accessibleName{};
    Rect rect{};  // the client area, in screen coordinates
    Color back{};
    Icon icon = Icon::Application;
    std::span<const MenuItemDef> menu{};
    std::span<const ControlDef> controls{};

    // The control of that name and index; none if the form has no such control.
    constexpr const ControlDef *find(ControlId id) const
    {
        for (const ControlDef &c : controls) {
            if (c.id() == id)
                return &c;
        }
        return nullptr;
    }
};

}  // namespace veltrano
