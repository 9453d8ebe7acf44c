// What the form manager runs: every form, every binding, the form the
// program starts with and its title. The content itself lives in forms/.
#pragma once

#include "runtime/event_binding.h"
#include "runtime/form_model.h"

#include <span>
#include <string_view>

namespace veltrano {

struct Catalogue {
    std::span<const FormDef *const> forms{};
    std::span<const EventBinding> bindings{};
    std::string_view startupForm{};
    std::string_view applicationTitle{};

    constexpr const FormDef *find(std::string_view name) const
    {
        for (const FormDef *f : forms) {
            if (f->name == name)
                return f;
        }
        return nullptr;
    }
};

}  // namespace veltrano
