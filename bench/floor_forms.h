// Where `qt_floor --forms` puts its copies of the program's windows: each at
// its form's place moved this far right, on a screen twice as wide as the
// program's, so the two stacks never cover each other and each is clicked
// where it lies, with nothing of the other on top.
#pragma once

namespace veltrano::bench::floor_forms {

inline constexpr int kShift = 1024;  // the width of the program's half of the screen

}  // namespace veltrano::bench::floor_forms
