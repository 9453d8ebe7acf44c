// The walk both the click benchmark and the open/close benchmark take: every
// ShowModal row reached by clicks from the main window, each row once per
// round. A form's own rows are walked the first time the round reaches it, so
// the walk visits every window and clicks every row exactly once.
#pragma once

#include "runtime/event_binding.h"
#include "runtime/form_manager.h"
#include "runtime/form_model.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veltrano::bench {

// Where the click of a row lands: a control of the form, or an item of its
// menu bar reached through the titles and submenus on `menuPath` (the index
// of the item at each level, the menu bar's title first).
struct ClickSource {
    const ControlDef *control = nullptr;
    std::vector<int> menuPath{};
    std::vector<int> menuCounts{}; // items at each level of menuPath
};

struct Step {
    enum class Kind { Open, Close };
    Kind kind = Kind::Open;
    const FormDef *form = nullptr;     // Open: the form clicked; Close: the form closed
    const EventBinding *row = nullptr; // Open only
    const FormDef *target = nullptr;   // Open only
    ClickSource source{};              // Open only
};

// The control a click on `name` means: array members share a name and its
// row, so the first member with a caption stands for them (or the first).
inline const ControlDef *findControl(const FormDef &form, std::string_view name)
{
    const ControlDef *first = nullptr;
    for (const ControlDef &c : form.controls) {
        if (c.name != name)
            continue;
        if (!c.caption.empty())
            return &c;
        if (first == nullptr)
            first = &c;
    }
    return first;
}

inline bool findMenuPath(std::span<const MenuItemDef> items, std::string_view name,
                         ClickSource &source)
{
    for (std::size_t i = 0; i < items.size(); ++i) {
        source.menuPath.push_back(int(i));
        source.menuCounts.push_back(int(items.size()));
        if (items[i].children.empty() ? items[i].name == name
                                      : findMenuPath(items[i].children, name, source))
            return true;
        source.menuPath.pop_back();
        source.menuCounts.pop_back();
    }
    return false;
}

inline std::optional<ClickSource> clickSource(const FormDef &form, std::string_view control)
{
    ClickSource source;
    source.control = findControl(form, control);
    if (source.control != nullptr || findMenuPath(form.menu, control, source))
        return source;
    return std::nullopt;
}

namespace detail {

inline void walk(const Catalogue &catalogue, const FormDef &form,
                 std::vector<const FormDef *> &explored, std::vector<Step> &steps)
{
    explored.push_back(&form);
    for (const EventBinding &row : catalogue.bindings) {
        if (row.form != form.name || row.event != Event::Click || row.action != Action::ShowModal)
            continue;
        const FormDef *target = catalogue.find(row.target);
        const std::optional<ClickSource> source = clickSource(form, row.control);
        if (target == nullptr || !source)
            continue;
        steps.push_back({.kind = Step::Kind::Open,
                         .form = &form,
                         .row = &row,
                         .target = target,
                         .source = *source});
        if (std::find(explored.begin(), explored.end(), target) == explored.end())
            walk(catalogue, *target, explored, steps);
        steps.push_back({.kind = Step::Kind::Close, .form = target});
    }
}

} // namespace detail

// One round, starting with the start-up form on top and ending there again.
inline std::vector<Step> roundOfClicks(const Catalogue &catalogue)
{
    std::vector<Step> steps;
    std::vector<const FormDef *> explored;
    if (const FormDef *start = catalogue.find(catalogue.startupForm))
        detail::walk(catalogue, *start, explored, steps);
    return steps;
}

// A row as the reports name it: "Form1.cmdabout -> frmabout2".
inline std::string rowName(const Step &step)
{
    return std::string(step.form->name) + "." + std::string(step.row->control) + " -> " +
           std::string(step.target->name);
}

// The title a form's window carries: an empty caption is shown as one space.
inline std::string windowTitle(const FormDef &form)
{
    return form.caption.empty() ? std::string(" ") : std::string(form.caption);
}

} // namespace veltrano::bench
