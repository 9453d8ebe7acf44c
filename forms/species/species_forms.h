// The species pages as the catalogue sees them: four forms and the one
// reaction each has, closing itself. The rows that open the pages belong to
// the forms that open them.
#pragma once

#include "forms/species/pages.h"
#include "runtime/event_binding.h"

#include <array>

namespace veltrano {

inline constexpr std::array<const FormDef *, 4> kSpeciesForms{&kFrmAngelfish, &kFrmEartheater,
                                                              &kFrmKribensis, &kFrmOscar};

// The records the forms were built from, in the same order, for whoever needs
// a label's role rather than its looks.
inline constexpr std::array<const SpeciesPage *, 4> kSpeciesPages{&kAngelfishPage, &kEartheaterPage,
                                                                  &kKribensisPage, &kOscarPage};

inline constexpr auto kSpeciesBindings = std::to_array<EventBinding>({
    {.form = "frmangelfish", .control = "Command1", .action = Action::UnloadForm},
    {.form = "frmeartheater", .control = "Command1", .action = Action::UnloadForm},
    {.form = "frmkribensis", .control = "Command1", .action = Action::UnloadForm},
    {.form = "frmoscar", .control = "Command1", .action = Action::UnloadForm},
});

}  // namespace veltrano
