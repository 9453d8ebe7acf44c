// Breaks a label's or a push button's caption into lines. Painting and tests
// both call this, so what is measured is what is drawn.
#pragma once

#include "runtime/form_model.h"

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace veltrano {

struct TextLine {
    std::size_t start = 0;   // first character of the caption on this line
    std::size_t length = 0;  // characters on this line, the spaces that stay included
    double x = 0;            // left edge of the line inside the label, by alignment
    double width = 0;        // sum of the advances on this line

    std::string_view text(std::string_view caption) const { return caption.substr(start, length); }
    // A line of nothing but spaces shows empty.
    bool blank(std::string_view caption) const
    {
        return text(caption).find_first_not_of(' ') == std::string_view::npos;
    }
};

using AdvanceFn = std::function<double(char)>;

// `measure` asked once for each character, repeats answered from a table: a
// long caption repeats a few dozen characters hundreds of times, and each
// measure may go through a font engine. A character always measures the same.
inline AdvanceFn measuredOnce(AdvanceFn measure)
{
    return [measure = std::move(measure),
            table = std::array<std::optional<double>, 256>{}](char c) mutable {
        std::optional<double> &advance = table[static_cast<unsigned char>(c)];
        if (!advance)
            advance = measure(c);
        return *advance;
    };
}

std::vector<TextLine> layoutText(std::string_view caption, double labelWidth, Align align,
                                 const AdvanceFn &advance);

// The width of a run of characters drawn as one string, kerning and
// fractional advances included; never negative, and never less for a
// longer run.
using MeasureFn = std::function<double(std::string_view)>;

// A push button's caption in lines that fit `room`, each a view into the
// caption without the spaces that end it (the button centres each line on
// its visible text).
std::vector<std::string_view> breakButtonCaption(std::string_view caption, double room,
                                                 const MeasureFn &measure);

}  // namespace veltrano
