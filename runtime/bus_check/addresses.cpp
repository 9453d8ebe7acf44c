#include "runtime/bus_check/addresses.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace veltrano::bus_check {

namespace {

// Printable ASCII but for the separator: what an address's own characters
// and its %XX escapes are made of.
bool plainEntry(std::string_view entry)
{
    return std::all_of(entry.begin(), entry.end(),
                       [](char c) { return c > ' ' && c < 0x7f && c != ';'; });
}

}  // namespace

bool isCheckableEntry(std::string_view entry)
{
    return (entry.starts_with("unix:") || entry.starts_with("tcp:")) &&
           entry.size() <= kMaxEntryBytes && plainEntry(entry);
}

std::vector<std::string> checkableEntries(std::string_view list)
{
    const bool cut = list.size() > kMaxListBytes;
    list = list.substr(0, kMaxListBytes);
    // Values escape every ';' they hold, so the list splits at each one.
    std::vector<std::string> out;
    while (out.size() < kMaxEntries) {
        const std::size_t end = list.find(';');
        if (end == std::string_view::npos && cut)
            return out;
        const std::string_view entry = list.substr(0, end);
        if (isCheckableEntry(entry))
            out.emplace_back(entry);
        if (end == std::string_view::npos)
            return out;
        list.remove_prefix(end + 1);
    }
    return out;
}

std::string runtimeFolderBus(std::string_view runtimeFolder)
{
    if (runtimeFolder.empty())
        return {};
    const std::string path = std::string(runtimeFolder) + "/bus";
    // This user's own, as libdbus takes it: another user's bus could read
    // what the program asks.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::getuid())
        return {};
    std::string address = "unix:path=";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= '0' && byte <= '9') || ((byte | 0x20) >= 'a' && (byte | 0x20) <= 'z') ||
            std::string_view("-_/.\\*").find(c) != std::string_view::npos) {
            address += c;
        } else {
            static constexpr char kDigits[] = "0123456789abcdef";
            address += '%';
            address += kDigits[byte >> 4];
            address += kDigits[byte & 0xF];
        }
    }
    return address;
}

}  // namespace veltrano::bus_check
