// The main window: title, release label, three pictures, the group buttons,
// the bottom row and the program's only menu bar.
#pragma once

#include "forms/form_fonts.h"
#include "forms/home/pictures.h"
#include "runtime/form_model.h"

namespace veltrano {

// Tables are laid out by hand, a row to a control or binding.
// clang-format off

namespace form1_menu {

// The menu tables are written from the innermost level outwards, because an item's children must
// name an array already declared. Names are matched exactly, so a binding has to spell mnuExit
// with its capital E.
inline constexpr MenuItemDef kFile[] = {
    {.name = "mnuExit", .caption = "Exit"},
};

// The index on mnusacichnz is part of its id, but a binding names the item without it.
inline constexpr MenuItemDef kSaSmall[] = {
    {.name = "mnusacicham", .caption = "A-M"},
    {.name = "mnusacichnz", .index = 1, .caption = "N-Z"},
};
// Both items are commands because they have no children; hasCommand accepts only such items as the
// source of a Click.
inline constexpr MenuItemDef kSaMedium[] = {
    {.name = "mnusacichmedam", .caption = "A-M"},
    {.name = "mnusacichmednz", .caption = "N-Z"},
};
// The large N-Z item is mnusacichnzf, one letter away from mnusacichnz, the small one. Swapping
// them in a binding would pass the checks and open the wrong list.
inline constexpr MenuItemDef kSaLarge[] = {
    {.name = "mnusacichlgam", .caption = "A-M"},
    {.name = "mnusacichnzf", .index = 2, .caption = "N-Z"},
};
// These three only open submenus. A Click row for one of them, say mnusacichmed, is refused
// because it has children.
inline constexpr MenuItemDef kSouthAmerica[] = {
    {.name = "mnusacichsmall", .caption = "Small", .children = kSaSmall},
    {.name = "mnusacichmed", .caption = "Medium", .children = kSaMedium},
    {.name = "mnusacichlg", .caption = "Large", .children = kSaLarge},
};
// Entries read left to right, then down: the array order is A-D, E-I, J-N and so on.
inline constexpr MenuItemDef kAfrican[] = {
    {.name = "mnuafcicad", .caption = "A-D"},  {.name = "mnuafcichei", .caption = "E-I"},
    {.name = "mnuafcichjn", .caption = "J-N"}, {.name = "mnuafcior", .caption = "O-R"},
    {.name = "mnuafcicsv", .caption = "S-V"},  {.name = "mnuafcichwz", .caption = "W-Z"},
};
// The two branches differ in depth: South American splits again by size, African goes straight to
// its commands.
inline constexpr MenuItemDef kCichlids[] = {
    {.name = "mnusouthamerica", .caption = "South American", .children = kSouthAmerica},
    {.name = "mnuafricancich", .caption = "African", .children = kAfrican},
};
// Captions such as "A-M" recur across the menus, so only the name tells which group was picked.
inline constexpr MenuItemDef kCatMisc[] = {
    {.name = "mnucatam", .caption = "A-M"},
    {.name = "mnucatnz", .caption = "N-Z"},
};
// Commands and a submenu are mixed here: the first two items raise Click, the third opens
// kCatMisc.
inline constexpr MenuItemDef kCatfish[] = {
    {.name = "mnucorydoras", .caption = "Corydoras"},
    {.name = "mnusynodontis", .caption = "Synodontis"},
    {.name = "mnucatmisc", .caption = "Miscellaneous", .children = kCatMisc},
};
// menuIdsUnique searches the whole menu bar, so these names must differ from those in every other
// submenu too.
inline constexpr MenuItemDef kCharacoids[] = {
    {.name = "mnucharaf", .caption = "A-F"},
    {.name = "mnuchargl", .caption = "G-L"},
    {.name = "mnucharmr", .caption = "M-R"},
    {.name = "mnucharsz", .caption = "S-Z"},
};
inline constexpr MenuItemDef kBarbs[] = {
    {.name = "mnubarbag", .caption = "A-G"},
    {.name = "mnubarbhn", .caption = "H-N"},
    {.name = "mnubarbns", .caption = "N-S"},
    {.name = "mnubarbtz", .caption = "T-Z"},
};
// The last caption also occurs under Catfish, where it heads a submenu; here it is a command.
inline constexpr MenuItemDef kLivebearers[] = {
    {.name = "mnuguppies", .caption = "Guppy"},      {.name = "mnusword", .caption = "Swordtail"},
    {.name = "mnuplaty", .caption = "Platy"},        {.name = "mnumolly", .caption = "Molly"},
    {.name = "mnulivemisc", .caption = "Miscellaneous"},
};
inline constexpr MenuItemDef kOddballs[] = {
    {.name = "mnuoddam", .caption = "A-M"},
    {.name = "mnuoddnz", .caption = "N-Z"},
};
// The deepest path runs View, Cichlids, South American, Small, A-M. The recursive checks follow
// children to any depth.
inline constexpr MenuItemDef kView[] = {
    {.name = "mnucichlids", .caption = "Cichlids", .children = kCichlids},
    {.name = "mnucatfish", .caption = "Catfish", .children = kCatfish},
    {.name = "mnucharacoid", .caption = "Characoids", .children = kCharacoids},
    {.name = "mnuBarbs", .caption = "Barbs", .children = kBarbs},
    {.name = "mnulivebearers", .caption = "Livebearers", .children = kLivebearers},
    {.name = "mnuoddballs", .caption = "Oddballs", .children = kOddballs},
};
// Help and About repeat two buttons of the window under other names, since idsBreach refuses a
// control and a menu item with the same id. Each needs its own binding row.
inline constexpr MenuItemDef kWindow[] = {
    {.name = "mnuhelp", .caption = "Help"},
    {.name = "mnuabout", .caption = "About"},
};
// The root of the tree, and the table that kForm1 points to; a submenu not reachable from here is
// neither shown nor checked.
inline constexpr MenuItemDef kMenuBar[] = {
    {.name = "mnufile", .caption = "File", .children = kFile},
    {.name = "mnuview", .caption = "View", .children = kView},
    {.name = "mnuwindow", .caption = "Window", .children = kWindow},
};

}  // namespace form1_menu

// Focus follows the tab fields, not this order: Cichlids at 0 through Oddballs at 4, then HELP,
// ABOUT, EXIT and last Livebearers at 8. The labels take 9 to 13 and the pictures none. Unlike on
// the species lists, some rectangles overlap: imgangel ends at 120 + 2055 = 2175 and Label2 starts
// at 2160, so the stored order can show.
inline constexpr ControlDef kForm1Controls[] = {
    {.name = "cmdlivebear", .caption = "Livebearers", .rect = {4080, 3720, 1335, 495},
     .font = kSans975, .tab = 8},
    {.name = "cmdexit", .caption = "EXIT", .rect = {8160, 5880, 1335, 615}, .back = kWhite,
     .font = kSans135, .tab = 7},
    {.name = "cmdabout", .caption = "ABOUT", .rect = {4080, 5880, 1335, 615}, .font = kSans135,
     .tab = 6},
    {.name = "cmdhelp", .caption = "HELP", .rect = {120, 5880, 1215, 615}, .font = kSans135,
     .tab = 5},
    {.name = "cmdoddball", .caption = "Oddballs", .rect = {5760, 3720, 1335, 495},
     .font = kSans975, .tab = 4},
    {.name = "cmdbarbs", .caption = "Barbs", .rect = {2400, 3720, 1335, 495}, .font = kSans975,
     .tab = 3},
    {.name = "cmdcharacoids", .caption = "Characoids", .rect = {5760, 2880, 1335, 495},
     .font = kSans975, .tab = 2},
    {.name = "cmdcatfish", .caption = "Catfish", .rect = {4080, 2880, 1335, 495},
     .font = kSans975, .tab = 1},
    {.name = "cmdcichlids", .caption = "Cichlids", .rect = {2400, 2880, 1335, 495},
     .font = kSans975, .tab = 0},
    {.kind = Kind::Label, .name = "Label5", .caption = "Demo Release 2",
     .rect = {6600, 600, 2655, 1095}, .back = kCyan, .font = kSans18, .align = Align::Centre,
     .tab = 13},
    {.kind = Kind::Label, .name = "Label4", .caption = "Veltrano", .rect = {480, 240, 2895, 1335},
     .back = kCyan, .font = kLucida18Italic, .align = Align::Centre, .tab = 12},
    {.kind = Kind::Label, .name = "Label3", .caption = "Albino Oscar (Click Picture for Info)",
     .rect = {120, 4200, 2055, 495}, .back = kCyan, .align = Align::Centre, .tab = 11},
    {.kind = Kind::Label, .name = "Label2", .caption = "Angelfish (Click Picture for Info)",
     .rect = {3600, 2160, 2535, 495}, .back = kCyan, .align = Align::Centre, .tab = 10},
    {.kind = Kind::Label, .name = "Label1", .caption = "Kribensis (Click Picture for Info)",
     .rect = {7440, 4200, 2175, 495}, .back = kCyan, .align = Align::Centre, .tab = 9},
    {.kind = Kind::Image, .name = "imgaloscar", .rect = {120, 3000, 2085, 1095},
     .picture = &kAlbinoOscarPicture, .stretch = true},
    {.kind = Kind::Image, .name = "imgangel", .rect = {3600, 120, 2535, 2055},
     .picture = &kAngelfishPicture, .stretch = true},
    {.kind = Kind::Image, .name = "imgkrib", .rect = {7440, 3000, 2145, 1260},
     .picture = &kKribensisPicture},
};

// Sizes are in twips, 15 to a pixel at 96 dpi, so the window is 9570 / 15 = 638 by 6675 / 15 = 445
// pixels. Menu and controls refer to the tables above, which exist for the whole run.
inline constexpr FormDef kForm1{
    .name = "Form1",
    .caption = "Veltrano DR-2",
    .rect = {0, 585, 9570, 6675},
    .back = kCyan,
    .menu = form1_menu::kMenuBar,
    .controls = kForm1Controls,
};
// clang-format on

}  // namespace veltrano
