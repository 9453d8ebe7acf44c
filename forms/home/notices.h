// The start-up notice and the About box.
#pragma once

#include "forms/form_fonts.h"
#include "runtime/form_model.h"

namespace veltrano {

// Tables are laid out by hand, a row to a control or binding.
// clang-format off

inline constexpr ControlDef kDisclaimerControls[] = {
    {.kind = Kind::Label,
     .name = "Label1",
     .caption = "This is the second demo release of Veltrano.  I felt that the first demo was a "
                "cheap showing of what this software will be like.  THE ONLY INFO AVAILABLE IN "
                "THIS DEMO IS THAT OF THE FISH PICTURED ON THE OPENING SCREEN.  You can use the "
                "menus to get to them though!!!",
     .rect = {600, 360, 5535, 3495},
     .back = kYellow,
     .fore = kBlue,
     .font = kSans135,
     .align = Align::Centre,
     .tab = 0},
};

// Form1's Load row opens this before Form1 itself is shown, so it has no opener window beneath it.
// The label ends at 600 + 5535 = 6135 across and 360 + 3495 = 3855 down, inside 6690 by 4125.
inline constexpr FormDef kFrmDisclaimer{
    .name = "frmdisclaimer",
    .caption = "Disclaimer",
    .rect = {1140, 1515, 6690, 4125},
    .back = kMaroon,
    .controls = kDisclaimerControls,
};

// Stored order and tab order differ: by tab the order is Label1, Label2, Command1, Label3. The
// species pages have a Command1 too, but bindings match on the form name as well, so the names do
// not clash. Label2 names no font and so gets the catalogue's default.
inline constexpr ControlDef kAboutControls[] = {
    {.name = "Command1", .caption = "OK", .rect = {4080, 2880, 1335, 495}, .tab = 2},
    {.kind = Kind::Label,
     .name = "Label3",
     .caption = "Ordering information comes with the full release. For enquiries, write to: "
                "Veltrano Fish Guides, 14 Millpond Lane, Brookhaven, NW 00000.",
     .rect = {480, 960, 5055, 1095},
     .back = kMagenta,
     .font = kSans12,
     .tab = 3},
    {.kind = Kind::Label, .name = "Label2", .caption = "Released 2026",
     .rect = {480, 480, 1215, 255}, .back = kRed, .tab = 1},
    {.kind = Kind::Label, .name = "Label1", .caption = "Veltrano DR-2",
     .rect = {480, 120, 4455, 255}, .back = kBlue, .font = kSans975, .tab = 0},
};

// Both cmdabout and mnuabout on Form1 open this form by its name, and its own Command1 row unloads
// it.
inline constexpr FormDef kFrmAbout2{
    .name = "frmabout2",
    .caption = "About...",
    .rect = {1530, 1785, 5985, 3510},
    .back = kYellow,
    .icon = Icon::About,
    .controls = kAboutControls,
};
// clang-format on

}  // namespace veltrano
