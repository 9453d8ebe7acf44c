// Which of Qt's window-system platforms to ask for, and what to tell the user
// when there is none to be had. Plain logic over the environment, kept apart
// from Qt so it can be tested without a display.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace veltrano {

struct PlatformChoice {
    std::string platform{};  // empty: leave it to Qt
    // Non-empty: nothing can be shown; print this line and exit 1.
    std::string refusal{};
    // The line printed above Qt's own messages should Qt fail to start the
    // platform, so the user is told where it was trying to show windows.
    std::string failureHeadline{};
};

inline constexpr const char *kNeitherDisplay =
    "veltrano: no display to show windows on (neither DISPLAY nor WAYLAND_DISPLAY is set)";

// X where an X display is present, Wayland sessions included (through
// XWayland): the windows have fixed places, which Wayland cannot give. Wayland
// only when there is no X display; Qt is left to find its Wayland plugin, and
// should it fail, the line above its message names the package that holds the
// plugin, since Qt's own names none. A platform the user names is left alone.
inline constexpr const char *kWaylandPackage =
    " (Qt's Wayland support is the Debian package qt6-wayland)";

// QT_QPA_PLATFORM may list several platforms, separated by semicolons, for
// Qt to try in turn; any of the Wayland ones (wayland, wayland-egl...) needs
// that package.
inline bool namesWayland(std::string_view platforms)
{
    for (std::size_t at = 0; at <= platforms.size();) {
        const std::size_t end = std::min(platforms.find(';', at), platforms.size());
        if (platforms.substr(at, end - at).starts_with("wayland"))
            return true;
        at = end + 1;
    }
    return false;
}

inline PlatformChoice choosePlatform(const char *qpaPlatform, const char *display,
                                     const char *waylandDisplay)
{
    const auto set = [](const char *v) { return v != nullptr && *v != '\0'; };
    if (set(qpaPlatform))
        return {.failureHeadline = std::string("veltrano: Qt could not start the platform "
                                               "QT_QPA_PLATFORM names (") +
                                   qpaPlatform + ")" +
                                   (namesWayland(qpaPlatform) ? kWaylandPackage : "")};
    if (set(display))
        return {.platform = "xcb",
                .failureHeadline =
                    std::string("veltrano: Qt could not start on the X display ") + display};
    if (!set(waylandDisplay))
        return {.refusal = kNeitherDisplay};
    return {.platform = "wayland",
            .failureHeadline = std::string("veltrano: no X display, and Qt could not start on "
                                           "the Wayland display ") +
                               waylandDisplay + kWaylandPackage};
}

}  // namespace veltrano
