// The layout the six species lists share: a header label over a grid of
// species buttons, with the navigation buttons in the free lower part of the
// grid's last column. Each list is a compact record; the grid rule that turns
// a cell's row and column into its rectangle is written once, here.
#pragma once

#include "forms/form_fonts.h"
#include "runtime/form_model.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace veltrano {

inline constexpr std::string_view kSpeciesListHeader =
    "Click on the common name of the fish species you would like information on.";

inline constexpr int kGridColumns = 4;
inline constexpr int kGridRows = 6;
inline constexpr Twips kGridLeft = 240;
inline constexpr Twips kGridRowPitch = 600;
inline constexpr Twips kGridCellHeight = 375;

// A species button with no caption yet is still announced.
inline constexpr std::string_view kBlankSpeciesName = "No species here yet";

// One species button. Row and column count from 1, as the lists are read.
struct SpeciesCell {
    int row = 0;
    int column = 0;
    std::string_view name{};
    int index = kNoIndex;
    int tab = -1;
    std::string_view caption{};  // blank on all but one button
};

struct ListButton {
    std::string_view name{};
    int index = kNoIndex;
    Rect rect{};
    int tab = -1;
};

struct SpeciesListForm {
    std::string_view name{};
    std::string_view caption{};  // may be empty
    // What a screen reader calls a list whose title bar is empty.
    std::string_view accessibleName{};
    Rect rect{};  // the client area, in screen coordinates
    Icon icon = Icon::Application;
    Rect header{};         // the header label, Label1
    Twips firstTop = 960;  // Top of grid row 1
    Twips columnPitch = 1560;
    Twips cellWidth = 1335;
    std::span<const SpeciesCell> cells{};
    std::optional<ListButton> nz{};  // the A-M lists only
    ListButton previous{};
};

constexpr Rect gridCellRect(const SpeciesListForm &list, int row, int column)
{
    return {.left = kGridLeft + (column - 1) * list.columnPitch,
            .top = list.firstTop + (row - 1) * kGridRowPitch,
            .width = list.cellWidth,
            .height = kGridCellHeight};
}

constexpr std::size_t speciesListControlCount(const SpeciesListForm &list)
{
    return list.cells.size() + (list.nz ? 1 : 0) + 2;
}

// Stored order: "Previous Menu", "N-Z" where there is one, the header label,
// then the species buttons in the record's order. Nothing on a list overlaps,
// so the order has no visible effect.
template <std::size_t N>
constexpr std::array<ControlDef, N> buildSpeciesListControls(const SpeciesListForm &list)
{
    std::array<ControlDef, N> controls{};
    std::size_t n = 0;
    controls[n++] = {.name = list.previous.name,
                     .index = list.previous.index,
                     .caption = "Previous Menu",
                     .rect = list.previous.rect,
                     .tab = list.previous.tab};
    if (list.nz) {
        controls[n++] = {.name = list.nz->name,
                         .index = list.nz->index,
                         .caption = "N-Z",
                         .rect = list.nz->rect,
                         .tab = list.nz->tab};
    }
    // Cyan on a cyan form: only the text of the header shows.
    controls[n++] = {.kind = Kind::Label,
                     .name = "Label1",
                     .caption = kSpeciesListHeader,
                     .rect = list.header,
                     .back = kCyan,
                     .font = kSans975,
                     .align = Align::Centre,
                     .tab = 0};
    for (const SpeciesCell &cell : list.cells) {
        // Only ever evaluated at compile time: a cell off the grid fails the build.
        if (cell.row < 1 || cell.row > kGridRows || cell.column < 1 || cell.column > kGridColumns)
            throw "species cell outside the grid";
        controls[n++] = {.name = cell.name,
                         .index = cell.index,
                         .caption = cell.caption,
                         .rect = gridCellRect(list, cell.row, cell.column),
                         .tab = cell.tab,
                         .accessibleName = cell.caption.empty() ? kBlankSpeciesName : ""};
    }
    return controls;
}

// The controls of one list, kept in static storage so its FormDef can point
// at them.
// clang-format off
template <const SpeciesListForm &List>
inline constexpr auto kSpeciesListControls =
    buildSpeciesListControls<speciesListControlCount(List)>(List);
// clang-format on

// The FormDef of one list, built from its record. Every list is cyan.
template <const SpeciesListForm &List>
constexpr FormDef makeSpeciesListForm()
{
    return {.name = List.name,
            .caption = List.caption,
            .accessibleName = List.accessibleName,
            .rect = List.rect,
            .back = kCyan,
            .icon = List.icon,
            .controls = kSpeciesListControls<List>};
}

}  // namespace veltrano
