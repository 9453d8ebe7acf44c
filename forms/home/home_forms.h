// Form1, the start-up notice, the About box, and the rows of Form1 and
// the About box.
#pragma once

#include "forms/home/form1.h"
#include "forms/home/notices.h"
#include "runtime/event_binding.h"

#include <array>

namespace veltrano {

// Tables are laid out by hand, a row to a control or binding.
// clang-format off

inline constexpr std::array<const FormDef *, 3> kHomeForms = {&kForm1, &kFrmDisclaimer,
                                                              &kFrmAbout2};

// A row leaving out the event means Click, the default. The first row names no control because
// load() looks up Load rows with an empty control name. A click on "imgkrib" matches ("Form1",
// "imgkrib", Click), and showModal then looks up "frmkribensis" in the catalogue; a target not
// found there opens nothing. Names are compared exactly, case included, so "mnuExit" must keep its
// capital. Should two rows share form, control and event, the first wins; otherwise row order has
// no effect. frmdisclaimer has no row here: it is closed through its window, which reaches
// closeRequested.
inline constexpr auto kHomeBindings = std::to_array<EventBinding>({
    {.form = "Form1", .event = Event::Load, .action = Action::ShowModal, .target = "frmdisclaimer"},
    {.form = "Form1", .control = "cmdabout", .action = Action::ShowModal, .target = "frmabout2"},
    {.form = "Form1", .control = "cmdexit", .action = Action::EndProgram},
    {.form = "Form1", .control = "mnuExit", .action = Action::EndProgram},
    {.form = "Form1", .control = "mnuabout", .action = Action::ShowModal, .target = "frmabout2"},
    {.form = "Form1", .control = "cmdcichlids", .action = Action::ShowModal,
     .target = "frmcichlids"},
    {.form = "Form1", .control = "cmdcatfish", .action = Action::ShowModal, .target = "frmcatfish"},
    {.form = "Form1", .control = "imgaloscar", .action = Action::ShowModal, .target = "frmoscar"},
    {.form = "Form1", .control = "imgangel", .action = Action::ShowModal, .target = "frmangelfish"},
    {.form = "Form1", .control = "imgkrib", .action = Action::ShowModal, .target = "frmkribensis"},
    {.form = "Form1", .control = "mnusacicham", .action = Action::ShowModal,
     .target = "frmcichlidsmall"},
    {.form = "Form1", .control = "mnusacichnz", .action = Action::ShowModal,
     .target = "frmcichlidsmallnz"},
    {.form = "Form1", .control = "mnusacichmedam", .action = Action::ShowModal,
     .target = "frmmediumcichlid"},
    {.form = "Form1", .control = "mnusacichmednz", .action = Action::ShowModal,
     .target = "frmmediumcichlidnz"},
    {.form = "Form1", .control = "mnusacichlgam", .action = Action::ShowModal,
     .target = "frmcichlidlg"},
    {.form = "Form1", .control = "mnusacichnzf", .action = Action::ShowModal,
     .target = "frmcichlidlgnz"},
    {.form = "frmabout2", .control = "Command1", .action = Action::UnloadForm},
});
// clang-format on

}  // namespace veltrano
