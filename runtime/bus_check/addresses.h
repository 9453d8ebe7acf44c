// The D-Bus address lists the look at the desktop's buses starts from.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace veltrano::bus_check {

// How much of a list is ever tried: its first four entries that the check
// can try, each at most 512 bytes, from the list's first 4 KiB. A desktop
// names one or two buses in a few hundred bytes; a list made to cost a
// connection per entry, or memory for its length, stops here. The rest of a
// list is never handed on.
constexpr std::size_t kMaxEntries = 4;
constexpr std::size_t kMaxEntryBytes = 512;
constexpr std::size_t kMaxListBytes = 4096;

// The entries of an address list that the check can try, in the list's
// order and within the bounds above: `unix:` and `tcp:` ones. Any other
// transport is left out, never to reach Qt: `unixexec:` would run a command
// just to be checked, `autolaunch:` and the like would start a bus, and the
// rest are for servers. An entry cut by the list's bound is left out too,
// since what is left of it would name another address.
std::vector<std::string> checkableEntries(std::string_view addressList);

// Whether `address` is one entry that checkableEntries() keeps as it is.
bool isCheckableEntry(std::string_view address);

// The session bus where $XDG_RUNTIME_DIR holds one of this user's, as
// libdbus looks for it (empty: none).
std::string runtimeFolderBus(std::string_view runtimeFolder);

}  // namespace veltrano::bus_check
