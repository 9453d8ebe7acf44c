// Where `qt_floor --forms` puts its opener, so the click benchmark can click
// it: a copy of the start-up form's menu bar above a grid of push buttons,
// one a form of the catalogue, in the catalogue's order.
#pragma once

namespace veltrano::bench::floor_forms {

inline constexpr char kTitle[] = "Floor forms";
inline constexpr int kLeft = 660;  // right of the program's windows, above the click floor's
inline constexpr int kTop = 20;
inline constexpr int kColumns = 4;
inline constexpr int kCellWidth = 90;
inline constexpr int kCellHeight = 28;

constexpr int clientWidth() { return kColumns * kCellWidth; }
constexpr int clientHeight(int forms) { return (forms + kColumns - 1) / kColumns * kCellHeight; }

// The button of the form at `index`, in the client area below the menu bar.
constexpr int cellLeft(int index) { return index % kColumns * kCellWidth; }
constexpr int cellTop(int index) { return index / kColumns * kCellHeight; }

}  // namespace veltrano::bench::floor_forms
