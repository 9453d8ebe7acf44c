// How the form model's values read in test names and failure messages,
// instead of as bytes or addresses. GoogleTest finds these by argument-
// dependent lookup wherever this header is included.
#pragma once

#include "runtime/form_model.h"

#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>

namespace veltrano {

// A control as the tables write it: `Command20(13)` for an array member.
inline std::string describe(ControlId id)
{
    std::string s(id.name);
    if (id.index != kNoIndex)
        s += '(' + std::to_string(id.index) + ')';
    return s;
}

inline void PrintTo(ControlId id, std::ostream *os) { *os << describe(id); }

inline void PrintTo(const Rect &r, std::ostream *os)
{
    *os << '{' << r.left << ", " << r.top << ", " << r.width << ", " << r.height << "} twips";
}

inline void PrintTo(Color c, std::ostream *os)
{
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%06X", unsigned(c.rgb & 0xFFFFFF));
    *os << hex;
}

inline void PrintTo(const FontSpec &f, std::ostream *os)
{
    *os << '"' << f.face << "\" " << f.points << " pt" << (f.bold ? " bold" : "")
        << (f.italic ? " italic" : "");
}

inline void PrintTo(const PictureDef *p, std::ostream *os)
{
    *os << (p ? p->name : std::string_view("no picture"));
}

inline void PrintTo(const FormDef *f, std::ostream *os)
{
    *os << (f ? f->name : std::string_view("no form"));
}

}  // namespace veltrano
