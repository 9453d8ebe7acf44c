// The three selector windows that narrow a fish group on the way to a list:
// region of a cichlid, size of a South American cichlid, catfish group.
// Controls are in stored order; none overlaps another, so the order shows
// only in these tables.
#pragma once

#include "forms/form_fonts.h"
#include "runtime/form_model.h"

namespace veltrano {

// Tables are laid out by hand, a row to a control or binding.
// clang-format off

inline constexpr ControlDef kFrmCichlidsControls[] = {
    {.name = "Command1", .caption = "Previous Menu", .rect = {1080, 1200, 1455, 495}, .tab = 2},
    {.name = "cmdcichaf", .caption = "African", .rect = {2160, 480, 1575, 495}, .font = kSans975,
     .tab = 1},
    {.name = "cmdsacichlid", .caption = "South American", .rect = {120, 480, 1575, 495},
     .font = kSans975, .tab = 0},
};

inline constexpr FormDef kFrmCichlids{
    .name = "frmcichlids",
    .caption = "Cichlids",
    .rect = {2115, 1875, 3900, 1830},
    .back = kRed,
    .controls = kFrmCichlidsControls,
};

// "Small" keeps the default font while "Medium" and "Large" carry their own,
// and "Large" is the wider button: the sizes differ on purpose.
inline constexpr ControlDef kFrmCichSizesAControls[] = {
    {.name = "Command4", .caption = "Previous Menu", .rect = {1440, 1200, 1575, 495}, .tab = 3},
    {.name = "Command3", .caption = "Large", .rect = {3000, 600, 1215, 495}, .font = kSans12,
     .tab = 2},
    {.name = "Command2", .caption = "Medium", .rect = {1680, 600, 1095, 495}, .font = kSans975,
     .tab = 1},
    {.name = "Command1", .caption = "Small", .rect = {360, 600, 1095, 495}, .tab = 0},
};

inline constexpr FormDef kFrmCichSizesA{
    .name = "frmcichsizesa",
    .caption = "Size of Cichlid",
    .rect = {2595, 2490, 4545, 1770},
    .back = kMagenta,
    .controls = kFrmCichSizesAControls,
};

inline constexpr ControlDef kFrmCatfishControls[] = {
    {.name = "Command4", .caption = "Previous Menu", .rect = {1680, 1320, 1335, 615}, .tab = 3},
    {.name = "Command3", .caption = "Miscellaneous", .rect = {3240, 480, 1335, 615}, .tab = 2},
    {.name = "Command2", .caption = "Synodontis", .rect = {1680, 480, 1335, 615}, .tab = 1},
    {.name = "Command1", .caption = "Corydoras", .rect = {120, 480, 1335, 615}, .tab = 0},
};

inline constexpr FormDef kFrmCatfish{
    .name = "frmcatfish",
    .caption = "Catfish",
    .rect = {2565, 2100, 4665, 2070},
    .back = kBlue,
    .controls = kFrmCatfishControls,
};
// clang-format on

}  // namespace veltrano
