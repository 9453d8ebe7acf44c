#include "runtime/text_layout.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

namespace veltrano {

namespace {

std::size_t wordStart(std::string_view s, std::size_t lineStart, std::size_t i)
{
    while (i > lineStart && s[i - 1] != ' ')
        --i;
    return i;
}

double placeLine(double labelWidth, double lineWidth, Align align)
{
    switch (align) {
    case Align::Left:
        return 0;
    case Align::Right:
        return labelWidth - lineWidth;
    case Align::Centre:
        return (labelWidth - lineWidth) / 2;
    }
    return 0;
}

}  // namespace

// The wrap rule. Characters go left to right at their advance widths; a space
// is a character like any other, so runs are never collapsed and leading
// spaces take their width. When the next character does not fit:
//  - a space: the line ends there and that one space is consumed; the rest of
//    its run starts the next line and indents the word after it;
//  - a letter: the line ends before the word it belongs to, the spaces in
//    front of the word staying at the end of the line; a word that starts its
//    line and is wider than the whole label breaks after its last character
//    that fits (at least one character per line, so the layout always ends).
// A line of only spaces is kept, and shows as an empty line. Centred and
// right-aligned labels break exactly as left-aligned ones; alignment then
// places each line by its width, the spaces on it counted.
//
// Worked example, a monospaced face, a label ten cells wide, the caption "ab",
// 14 spaces, "cd": line 1 is "ab" and 8 spaces; the 9th space does not fit
// and is consumed; line 2 is the remaining 5 spaces and "cd".
std::vector<TextLine> layoutText(std::string_view s, double labelWidth, Align align,
                                 const AdvanceFn &advance)
{
    std::vector<TextLine> lines;
    std::size_t pos = 0;
    while (pos < s.size()) {
        const std::size_t lineStart = pos;
        double x = 0;
        std::size_t i = pos;
        std::size_t next = s.size();  // where the following line starts
        std::size_t end = s.size();   // one past the last character of this line
        while (i < s.size()) {
            const double w = advance(s[i]);
            if (x + w > labelWidth) {
                if (s[i] == ' ') {
                    end = i;
                    next = i + 1;
                } else if (const std::size_t ws = wordStart(s, lineStart, i); ws > lineStart) {
                    end = ws;
                    next = ws;
                } else {
                    end = (i == lineStart) ? i + 1 : i;
                    next = end;
                }
                break;
            }
            x += w;
            ++i;
        }
        TextLine line{.start = lineStart, .length = end - lineStart};
        for (std::size_t k = lineStart; k < end; ++k)
            line.width += advance(s[k]);
        line.x = placeLine(labelWidth, line.width, align);
        lines.push_back(line);
        pos = next;
    }
    return lines;
}

// A button's caption breaks only at spaces. Runs of spaces are kept as on
// labels: a space that does not fit ends the line and is consumed, the rest
// of its run begins the next line. A word that does not fit begins the next
// line; one wider than the whole room stays whole on a line of its own (the
// button clips what lies past its edges), and the space after it ends that
// line. Lines are measured as whole runs, as they are drawn, and a run fits
// when it is no wider than the room.
std::vector<std::string_view> breakButtonCaption(std::string_view s, double room,
                                                 const MeasureFn &measure)
{
    const std::size_t n = s.size();
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (pos < n) {
        std::size_t end = n;
        std::size_t next = n;
        // When the rest fits, every part of it does: one measure instead of
        // one per character, the common case.
        const bool restFits = measure(s.substr(pos)) <= room;
        for (std::size_t i = restFits ? n : pos; i < n; ++i) {
            if (measure(s.substr(pos, i + 1 - pos)) <= room)
                continue;
            if (s[i] == ' ') {
                end = i;
                next = i + 1;
            } else if (const std::size_t ws = wordStart(s, pos, i); ws > pos) {
                end = next = ws;
            } else {
                end = std::min(s.find(' ', i), n);
                next = end < n ? end + 1 : n;
            }
            break;
        }
        std::string_view line = s.substr(pos, end - pos);
        while (!line.empty() && line.back() == ' ')
            line.remove_suffix(1);
        lines.push_back(line);
        pos = next;
    }
    return lines;
}

}  // namespace veltrano
