// The six alphabetical lists of South American cichlids, an A-M and an N-Z
// list for each size. Cells are written row by row, left to right, as the
// grid reads on screen. Only frmcichlidsmall and frmmediumcichlidnz number
// their cells down the grid column by column; the others keep the names,
// array indices and tab indices their windows were given, and the tab order
// runs through the grid in exactly that order.
#pragma once

#include "forms/browse/species_list_form.h"
#include "runtime/form_model.h"

namespace veltrano {

// ---- frmcichlidsmall -------------------------------------------------------

inline constexpr SpeciesCell kCichlidSmallCells[] = {
    {.row = 1, .column = 1, .name = "Command1", .tab = 1},
    {.row = 1, .column = 2, .name = "Command7", .tab = 7},
    {.row = 1, .column = 3, .name = "Command13", .tab = 13},
    {.row = 1, .column = 4, .name = "Command19", .tab = 19},
    {.row = 2, .column = 1, .name = "Command2", .tab = 2},
    {.row = 2, .column = 2, .name = "Command8", .tab = 8},
    {.row = 2, .column = 3, .name = "Command14", .tab = 14},
    {.row = 2, .column = 4, .name = "Command20", .tab = 20},
    {.row = 3, .column = 1, .name = "Command3", .tab = 3},
    {.row = 3, .column = 2, .name = "Command9", .tab = 9},
    {.row = 3, .column = 3, .name = "Command15", .tab = 15},
    {.row = 3, .column = 4, .name = "Command21", .tab = 21},
    {.row = 4, .column = 1, .name = "Command4", .tab = 4},
    {.row = 4, .column = 2, .name = "Command10", .tab = 10},
    {.row = 4, .column = 3, .name = "Command16", .tab = 16},
    {.row = 5, .column = 1, .name = "Command5", .tab = 5},
    {.row = 5, .column = 2, .name = "Command11", .tab = 11},
    {.row = 5, .column = 3, .name = "Command17", .tab = 17},
    {.row = 6, .column = 1, .name = "Command6", .tab = 6},
    {.row = 6, .column = 2, .name = "Command12", .tab = 12},
    {.row = 6, .column = 3, .name = "Command18", .tab = 18},
};

// No firstTop, pitch or width is given, so the shared defaults apply. Column 4 starts at 240 + 3 *
// 1560 = 4920, and its last filled row, row 3, runs from 960 + 2 * 600 = 2160 to 2535. The two
// navigation buttons stand below that, at 2760 and 3600, inset by 120 on both sides of the 1335
// wide column. The grid check looks only at row and column numbers, so a cell added at row 4 of
// column 4 would pass it and land at 2760, on top of "N-Z".
inline constexpr SpeciesListForm kCichlidSmallList{
    .name = "frmcichlidsmall",
    .caption = "Small Sized Cichlids (A-M)",
    .rect = {1230, 1500, 6690, 4425},
    .header = {1080, 0, 4335, 735},
    .cells = kCichlidSmallCells,
    .nz = ListButton{.name = "Command22", .rect = {5040, 2760, 1095, 615}, .tab = 22},
    .previous = {.name = "Command23", .rect = {5040, 3600, 1095, 615}, .tab = 23},
};

// The record goes in as a template argument because its cell count must size an array at compile
// time: 21 cells, "N-Z", "Previous Menu" and the header make 24 controls. Their tab indices must
// then be 0 to 23, each once: 0 for the header, 1 to 21 for the cells, 22 and 23 for the
// navigation buttons. A new cell therefore needs an index of its own with no gap left, or
// tabsBreach refuses the form.
inline constexpr FormDef kFrmCichlidSmall = makeSpeciesListForm<kCichlidSmallList>();

// ---- frmcichlidsmallnz -----------------------------------------------------

inline constexpr SpeciesCell kCichlidSmallNzCells[] = {
    {.row = 1, .column = 1, .name = "Command1", .index = 0, .tab = 1},
    {.row = 1, .column = 2, .name = "Command7", .tab = 7},
    {.row = 1, .column = 3, .name = "Command13", .index = 1, .tab = 9},
    {.row = 1, .column = 4, .name = "Command19", .index = 6, .tab = 14},
    {.row = 2, .column = 1, .name = "Command2", .tab = 2},
    {.row = 2, .column = 2, .name = "Command8", .index = 1, .tab = 8},
    {.row = 2, .column = 3, .name = "Command14", .index = 11, .tab = 19},
    {.row = 2, .column = 4, .name = "Command20", .index = 13, .tab = 21},
    {.row = 3, .column = 1, .name = "Command3", .tab = 3},
    {.row = 3, .column = 2, .name = "Command9", .index = 5, .tab = 13},
    {.row = 3, .column = 3, .name = "Command15", .index = 10, .tab = 18},
    {.row = 3, .column = 4, .name = "Command21", .index = 12, .tab = 20},
    {.row = 4, .column = 1, .name = "Command4", .tab = 4},
    {.row = 4, .column = 2, .name = "Command10", .index = 4, .tab = 12},
    {.row = 4, .column = 3, .name = "Command16", .index = 9, .tab = 17},
    {.row = 5, .column = 1, .name = "Command5", .tab = 5},
    {.row = 5, .column = 2, .name = "Command11", .index = 3, .tab = 11},
    {.row = 5, .column = 3, .name = "Command17", .index = 8, .tab = 16},
    {.row = 6, .column = 1, .name = "Command6", .tab = 6},
    {.row = 6, .column = 2, .name = "Command12", .index = 2, .tab = 10},
    {.row = 6, .column = 3, .name = "Command18", .index = 7, .tab = 15},
};

// The one list with wider cells: pitch 1680 keeps the 225 gap between them.
inline constexpr SpeciesListForm kCichlidSmallNzList{
    .name = "frmcichlidsmallnz",
    .caption = "Small Sized Cichlids (N-Z)",
    .rect = {1200, 2100, 6960, 4440},
    .header = {960, 0, 4335, 735},
    .columnPitch = 1680,
    .cellWidth = 1455,
    .cells = kCichlidSmallNzCells,
    .previous = {.name = "Command22", .index = 0, .rect = {5400, 2880, 1215, 615}, .tab = 22},
};

// Without an nz button the count is 21 + 0 + 2 = 23, so the tab indices end at 22, on "Previous
// Menu". Command22 is that button here, while on frmcichlidsmall the same name is "N-Z"; a binding
// copied from one list to the other would still name a real button and pass the checks. Command8
// and Command13 both have index 1, which is allowed because an id is the name and index together.
// Column 4 starts at 240 + 3 * 1680 = 5280 and ends at 6735, inside the 6960 width.
inline constexpr FormDef kFrmCichlidSmallNz = makeSpeciesListForm<kCichlidSmallNzList>();

// ---- frmmediumcichlid ------------------------------------------------------

inline constexpr SpeciesCell kMediumCichlidCells[] = {
    {.row = 1, .column = 1, .name = "Command2", .tab = 4},
    {.row = 1, .column = 2, .name = "Command7", .tab = 9},
    {.row = 1, .column = 3, .name = "Command13", .tab = 15},
    {.row = 1, .column = 4, .name = "Command19", .tab = 21},
    {.row = 2, .column = 1, .name = "cmdeartheat", .tab = 1, .caption = "Eartheater"},
    {.row = 2, .column = 2, .name = "Command8", .tab = 10},
    {.row = 2, .column = 3, .name = "Command14", .tab = 16},
    {.row = 2, .column = 4, .name = "Command20", .tab = 22},
    {.row = 3, .column = 1, .name = "Command3", .tab = 5},
    {.row = 3, .column = 2, .name = "Command9", .tab = 11},
    {.row = 3, .column = 3, .name = "Command15", .tab = 17},
    {.row = 3, .column = 4, .name = "Command21", .tab = 23},
    {.row = 4, .column = 1, .name = "Command4", .tab = 6},
    {.row = 4, .column = 2, .name = "Command10", .tab = 12},
    {.row = 4, .column = 3, .name = "Command16", .tab = 18},
    {.row = 5, .column = 1, .name = "Command5", .tab = 7},
    {.row = 5, .column = 2, .name = "Command11", .tab = 13},
    {.row = 5, .column = 3, .name = "Command17", .tab = 19},
    {.row = 6, .column = 1, .name = "Command6", .tab = 8},
    {.row = 6, .column = 2, .name = "Command12", .tab = 14},
    {.row = 6, .column = 3, .name = "Command18", .tab = 20},
};

// Its grid sits 120 higher than on the other lists, under a shorter header.
inline constexpr SpeciesListForm kMediumCichlidList{
    .name = "frmmediumcichlid",
    .caption = "Medium Sized Cichlids (A-M)",
    .rect = {1425, 2055, 6690, 4380},
    .header = {1080, 120, 4215, 495},
    .firstTop = 840,
    .cells = kMediumCichlidCells,
    .nz = ListButton{.name = "cmdmedcichnz", .rect = {5040, 2640, 1095, 615}, .tab = 3},
    .previous = {.name = "Command1", .rect = {5040, 3480, 1095, 615}, .tab = 2},
};

// Tab order starts away from the grid's first cell: after the header at 0 come "Eartheater" at 1,
// "Previous Menu" at 2 and "N-Z" at 3, and only then the other cells, from Command2 at 4 to
// Command21 at 23. Command1 is "Previous Menu" here, not a species cell. The lower firstTop moves
// the whole grid but not the navigation buttons, whose rectangles are written out: row 6 starts at
// 840 + 5 * 600 = 3840, while "N-Z" stays at 2640 until its own record entry is changed.
inline constexpr FormDef kFrmMediumCichlid = makeSpeciesListForm<kMediumCichlidList>();

// ---- frmmediumcichlidnz ----------------------------------------------------

// With no "N-Z" button to make room for, column 4 holds a fourth cell.
inline constexpr SpeciesCell kMediumCichlidNzCells[] = {
    {.row = 1, .column = 1, .name = "Command1", .tab = 1},
    {.row = 1, .column = 2, .name = "Command7", .tab = 7},
    {.row = 1, .column = 3, .name = "Command13", .tab = 13},
    {.row = 1, .column = 4, .name = "Command19", .tab = 19},
    {.row = 2, .column = 1, .name = "Command2", .tab = 2},
    {.row = 2, .column = 2, .name = "Command8", .tab = 8},
    {.row = 2, .column = 3, .name = "Command14", .tab = 14},
    {.row = 2, .column = 4, .name = "Command20", .tab = 20},
    {.row = 3, .column = 1, .name = "Command3", .tab = 3},
    {.row = 3, .column = 2, .name = "Command9", .tab = 9},
    {.row = 3, .column = 3, .name = "Command15", .tab = 15},
    {.row = 3, .column = 4, .name = "Command21", .tab = 21},
    {.row = 4, .column = 1, .name = "Command4", .tab = 4},
    {.row = 4, .column = 2, .name = "Command10", .tab = 10},
    {.row = 4, .column = 3, .name = "Command16", .tab = 16},
    {.row = 4, .column = 4, .name = "Command22", .tab = 22},
    {.row = 5, .column = 1, .name = "Command5", .tab = 5},
    {.row = 5, .column = 2, .name = "Command11", .tab = 11},
    {.row = 5, .column = 3, .name = "Command17", .tab = 17},
    {.row = 6, .column = 1, .name = "Command6", .tab = 6},
    {.row = 6, .column = 2, .name = "Command12", .tab = 12},
    {.row = 6, .column = 3, .name = "Command18", .tab = 18},
};

// It stores no icon; the window system shows its own default in its place.
inline constexpr SpeciesListForm kMediumCichlidNzList{
    .name = "frmmediumcichlidnz",
    .caption = "Medium Sized Cichlids (N-Z)",
    .rect = {1500, 1830, 6690, 4635},
    .icon = Icon::None,
    .header = {960, 120, 4335, 615},
    .cells = kMediumCichlidNzCells,
    .previous = {.name = "Command23", .rect = {4920, 3480, 1215, 615}, .tab = 23},
};

// The extra cell makes up for the absent "N-Z", so the count is 22 + 0 + 2 = 24 and the tab
// indices again run to 23. Command22 is a species cell on this list, which is why "Previous Menu"
// is Command23. That cell starts at 960 + 3 * 600 = 2760 and ends at 3135, so "Previous Menu" has
// to start lower than on the other N-Z lists, at 3480. Its bottom edge at 4095 still fits the 4635
// high window.
inline constexpr FormDef kFrmMediumCichlidNz = makeSpeciesListForm<kMediumCichlidNzList>();

// ---- frmcichlidlg ----------------------------------------------------------

inline constexpr SpeciesCell kCichlidLgCells[] = {
    {.row = 1, .column = 1, .name = "Command1", .index = 10, .tab = 11},
    {.row = 1, .column = 2, .name = "Command7", .index = 4, .tab = 5},
    {.row = 1, .column = 3, .name = "Command13", .index = 16, .tab = 17},
    {.row = 1, .column = 4, .name = "Command19", .index = 2, .tab = 21},
    {.row = 2, .column = 1, .name = "Command2", .index = 9, .tab = 10},
    {.row = 2, .column = 2, .name = "Command8", .index = 3, .tab = 4},
    {.row = 2, .column = 3, .name = "Command14", .index = 15, .tab = 16},
    {.row = 2, .column = 4, .name = "Command20", .index = 1, .tab = 20},
    {.row = 3, .column = 1, .name = "Command3", .index = 8, .tab = 9},
    {.row = 3, .column = 2, .name = "Command9", .index = 2, .tab = 3},
    {.row = 3, .column = 3, .name = "Command15", .index = 14, .tab = 15},
    {.row = 3, .column = 4, .name = "Command21", .index = 0, .tab = 19},
    {.row = 4, .column = 1, .name = "Command4", .index = 7, .tab = 8},
    {.row = 4, .column = 2, .name = "Command10", .index = 1, .tab = 2},
    {.row = 4, .column = 3, .name = "Command16", .index = 13, .tab = 14},
    {.row = 5, .column = 1, .name = "Command5", .index = 6, .tab = 7},
    {.row = 5, .column = 2, .name = "Command11", .index = 0, .tab = 1},
    {.row = 5, .column = 3, .name = "Command17", .index = 12, .tab = 13},
    {.row = 6, .column = 1, .name = "Command6", .index = 5, .tab = 6},
    {.row = 6, .column = 2, .name = "Command12", .index = 17, .tab = 18},
    {.row = 6, .column = 3, .name = "Command18", .index = 11, .tab = 12},
};

// In columns 1 to 3 the tab index is the array index plus 1, and in column 4 it is the array index
// plus 19. Focus therefore climbs the columns: from Command11 in row 5 up column 2, then column 1
// from the bottom, then column 3, then back to Command12 in row 6 of column 2, and last up column
// 4 to Command19 at 21. Indices 0, 1 and 2 each occur twice, as in Command11(0) and Command21(0),
// and the names keep those ids apart.
inline constexpr SpeciesListForm kCichlidLgList{
    .name = "frmcichlidlg",
    .caption = "Large Sized Cichlids (A-M)",
    .rect = {1500, 1785, 6690, 4425},
    .header = {1080, 0, 4335, 735},
    .cells = kCichlidLgCells,
    .nz = ListButton{.name = "Command22", .rect = {5040, 2760, 1095, 615}, .tab = 22},
    .previous = {.name = "Command23", .rect = {5040, 3600, 1095, 615}, .tab = 23},
};

// The order of the cells in the record decides only their place in the control array; the
// rectangle comes from row and column, and focus from the tab field. Rows of the table can be
// reordered freely, but a changed name matters: bindings find a button by form and name, and a
// Click row left with the old name makes bindingsBreach refuse the catalogue.
inline constexpr FormDef kFrmCichlidLg = makeSpeciesListForm<kCichlidLgList>();

// ---- frmcichlidlgnz --------------------------------------------------------

// Command1(15) and Command1(16) are the two members of one array.
inline constexpr SpeciesCell kCichlidLgNzCells[] = {
    {.row = 1, .column = 1, .name = "Command1", .index = 15, .tab = 16},
    {.row = 1, .column = 2, .name = "Command7", .index = 8, .tab = 10},
    {.row = 1, .column = 3, .name = "Command13", .index = 2, .tab = 4},
    {.row = 1, .column = 4, .name = "Command19", .index = 17, .tab = 18},
    {.row = 2, .column = 1, .name = "Command2", .index = 14, .tab = 15},
    {.row = 2, .column = 2, .name = "Command8", .index = 7, .tab = 9},
    {.row = 2, .column = 3, .name = "Command14", .index = 1, .tab = 3},
    {.row = 2, .column = 4, .name = "Command1", .index = 16, .tab = 17},
    {.row = 3, .column = 1, .name = "Command3", .index = 13, .tab = 14},
    {.row = 3, .column = 2, .name = "Command9", .index = 6, .tab = 8},
    {.row = 3, .column = 3, .name = "Command15", .index = 0, .tab = 2},
    {.row = 3, .column = 4, .name = "Command21", .index = 20, .tab = 21},
    {.row = 4, .column = 1, .name = "Command4", .index = 12, .tab = 13},
    {.row = 4, .column = 2, .name = "Command10", .index = 5, .tab = 7},
    {.row = 4, .column = 3, .name = "Command16", .index = 10, .tab = 1},
    {.row = 5, .column = 1, .name = "Command5", .index = 11, .tab = 12},
    {.row = 5, .column = 2, .name = "Command11", .index = 4, .tab = 6},
    {.row = 5, .column = 3, .name = "Command17", .index = 19, .tab = 20},
    {.row = 6, .column = 1, .name = "Command6", .index = 9, .tab = 11},
    {.row = 6, .column = 2, .name = "Command12", .index = 3, .tab = 5},
    {.row = 6, .column = 3, .name = "Command18", .index = 18, .tab = 19},
};

// No caption: the title bar stays empty, and a screen reader names it as
// its neighbours are named. "Previous Menu" takes the place of
// the cell in row 4 of column 4, at the full column width.
inline constexpr SpeciesListForm kCichlidLgNzList{
    .name = "frmcichlidlgnz",
    .accessibleName = "Large Sized Cichlids (N-Z)",
    .rect = {1515, 1815, 6690, 4425},
    .header = {1080, 0, 4335, 735},
    .cells = kCichlidLgNzCells,
    .previous = {.name = "Command20", .rect = {4920, 2760, 1335, 615}, .tab = 22},
};

// This list has 21 cells and no "N-Z", so 23 controls with tab indices 0 to 22. Focus starts at
// Command16 in row 4 of column 3, climbs that column, and reaches its two lower cells only at 19
// and 20. Command20 is "Previous Menu" here, though on the other lists it is the species cell in
// row 2 of column 4. Both Command1 buttons share one Click row at most, because bindingsBreach
// compares form, control and event without the index and refuses a second row.
inline constexpr FormDef kFrmCichlidLgNz = makeSpeciesListForm<kCichlidLgNzList>();

}  // namespace veltrano
