#include "forms/all_forms.h"

#include "forms/catalogue_checks.h"
#include "forms/form_fonts.h"
#include "forms/browse/browse_forms.h"
#include "forms/home/home_forms.h"
#include "forms/species/species_forms.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace veltrano {

namespace {

template <typename T, std::size_t... N>
constexpr std::array<T, (N + ...)> join(const std::array<T, N> &...parts)
{
    std::array<T, (N + ...)> out{};
    std::size_t i = 0;
    ((std::copy(parts.begin(), parts.end(), out.begin() + std::ptrdiff_t(i)), i += N), ...);
    return out;
}

constexpr auto kForms = join(kHomeForms, kBrowseForms, kSpeciesForms);
constexpr auto kBindings = join(kHomeBindings, kBrowseBindings, kSpeciesBindings);

constexpr Catalogue kCatalogue{
    .forms = kForms,
    .bindings = kBindings,
    .startupForm = "Form1",
    .applicationTitle = "Veltrano",
    .defaultFont = kDefaultFont,
    // Raw pixels (assets/README.md), which need no image plugin to read.
    .icons = {.application = ":/assets/app.rgba", .about = ":/assets/about.rgba"},
};

// A broken table stops the build here, on a trace that ends in the call
// naming the rule it breaks.
static_assert(checks::firstBreach(kCatalogue).empty());

}  // namespace

const Catalogue &catalogue() { return kCatalogue; }

}  // namespace veltrano
