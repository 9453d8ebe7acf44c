// Checks of states that the forms' tables make impossible, each with the
// reason it cannot happen:
//
//     if (!VELTRANO_CHECK(def != nullptr, "every target names a form"))
//         return;
//
// The check gives back its condition, so the caller says beside it what the
// program does should the impossible happen after all.
//
// In the test and sanitizer builds (VELTRANO_STOP_AT_CHECKS) a failed check
// stops the program with its place and reason: a regression that reaches
// one fails the test that reached it, instead of leaving a dead button
// behind a green run.
//
// The program's own build writes the place and reason to standard error
// and goes on, by the caller's way out. What the checks guard is a click
// that would do nothing or a window that would stay as it was; stopping
// would close every window the user has open, and the program keeps
// nothing that stopping would save.
#pragma once

namespace veltrano {

// False, after saying why on standard error; in the test and sanitizer
// builds it does not return.
bool checkFailed(const char *reason, const char *file, int line);

}  // namespace veltrano

// The reason is a string literal, so that it reads as a sentence at the
// check and costs nothing until the check fails.
#define VELTRANO_CHECK(condition, reason)                                                          \
    (static_cast<bool>(condition) || ::veltrano::checkFailed("" reason, __FILE__, __LINE__))
