// Breaks a label's caption into lines. Painting and tests both call this, so
// what is measured is what is drawn.
#pragma once

#include "runtime/form_model.h"

#include <cstddef>
#include <functional>
#include <string_view>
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

std::vector<TextLine> layoutText(std::string_view caption, double labelWidth, Align align,
                                 const AdvanceFn &advance);

}  // namespace veltrano
