// Runs the program: the start-up sequence, the modal stack, and dispatch of
// every click through the binding table.
#pragma once

#include "runtime/catalogue.h"
#include "runtime/window_system.h"

#include <span>
#include <string_view>
#include <vector>

namespace veltrano {

// Lifetimes: the manager owns one Instance per loaded form, at most one per
// FormDef; the window system owns the windows behind the handles. A form
// leaves `loaded_` the moment it is unloaded, before its window is gone, so a
// report that arrives from a dying window finds nothing and is dropped.
// Nested runModal calls unwind strictly in reverse order of showing.
class FormManager final : private WindowEvents {
public:
    FormManager(const Catalogue &catalogue, WindowSystem &windows);
    FormManager(const FormManager &) = delete;
    FormManager &operator=(const FormManager &) = delete;

    // Builds the start-up form hidden, runs its Load row, shows it and runs
    // the main loop. Returns the exit status.
    int run();

    // The shown forms, bottom first (the start-up form while it is loading
    // is not among them).
    std::vector<std::string_view> stack() const;
    bool ended() const { return ended_; }

private:
    struct Instance {
        const FormDef *def;
        WindowHandle window;
        bool shown;
        bool blocked;
    };

    void clicked(WindowHandle window, ControlId control) override;
    void closeRequested(WindowHandle window) override;
    void turnedTo(WindowHandle window) override;

    void runBinding(const EventBinding &binding);
    void showModal(std::string_view target);
    void unloadForm(std::string_view form);
    void endProgram();

    const Instance *instanceOf(std::string_view form) const;
    // Only the newest shown window takes input; every one beneath is blocked,
    // and the window system is told whenever that changes.
    bool takesInput(WindowHandle window) const;
    void updateBlocked();
    WindowHandle load(const FormDef &form);

    const Catalogue &catalogue_;
    WindowSystem &windows_;
    std::vector<Instance> loaded_;  // in order of loading; the shown ones form the stack
    bool ended_ = false;
};

}  // namespace veltrano
