// Compile-time checks over a whole catalogue: a mistake in a table fails the
// build instead of surfacing as a dead button.
#pragma once

#include "runtime/event_binding.h"
#include "runtime/catalogue.h"
#include "runtime/form_model.h"

#include <span>
#include <string_view>

namespace veltrano::checks {

constexpr bool menuHas(std::span<const MenuItemDef> items, std::string_view name, bool command)
{
    for (const MenuItemDef &m : items) {
        if (m.name == name && (!command || m.children.empty()))
            return true;
        if (menuHas(m.children, name, command))
            return true;
    }
    return false;
}

constexpr int menuCount(std::span<const MenuItemDef> items, ControlId id)
{
    int n = 0;
    for (const MenuItemDef &m : items)
        n += (m.id() == id) + menuCount(m.children, id);
    return n;
}

constexpr bool menuIdsUnique(std::span<const MenuItemDef> all, std::span<const MenuItemDef> items)
{
    for (const MenuItemDef &m : items) {
        if (menuCount(all, m.id()) != 1 || !menuIdsUnique(all, m.children))
            return false;
    }
    return true;
}

// Names with index are unique on a form, among controls and menu items.
constexpr bool idsUnique(const FormDef &f)
{
    for (std::size_t i = 0; i < f.controls.size(); ++i) {
        for (std::size_t j = i + 1; j < f.controls.size(); ++j) {
            if (f.controls[i].id() == f.controls[j].id())
                return false;
        }
        if (menuCount(f.menu, f.controls[i].id()) != 0)
            return false;
    }
    return menuIdsUnique(f.menu, f.menu);
}

// Buttons and labels are numbered 0 to n-1, each once; pictures carry none.
constexpr bool tabsDense(const FormDef &f)
{
    int n = 0;
    for (const ControlDef &c : f.controls) {
        if ((c.kind == Kind::Image) != (c.tab < 0))
            return false;
        n += c.kind != Kind::Image;
    }
    for (int t = 0; t < n; ++t) {
        int seen = 0;
        for (const ControlDef &c : f.controls)
            seen += c.tab == t;
        if (seen != 1)
            return false;
    }
    return true;
}

// Only push buttons, pictures and command menu items raise Click.
constexpr bool clickable(const FormDef &f, std::string_view name)
{
    for (const ControlDef &c : f.controls) {
        if (c.name == name && c.kind != Kind::Label)
            return true;
    }
    return menuHas(f.menu, name, true);
}

constexpr bool bindingsValid(const Catalogue &cat)
{
    for (std::size_t i = 0; i < cat.bindings.size(); ++i) {
        const EventBinding &b = cat.bindings[i];
        const FormDef *f = cat.find(b.form);
        if (f == nullptr)
            return false;
        if (b.event == Event::Load ? !b.control.empty() : !clickable(*f, b.control))
            return false;
        if ((b.action == Action::ShowModal) != !b.target.empty())
            return false;
        if (b.action == Action::ShowModal &&
            (cat.find(b.target) == nullptr || b.target == cat.startupForm))
            return false;
        for (std::size_t j = i + 1; j < cat.bindings.size(); ++j) {
            const EventBinding &o = cat.bindings[j];
            if (o.form == b.form && o.control == b.control && o.event == b.event)
                return false;
        }
    }
    return true;
}

// Depth-first over the ShowModal rows; a form met again on the current path
// is a cycle, which would let one form be shown twice.
constexpr bool reachesCycle(const Catalogue &cat, std::string_view form, int depth)
{
    if (depth > int(cat.forms.size()))
        return true;
    for (const EventBinding &b : cat.bindings) {
        if (b.form == form && b.action == Action::ShowModal &&
            reachesCycle(cat, b.target, depth + 1))
            return true;
    }
    return false;
}

constexpr bool catalogueValid(const Catalogue &cat)
{
    if (cat.find(cat.startupForm) == nullptr)
        return false;
    for (std::size_t i = 0; i < cat.forms.size(); ++i) {
        for (std::size_t j = i + 1; j < cat.forms.size(); ++j) {
            if (cat.forms[i]->name == cat.forms[j]->name)
                return false;
        }
        if (!idsUnique(*cat.forms[i]) || !tabsDense(*cat.forms[i]))
            return false;
        if (reachesCycle(cat, cat.forms[i]->name, 0))
            return false;
    }
    return bindingsValid(cat);
}

}  // namespace veltrano::checks
