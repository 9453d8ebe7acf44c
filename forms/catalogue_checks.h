// Compile-time checks over a whole catalogue: a mistake in a table fails the
// build instead of surfacing as a dead button, and the build error names the
// rule that was broken.
#pragma once

#include "runtime/event_binding.h"
#include "runtime/catalogue.h"
#include "runtime/form_model.h"

#include <cstddef>
#include <span>
#include <string_view>
#include <type_traits>

namespace veltrano::checks {

// The reason a table breaks a rule. Evaluated for a static_assert it throws,
// which is not a constant expression, so GCC stops on the call that names
// the reason; at run time it is returned, so a test can tell which rule
// refused a fixture.
constexpr std::string_view refuse(std::string_view reason)
{
    if (std::is_constant_evaluated())
        throw reason;
    return reason;
}

constexpr bool hasCommand(std::span<const MenuItemDef> items, std::string_view name)
{
    for (const MenuItemDef &m : items) {
        if ((m.name == name && m.children.empty()) || hasCommand(m.children, name))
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

// Names with index are unique on a form, among controls and menu items
// together: a click report names one of them.
constexpr std::string_view idsBreach(const FormDef &f)
{
    for (std::size_t i = 0; i < f.controls.size(); ++i) {
        for (std::size_t j = i + 1; j < f.controls.size(); ++j) {
            if (f.controls[i].id() == f.controls[j].id())
                return refuse("two controls of one form share a name and index");
        }
        if (menuCount(f.menu, f.controls[i].id()) != 0)
            return refuse("a control is named like a menu item of its form");
    }
    if (!menuIdsUnique(f.menu, f.menu))
        return refuse("two menu items of one form share a name and index");
    return {};
}

// Buttons and labels are numbered 0 to n-1, each once; pictures carry none.
constexpr std::string_view tabsBreach(const FormDef &f)
{
    int n = 0;
    for (const ControlDef &c : f.controls) {
        if ((c.kind == Kind::Image) != (c.tab < 0))
            return refuse("a picture has a tab index, or a button or label has none");
        n += c.kind != Kind::Image;
    }
    for (int t = 0; t < n; ++t) {
        int seen = 0;
        for (const ControlDef &c : f.controls)
            seen += c.tab == t;
        if (seen != 1)
            return refuse("the tab indices of a form are not 0 to n-1, each once");
    }
    return {};
}

// Only push buttons, pictures and command menu items raise Click.
constexpr bool clickable(const FormDef &f, std::string_view name)
{
    for (const ControlDef &c : f.controls) {
        if (c.name == name && c.kind != Kind::Label)
            return true;
    }
    return hasCommand(f.menu, name);
}

constexpr std::string_view bindingsBreach(const Catalogue &cat)
{
    for (std::size_t i = 0; i < cat.bindings.size(); ++i) {
        const EventBinding &b = cat.bindings[i];
        const FormDef *f = cat.find(b.form);
        if (f == nullptr)
            return refuse("a row is for a form that does not exist");
        if (b.event == Event::Load && !b.control.empty())
            return refuse("a Load row names a control");
        if (b.event == Event::Click && !clickable(*f, b.control))
            return refuse("a Click row names no button, picture or command of its form");
        if ((b.action == Action::ShowModal) == b.target.empty())
            return refuse("a ShowModal row has no target, or another action has one");
        if (b.action == Action::ShowModal && cat.find(b.target) == nullptr)
            return refuse("a ShowModal row's target does not exist");
        if (b.action == Action::ShowModal && b.target == cat.startupForm)
            return refuse("a row shows the start-up form");
        for (std::size_t j = i + 1; j < cat.bindings.size(); ++j) {
            const EventBinding &o = cat.bindings[j];
            if (o.form == b.form && o.control == b.control && o.event == b.event)
                return refuse("two rows for one form, control and event");
        }
    }
    return {};
}

// Whether a walk along ShowModal rows from `form` can go on for more steps
// than there are forms. Such a walk meets some form twice, so the rows hold
// a cycle, which would let one form be shown over itself.
constexpr bool walksTooFar(const Catalogue &cat, std::string_view form, std::size_t steps)
{
    if (steps > cat.forms.size())
        return true;
    for (const EventBinding &b : cat.bindings) {
        if (b.form == form && b.action == Action::ShowModal &&
            walksTooFar(cat, b.target, steps + 1))
            return true;
    }
    return false;
}

// The default font and the icons are read only once windows show, where a
// missing one would quietly draw in Qt's font or without an icon.
constexpr std::string_view resourcesBreach(const Catalogue &cat)
{
    if (cat.defaultFont.face.empty() || cat.defaultFont.points <= 0)
        return refuse("the default font has no face or no size");
    if (cat.icons.application.empty() || cat.icons.about.empty())
        return refuse("an icon has no resource");
    return {};
}

// The first rule the catalogue breaks, or empty if it keeps them all.
constexpr std::string_view firstBreach(const Catalogue &cat)
{
    if (cat.find(cat.startupForm) == nullptr)
        return refuse("the start-up form does not exist");
    if (const std::string_view why = resourcesBreach(cat); !why.empty())
        return why;
    for (std::size_t i = 0; i < cat.forms.size(); ++i) {
        for (std::size_t j = i + 1; j < cat.forms.size(); ++j) {
            if (cat.forms[i]->name == cat.forms[j]->name)
                return refuse("two forms share a name");
        }
        if (const std::string_view why = idsBreach(*cat.forms[i]); !why.empty())
            return why;
        if (const std::string_view why = tabsBreach(*cat.forms[i]); !why.empty())
            return why;
    }
    if (const std::string_view why = bindingsBreach(cat); !why.empty())
        return why;
    for (const FormDef *f : cat.forms) {
        if (walksTooFar(cat, f->name, 0))
            return refuse("the ShowModal rows hold a cycle");
    }
    return {};
}

}  // namespace veltrano::checks
