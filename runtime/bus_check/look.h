// The look at the desktop's buses, in a process of its own. Qt and libdbus
// wait on these buses without a time-out, and even a bounded conversation
// cannot bound a single library call from inside: a peer that floods a
// connection keeps one read going for as long as it likes. So the
// conversation runs in a child, made before Qt and before any thread, that
// reports each verdict over a pipe; the program reads them against its own
// deadlines and then, or at the deadline, kills and reaps the child
// whatever it is doing. No call, no message and no flood can hold the
// program or grow its memory.
#pragma once

#include "runtime/bus_check/conversation.h"
#include "runtime/bus_check/report.h"

#include <sys/types.h>

#include <optional>
#include <string>

namespace veltrano::bus_check {

// How long after each of the question's deadlines the program still waits
// for the look to say what it found by then: the look decides at the
// deadline, and saying it takes a write, and on a loaded machine a wait for
// the processor.
constexpr std::chrono::milliseconds kSayingTime{50};

class Look {
public:
    // Starts the look; with nothing to ask, there is no child.
    explicit Look(Question question);
    ~Look();
    Look(const Look &) = delete;
    Look &operator=(const Look &) = delete;

    // The session entry that works; none: none did, or the look said
    // nothing well in time.
    std::optional<std::string> sessionBus();

    // What Qt's bridge may join, once the look has said it or the
    // accessibility deadline has passed; the child is gone when this
    // returns. Call after sessionBus().
    AccessibilityVerdict accessibility();

    const Question &question() const { return question_; }

private:
    // Reads the pipe until `said` holds or `deadline` passes.
    template <class Said>
    void readUntil(Clock::time_point deadline, const Said &said);
    void end();

    Question question_;
    // Whether there was anything to ask; a look that could not start says
    // nothing, as a silent one does.
    bool asked_ = false;
    pid_t child_ = -1;
    int pipe_ = -1;
    std::string heard_;
    Report report_;
};

}  // namespace veltrano::bus_check
