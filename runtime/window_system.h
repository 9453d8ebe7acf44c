// The platform layer the form manager talks to. The manager never sees a
// widget: it is tested against a scripted fake of this interface and runs for
// real on the Qt one (runtime/qt).
#pragma once

#include "runtime/form_model.h"

namespace veltrano {

using WindowHandle = int;

// What a window reports back, by the handle build() gave it: a click on a
// push button, a picture or a command menu item, a request to close from the
// close box or the window system's close command, and the user turning to a
// window (a click in it, or the window system making it active), whether or
// not it takes input. Which window takes input is the listener's to decide.
class WindowEvents {
public:
    virtual void clicked(WindowHandle window, ControlId control) = 0;
    virtual void closeRequested(WindowHandle window) = 0;
    virtual void turnedTo(WindowHandle window) = 0;

protected:
    ~WindowEvents() = default;
};

class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    virtual void setListener(WindowEvents *events) = 0;
    // Makes the form a window, hidden; the window with its controls and menu
    // bar may be created as late as its first show.
    virtual WindowHandle build(const FormDef &form) = 0;
    // Shows the window at its client rectangle, in front, active, with its
    // initial focus.
    virtual void show(WindowHandle window) = 0;
    // The same over `opener`, the window it is shown from (0 for none);
    // while it is shown, no other window takes input.
    virtual void showModal(WindowHandle window, WindowHandle opener) = 0;
    // While a window above takes all input, the window beneath is blocked:
    // it stays drawn as it is and takes none, and says so to assistive
    // technology. Called for shown windows only, each time that changes.
    virtual void setBlocked(WindowHandle window, bool blocked) = 0;
    // Makes the window active again with the focus where it was, restoring
    // it first if it was minimised.
    virtual void activate(WindowHandle window) = 0;
    // The window disappears at once and takes no more input; its memory may
    // go a little later, but before runModal(window) returns.
    virtual void destroy(WindowHandle window) = 0;
    // Runs a nested event loop until the window has been destroyed or end()
    // has been called.
    virtual void runModal(WindowHandle window) = 0;
    // Runs the main loop until end() is called.
    virtual void runMain() = 0;
    // Ends every running loop at once.
    virtual void end() = 0;
};

}  // namespace veltrano
