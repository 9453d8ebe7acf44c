// Every browsing window and every reaction that belongs to one. The rows that
// open these windows from the main window live with the main window.
#pragma once

#include "forms/browse/selectors.h"
#include "forms/browse/species_lists.h"
#include "runtime/event_binding.h"
#include "runtime/form_model.h"

#include <array>

namespace veltrano {

// Tables are laid out by hand, a row to a control or binding.
// clang-format off

inline constexpr std::array<const FormDef *, 9> kBrowseForms{
    &kFrmCichlids,      &kFrmCichSizesA,     &kFrmCatfish,
    &kFrmCichlidSmall,  &kFrmCichlidSmallNz, &kFrmMediumCichlid,
    &kFrmMediumCichlidNz, &kFrmCichlidLg,    &kFrmCichlidLgNz,
};

// "African", the three catfish groups and every blank species button,
// Command9(5) on frmcichlidsmallnz included, have no row in this release:
// they are there to be seen and do nothing.
inline constexpr auto kBrowseBindings = std::to_array<EventBinding>({
    {.form = "frmcichlids", .control = "cmdsacichlid", .action = Action::ShowModal,
     .target = "frmcichsizesa"},
    {.form = "frmcichlids", .control = "Command1", .action = Action::UnloadForm},
    {.form = "frmcichsizesa", .control = "Command1", .action = Action::ShowModal,
     .target = "frmcichlidsmall"},
    {.form = "frmcichsizesa", .control = "Command2", .action = Action::ShowModal,
     .target = "frmmediumcichlid"},
    {.form = "frmcichsizesa", .control = "Command3", .action = Action::ShowModal,
     .target = "frmcichlidlg"},
    {.form = "frmcichsizesa", .control = "Command4", .action = Action::UnloadForm},
    {.form = "frmcatfish", .control = "Command4", .action = Action::UnloadForm},

    {.form = "frmcichlidsmall", .control = "Command22", .action = Action::ShowModal,
     .target = "frmcichlidsmallnz"},
    {.form = "frmcichlidsmall", .control = "Command23", .action = Action::UnloadForm},
    // "Previous Menu" here is Command22(0), the only member of its array.
    {.form = "frmcichlidsmallnz", .control = "Command22", .action = Action::UnloadForm},
    {.form = "frmmediumcichlid", .control = "cmdmedcichnz", .action = Action::ShowModal,
     .target = "frmmediumcichlidnz"},
    {.form = "frmmediumcichlid", .control = "Command1", .action = Action::UnloadForm},
    {.form = "frmmediumcichlid", .control = "cmdeartheat", .action = Action::ShowModal,
     .target = "frmeartheater"},
    {.form = "frmmediumcichlidnz", .control = "Command23", .action = Action::UnloadForm},
    {.form = "frmcichlidlg", .control = "Command22", .action = Action::ShowModal,
     .target = "frmcichlidlgnz"},
    {.form = "frmcichlidlg", .control = "Command23", .action = Action::UnloadForm},
    {.form = "frmcichlidlgnz", .control = "Command20", .action = Action::UnloadForm},
});
// clang-format on

}  // namespace veltrano
