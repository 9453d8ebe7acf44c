// Which of Qt's window-system platforms to ask for. Plain logic over the
// environment, kept apart from Qt so it can be tested without a display.
#pragma once

#include <string>

namespace veltrano::qt {

struct PlatformChoice {
    std::string platform{};  // empty: leave it to Qt
    bool noDisplay = false;
};

// X where an X display is present, Wayland sessions included (through
// XWayland): the windows have fixed places, which Wayland cannot give. A
// platform the user names is left alone. With no display at all there is
// nothing to show windows on.
inline PlatformChoice choosePlatform(const char *qpaPlatform, const char *display,
                                     const char *waylandDisplay)
{
    const auto set = [](const char *v) { return v != nullptr && *v != '\0'; };
    if (set(qpaPlatform))
        return {};
    if (set(display))
        return {.platform = "xcb"};
    if (set(waylandDisplay))
        return {};
    return {.noDisplay = true};
}

}  // namespace veltrano::qt
