// A scripted window system: each loop the manager runs takes the next steps
// of a script until its condition holds, so nested ShowModal calls can be
// driven from a test without a display. A script must be played to its end:
// a loop left waiting when the steps run out, or steps the program never
// reached because it ended early, fail the test.
#pragma once

#include "runtime/window_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veltrano::testing_support {

class FakeWindowSystem final : public WindowSystem {
public:
    using Step = std::function<void(FakeWindowSystem &)>;

    FakeWindowSystem() = default;
    FakeWindowSystem(const FakeWindowSystem &) = delete;
    FakeWindowSystem &operator=(const FakeWindowSystem &) = delete;
    ~FakeWindowSystem() override
    {
        if (!steps_.empty())
            ADD_FAILURE() << steps_.size()
                          << " script steps were never run: the program "
                             "ended or stopped waiting before them";
    }

    struct Window {
        const FormDef *def = nullptr;
        bool shown = false;
        bool modal = false;
        bool blocked = false;
        WindowHandle opener = 0;
    };

    void setListener(WindowEvents *events) override { events_ = events; }
    WindowHandle build(const FormDef &form) override
    {
        log.push_back("build " + std::string(form.name));
        windows_[next_] = {.def = &form};
        built_.emplace_back(std::string(form.name), next_);
        return next_++;
    }
    void show(WindowHandle w) override
    {
        log.push_back("show " + name(w));
        windows_[w].shown = true;
    }
    void showModal(WindowHandle w, WindowHandle opener) override
    {
        log.push_back("show " + name(w) + " modal over " + name(opener));
        windows_[w].shown = true;
        windows_[w].modal = true;
        windows_[w].opener = opener;
    }
    void setBlocked(WindowHandle w, bool blocked) override
    {
        const auto it = windows_.find(w);
        if (it == windows_.end() || !it->second.shown)
            ADD_FAILURE() << "blocked state set on " << name(w) << ", which is not shown";
        else if (it->second.blocked == blocked)
            ADD_FAILURE() << name(w) << " told " << (blocked ? "blocked" : "free")
                          << " again, with nothing changed";
        else
            it->second.blocked = blocked;
    }
    void activate(WindowHandle w) override { log.push_back("activate " + name(w)); }
    void destroy(WindowHandle w) override
    {
        log.push_back("destroy " + name(w));
        windows_.erase(w);
    }
    void runModal(WindowHandle w) override
    {
        ++depth_;
        maxDepth = std::max(maxDepth, depth_);
        runUntil([this, w] { return ended_ || windows_.count(w) == 0; });
        --depth_;
    }
    void runMain() override
    {
        runUntil([this] { return ended_; });
    }
    void end() override
    {
        log.push_back("end");
        ended_ = true;
    }

    void script(std::vector<Step> steps)
    {
        steps_.insert(steps_.end(), steps.begin(), steps.end());
    }

    // What a user can do, in the newest window built for the form.
    void click(std::string_view form, std::string_view control, int index = kNoIndex)
    {
        clickIn(handle(form), control, index);
    }
    void clickIn(WindowHandle w, std::string_view control, int index = kNoIndex)
    {
        events_->clicked(w, ControlId{control, index});
    }
    void close(std::string_view form) { events_->closeRequested(handle(form)); }
    // A click in a window, or the window manager activating it, whether or
    // not the window takes input.
    void turnTo(std::string_view form) { events_->turnedTo(handle(form)); }

    // The newest window built for the form, so a test can send a late
    // report from a form whose window is already gone.
    WindowHandle handle(std::string_view form) const
    {
        const auto it = std::find_if(built_.rbegin(), built_.rend(),
                                     [form](const auto &b) { return b.first == form; });
        if (it == built_.rend()) {
            ADD_FAILURE() << "no window was ever built for " << form;
            return 0;
        }
        return it->second;
    }
    // The shown windows the manager has told are blocked, oldest first.
    std::vector<std::string> blockedForms() const
    {
        std::vector<std::string> names;
        for (const auto &[handle, w] : windows_) {
            if (w.blocked)
                names.emplace_back(w.def->name);
        }
        return names;
    }

    int maxDepth = 0;
    std::vector<std::string> log;

private:
    std::string name(WindowHandle w) const
    {
        const auto it = windows_.find(w);
        return it == windows_.end() ? "none" : std::string(it->second.def->name);
    }
    void runUntil(const std::function<bool()> &done)
    {
        while (!done()) {
            if (steps_.empty()) {
                ADD_FAILURE() << "a loop was still waiting when the script ran out";
                ended_ = true;
                return;
            }
            Step step = std::move(steps_.front());
            steps_.pop_front();
            step(*this);
        }
    }

    WindowEvents *events_ = nullptr;
    WindowHandle next_ = 1;
    bool ended_ = false;
    int depth_ = 0;
    std::map<WindowHandle, Window> windows_;
    std::vector<std::pair<std::string, WindowHandle>> built_;
    std::deque<Step> steps_;
};

}  // namespace veltrano::testing_support
