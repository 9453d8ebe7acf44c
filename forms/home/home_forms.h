// Form1, the start-up notice, the About box, and the rows of Form1 and
// the About box.
#pragma once

#include "forms/home/form1.h"
#include "forms/home/notices.h"
#include "runtime/event_binding.h"

#include <array>

namespace veltrano {

inline constexpr std::array<const FormDef *, 3> kHomeForms = {&kForm1, &kFrmDisclaimer,
                                                              &kFrmAbout2};

inline constexpr auto kHomeBindings = std::to_array<EventBinding>({
    {.form = "Form1", .event = Event::Load, .target = "frmdisclaimer"},
    {.form = "Form1", .control = "cmdabout", .target = "frmabout2"},
    {.form = "Form1", .control = "cmdexit", .action = Action::EndProgram},
    {.form = "Form1", .control = "mnuExit", .action = Action::EndProgram},
    {.form = "Form1", .control = "mnuabout", .target = "frmabout2"},
    {.form = "Form1", .control = "cmdcichlids", .target = "frmcichlids"},
    {.form = "Form1", .control = "cmdcatfish", .target = "frmcatfish"},
    {.form = "Form1", .control = "imgaloscar", .target = "frmoscar"},
    {.form = "Form1", .control = "imgangel", .target = "frmangelfish"},
    {.form = "Form1", .control = "imgkrib", .target = "frmkribensis"},
    {.form = "Form1", .control = "mnusacicham", .target = "frmcichlidsmall"},
    {.form = "Form1", .control = "mnusacichnz", .target = "frmcichlidsmallnz"},
    {.form = "Form1", .control = "mnusacichmedam", .target = "frmmediumcichlid"},
    {.form = "Form1", .control = "mnusacichmednz", .target = "frmmediumcichlidnz"},
    {.form = "Form1", .control = "mnusacichlgam", .target = "frmcichlidlg"},
    {.form = "Form1", .control = "mnusacichnzf", .target = "frmcichlidlgnz"},
    {.form = "frmabout2", .control = "Command1", .action = Action::UnloadForm},
});

}  // namespace veltrano
