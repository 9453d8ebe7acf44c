// What the program runs: every form, every binding, the form the program
// starts with, its title, the font of controls that name none and the icons'
// resources. The content itself lives in forms/.
#pragma once

#include "runtime/event_binding.h"
#include "runtime/form_model.h"

#include <span>
#include <string_view>

namespace veltrano {

// The compiled-in resource each window icon is read from.
struct IconResources {
    std::string_view application{};
    std::string_view about{};
};

struct Catalogue {
    std::span<const FormDef *const> forms{};
    std::span<const EventBinding> bindings{};
    std::string_view startupForm{};
    std::string_view applicationTitle{};
    FontSpec defaultFont{};
    IconResources icons{};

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
