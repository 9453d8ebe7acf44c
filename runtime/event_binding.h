// Every reaction of the program is one row of a static table.
#pragma once

#include "runtime/form_model.h"

#include <span>
#include <string_view>

namespace veltrano {

enum class Event { Click, Load };
enum class Action { ShowModal, UnloadForm, EndProgram };

struct EventBinding {
    std::string_view form{};
    std::string_view control{};  // empty for Load; an array's name applies to every member
    Event event = Event::Click;
    Action action = Action::ShowModal;
    std::string_view target{};  // ShowModal only
};

// The one row for (form, control, event), or nullptr: a control without a row
// is inert. The index of an array member plays no part.
constexpr const EventBinding *findBinding(std::span<const EventBinding> table,
                                          std::string_view form, std::string_view control,
                                          Event event)
{
    for (const EventBinding &b : table) {
        if (b.form == form && b.control == control && b.event == event)
            return &b;
    }
    return nullptr;
}

}  // namespace veltrano
