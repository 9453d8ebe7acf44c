/*
 * Keeps the loaded forms in a vector whose last entry, once shown, is the window that takes input,
 * and turns window events into changes to it. A click goes from clicked through findBinding to
 * runBinding, which shows a form, unloads one or ends the program. load runs a form's Load row by
 * the same path, so it can change the vector before it returns, and its callers must look again.
 */
#include "runtime/form_manager.h"

#include "runtime/check.h"

#include <string_view>
#include <vector>

namespace veltrano {

FormManager::FormManager(const Catalogue &catalogue, WindowSystem &windows)
    : catalogue_(catalogue), windows_(windows)
{
    windows_.setListener(this);
}

int FormManager::run()
{
    const FormDef *startup = catalogue_.find(catalogue_.startupForm);
    if (!VELTRANO_CHECK(startup != nullptr, "the catalogue's checks prove the start-up form"))
        return 1;
    const WindowHandle window = load(*startup);
    // Its Load row has run by now; the user may have ended the program there.
    if (ended_ || instanceOf(startup->name) == nullptr)
        return 0;
    // The start-up form was loaded first and is still loaded, so it is the front entry.
    loaded_.front().shown = true;
    windows_.show(window);
    windows_.runMain();
    return 0;
}

std::vector<std::string_view> FormManager::stack() const
{
    std::vector<std::string_view> names;
    for (const Instance &i : loaded_) {
        if (i.shown)
            names.push_back(i.def->name);
    }
    return names;
}

void FormManager::clicked(WindowHandle window, ControlId control)
{
    // Passing this test also proves that loaded_ is not empty and that its last entry is this
    // window's, which the lookup below relies on.
    if (!takesInput(window))
        return;
    const std::string_view form = loaded_.back().def->name;
    if (const EventBinding *b = findBinding(catalogue_.bindings, form, control.name, Event::Click))
        runBinding(*b);
}

void FormManager::closeRequested(WindowHandle window)
{
    if (takesInput(window))
        unloadForm(loaded_.back().def->name);
}

void FormManager::turnedTo(WindowHandle window)
{
    // Some window managers let a window beneath be activated, or keep the
    // one above minimised while the user clicks the window beneath: the
    // user then turns to the window that takes input, wherever it is.
    if (!ended_ && !takesInput(window) && !loaded_.empty() && loaded_.back().shown)
        windows_.activate(loaded_.back().window);
}

void FormManager::runBinding(const EventBinding &binding)
{
    switch (binding.action) {
    case Action::ShowModal:
        showModal(binding.target);
        return;
    case Action::UnloadForm:
        unloadForm(binding.form);
        return;
    case Action::EndProgram:
        endProgram();
        return;
    }
}

void FormManager::showModal(std::string_view target)
{
    const FormDef *def = catalogue_.find(target);
    // Refused, should it happen, so that the stack stays a chain.
    if (!VELTRANO_CHECK(def != nullptr, "the catalogue's checks prove every target a form") ||
        !VELTRANO_CHECK(instanceOf(target) == nullptr,
                        "the navigation graph has no cycle, so no target is loaded already"))
        return;
    // Taken before load, which puts the new form at the back. It stays 0 when the form beneath is
    // still hidden, as when a start-up Load row shows another form.
    WindowHandle opener = 0;
    if (!loaded_.empty() && loaded_.back().shown)
        opener = loaded_.back().window;
    const WindowHandle window = load(*def);
    // The target's own Load row may have unloaded it or ended the program; the handle then names a
    // destroyed window and must not be shown.
    if (ended_ || instanceOf(target) == nullptr)
        return;
    loaded_.back().shown = true;
    windows_.showModal(window, opener);
    updateBlocked();
    windows_.runModal(window);
}

void FormManager::unloadForm(std::string_view form)
{
    const Instance *gone = instanceOf(form);
    if (!VELTRANO_CHECK(gone != nullptr,
                        "a form is unloaded by a row of its own or its close box, while loaded"))
        return;
    // Copied out first, because the erase below leaves the pointer invalid.
    const WindowHandle window = gone->window;
    loaded_.erase(loaded_.begin() + (gone - loaded_.data()));
    windows_.destroy(window);
    if (loaded_.empty()) {
        ended_ = true;
        windows_.end();
        return;
    }
    // The new last window is unblocked before it is activated.
    updateBlocked();
    if (loaded_.back().shown)
        windows_.activate(loaded_.back().window);
}

void FormManager::endProgram()
{
    // Set before any window is destroyed, so that events arriving meanwhile are refused by
    // takesInput and turnedTo.
    ended_ = true;
    while (!loaded_.empty()) {
        const WindowHandle window = loaded_.back().window;
        loaded_.pop_back();
        windows_.destroy(window);
    }
    windows_.end();
}

const FormManager::Instance *FormManager::instanceOf(std::string_view form) const
{
    for (const Instance &i : loaded_) {
        if (i.def->name == form)
            return &i;
    }
    return nullptr;
}

bool FormManager::takesInput(WindowHandle window) const
{
    return !ended_ && !loaded_.empty() && loaded_.back().shown && loaded_.back().window == window;
}

void FormManager::updateBlocked()
{
    for (Instance &i : loaded_) {
        // With A and B shown, A is blocked; once B is unloaded, A is the last entry and is
        // unblocked.
        const bool blocked = i.shown && i.window != loaded_.back().window;
        if (i.blocked != blocked) {
            i.blocked = blocked;
            windows_.setBlocked(i.window, blocked);
        }
    }
}

WindowHandle FormManager::load(const FormDef &form)
{
    const WindowHandle window = windows_.build(form);
    // The entry goes in before the Load row runs, so that the row can find and unload its own
    // form, and a form it shows lands above this one.
    loaded_.push_back({.def = &form, .window = window, .shown = false, .blocked = false});
    if (const EventBinding *b =
            findBinding(catalogue_.bindings, form.name, std::string_view{}, Event::Load))
        runBinding(*b);
    return window;
}

}  // namespace veltrano
