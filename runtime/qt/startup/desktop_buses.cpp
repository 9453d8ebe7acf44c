#include "runtime/qt/startup/desktop_buses.h"

#include <systemd/sd-bus.h>

#include <poll.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <deque>
#include <functional>
#include <utility>

namespace veltrano::qt {

std::vector<std::string> checkableEntries(std::string_view list)
{
    // Values escape every ';' they hold, so the list splits at each one.
    std::vector<std::string> out;
    for (;;) {
        const std::size_t end = list.find(';');
        const std::string_view entry = list.substr(0, end);
        if (entry.starts_with("unix:") || entry.starts_with("tcp:"))
            out.emplace_back(entry);
        if (end == std::string_view::npos)
            return out;
        list.remove_prefix(end + 1);
    }
}

std::string runtimeFolderBus(std::string_view runtimeFolder)
{
    if (runtimeFolder.empty())
        return {};
    const std::string path = std::string(runtimeFolder) + "/bus";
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

namespace {

using Clock = BusCheck::Clock;

constexpr const char *kBusName = "org.freedesktop.DBus";
constexpr const char *kBusPath = "/org/freedesktop/DBus";
constexpr const char *kA11yName = "org.a11y.Bus";
constexpr const char *kA11yPath = "/org/a11y/bus";
constexpr const char *kProperties = "org.freedesktop.DBus.Properties";
constexpr const char *kStatus = "org.a11y.Status";

// Longer than any deadline of the check, so that the library never gives
// up on a call by itself: how late is too late is the deadline's to say.
constexpr std::uint64_t kCallTimeoutUs = 30'000'000;

struct CloseBus {
    void operator()(sd_bus *bus) const { sd_bus_close_unref(bus); }
};
struct UnrefMessage {
    void operator()(sd_bus_message *m) const { sd_bus_message_unref(m); }
};

}  // namespace

// The answer to one call: a reply or an error from the peer, read as it
// comes. The library's own word that none will come (the connection ended)
// is no answer. An error, or a reply of another signature than `signature`,
// holds no value: for a status property that is false, as Qt's bridge
// takes it.
struct Answer {
    explicit Answer(const char *replySignature) : signature(replySignature) {}
    const char *signature;  // "v": a variant holding a boolean
    bool settled = false, answered = false, truth = false;
    std::string text;  // empty: none
};

// A client connection to one address entry, started on construction;
// nothing on it ever blocks.
class Link {
public:
    explicit Link(std::string address) : address_(std::move(address))
    {
        sd_bus *bus = nullptr;
        if (sd_bus_new(&bus) >= 0)
            bus_.reset(bus);
        // As a bus client it sends Hello first and counts as ready only once
        // that is answered. The filter leaves every call from the peer
        // unanswered, so nothing a peer sends makes the check write, or read
        // a file (the library answers GetMachineId from /etc/machine-id).
        // Descriptors stay negotiated, as the library sets it, and a
        // message's are closed with it: libsystemd 252 aborts on a peer that
        // agrees to pass descriptors nobody asked for.
        if (bus_ == nullptr || sd_bus_set_address(bus, address_.c_str()) < 0 ||
            sd_bus_set_bus_client(bus, 1) < 0 ||
            sd_bus_add_filter(bus, nullptr, &Link::dropCalls, nullptr) < 0 || sd_bus_start(bus) < 0)
            fail();
    }

    const std::string &address() const { return address_; }
    bool failed() const { return bus_ == nullptr; }
    bool ready() const { return bus_ != nullptr && sd_bus_is_ready(bus_.get()) > 0; }

    // Queues a call, `types` and `args` as sd_bus_message_append takes
    // them; its answer fills in as the link is processed. No bus may start
    // a service for the check: one it started might be the very service
    // that never answers.
    template <class... Args>
    const Answer &call(const char *replySignature, const char *destination, const char *path,
                       const char *interface, const char *member, const char *types = "",
                       Args... args)
    {
        Answer &answer = answers_.emplace_back(replySignature);
        sd_bus_message *m = nullptr;
        answer.settled =
            bus_ == nullptr || sd_bus_message_new_method_call(bus_.get(), &m, destination, path,
                                                              interface, member) < 0;
        const std::unique_ptr<sd_bus_message, UnrefMessage> message(m);
        answer.settled =
            answer.settled || sd_bus_message_append(m, types, args...) < 0 ||
            sd_bus_message_set_auto_start(m, 0) < 0 ||
            sd_bus_call_async(bus_.get(), nullptr, m, &Link::replied, &answer, kCallTimeoutUs) < 0;
        return answer;
    }

    // Handles what has arrived, one message at a time, stopping at the
    // deadline however fast the peer sends.
    void process(Clock::time_point deadline)
    {
        while (bus_ != nullptr && Clock::now() < deadline) {
            const int r = sd_bus_process(bus_.get(), nullptr);
            if (r < 0 || sd_bus_is_open(bus_.get()) <= 0)
                fail();
            if (r <= 0)
                return;
        }
    }

    // What to wait for on this link; `wakeUs` (monotonic microseconds)
    // lowered to when the library wants to run again.
    bool waitSpec(pollfd &p, std::uint64_t &wakeUs)
    {
        const int fd = bus_ != nullptr ? sd_bus_get_fd(bus_.get()) : -1;
        const int events = fd >= 0 ? sd_bus_get_events(bus_.get()) : -1;
        std::uint64_t at = UINT64_MAX;
        if (events < 0) {
            fail();
            return false;
        }
        p = {fd, short(events), 0};
        if (sd_bus_get_timeout(bus_.get(), &at) >= 0)
            wakeUs = std::min(wakeUs, at);
        return true;
    }

private:
    static int replied(sd_bus_message *m, void *userdata, sd_bus_error *)
    {
        Answer &a = *static_cast<Answer *>(userdata);
        a.settled = true;
        a.answered = !sd_bus_message_is_method_error(m, SD_BUS_ERROR_NO_REPLY);
        if (!a.answered || sd_bus_message_is_method_error(m, nullptr) ||
            sd_bus_message_has_signature(m, a.signature) <= 0)
            return 0;
        int truth = 0;
        const char *text = nullptr;
        if (*a.signature == 'v' && sd_bus_message_read(m, "v", "b", &truth) > 0)
            a.truth = truth != 0;
        else if (*a.signature == 'b' && sd_bus_message_read(m, "b", &truth) > 0)
            a.truth = truth != 0;
        else if (*a.signature == 's' && sd_bus_message_read(m, "s", &text) > 0)
            a.text = text;
        return 0;
    }

    static int dropCalls(sd_bus_message *m, void *, sd_bus_error *)
    {
        std::uint8_t type = 0;
        return sd_bus_message_get_type(m, &type) >= 0 && type == SD_BUS_MESSAGE_METHOD_CALL;
    }

    void fail()
    {
        bus_.reset();
        for (Answer &a : answers_)
            a.settled = true;
    }

    std::string address_;
    // Stable in place: the library holds pointers to them until the bus goes.
    std::deque<Answer> answers_;
    std::unique_ptr<sd_bus, CloseBus> bus_;
};

namespace {

std::uint64_t monotonicUs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::uint64_t(ts.tv_sec) * 1'000'000 + std::uint64_t(ts.tv_nsec) / 1000;
}

// Processes `links` until `done()` holds, every link has failed, or the
// deadline passes. An interrupted wait is only waited again.
void drive(const std::vector<Link *> &links, Clock::time_point deadline,
           const std::function<bool()> &done)
{
    for (;;) {
        for (Link *link : links)
            link->process(deadline);
        const Clock::time_point now = Clock::now();
        if (done() || now >= deadline)
            return;
        std::vector<pollfd> fds;
        std::uint64_t wakeUs = UINT64_MAX;
        for (Link *link : links) {
            pollfd p{};
            if (link->waitSpec(p, wakeUs))
                fds.push_back(p);
        }
        if (fds.empty())
            return;
        auto waitUs = std::chrono::ceil<std::chrono::microseconds>(deadline - now).count();
        const std::uint64_t nowUs = monotonicUs();
        if (wakeUs != UINT64_MAX)
            waitUs = std::min<decltype(waitUs)>(waitUs, wakeUs > nowUs ? wakeUs - nowUs : 0);
        const timespec wait{time_t(waitUs / 1'000'000), long(waitUs % 1'000'000) * 1000};
        if (::ppoll(fds.data(), fds.size(), &wait, nullptr) < 0 && errno != EINTR)
            return;
    }
}

// A connection to one entry, and the answer that says it works.
struct Entry {
    std::unique_ptr<Link> link;
    const Answer *proof;
};

// The first entry in the list's order whose link is ready and whose proof
// came, once every entry before it has failed or the deadline has passed;
// null: none.
Entry *firstAnswering(std::vector<Entry> &entries, Clock::time_point deadline)
{
    const auto failed = [](const Entry &e) {
        return e.link->failed() || (e.proof->settled && !e.proof->answered);
    };
    const auto answered = [](const Entry &e) { return e.link->ready() && e.proof->answered; };
    std::vector<Link *> links;
    for (Entry &e : entries)
        links.push_back(e.link.get());
    drive(links, deadline, [&] {
        const auto first = std::find_if_not(entries.begin(), entries.end(), failed);
        return first == entries.end() || answered(*first);
    });
    const auto found = std::find_if(entries.begin(), entries.end(), answered);
    return found != entries.end() ? &*found : nullptr;
}

// The accessibility bus: it authenticated and answered Hello, and the
// registry on it answered a Ping, or the bus said none runs yet (Qt's
// bridge then starts one through the bus).
AccessibilityBus accessibilityBus(const std::string &addressList, Clock::time_point deadline)
{
    std::vector<Entry> entries;
    for (std::string &address : checkableEntries(addressList)) {
        auto link = std::make_unique<Link>(std::move(address));
        const Answer *ping = &link->call("", "org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                                         "org.freedesktop.DBus.Peer", "Ping");
        entries.push_back({std::move(link), ping});
    }
    const Entry *found = firstAnswering(entries, deadline);
    if (found == nullptr)
        return {AccessibilityBus::Verdict::None, {}};
    // Qt's bridge goes to the same address by itself; only a list that
    // names more than the entry that answered needs to be narrowed.
    if (found->link->address() == addressList)
        return {};
    return {AccessibilityBus::Verdict::Use, found->link->address()};
}

}  // namespace

BusCheck::BusCheck(const std::string &sessionAddress, std::string accessibilityAddress,
                   Clock::time_point sessionDeadline, Clock::time_point accessibilityDeadline)
    : accessibilityAddress_(std::move(accessibilityAddress)),
      accessibilityDeadline_(accessibilityDeadline)
{
    std::vector<Entry> entries;
    for (std::string &address : checkableEntries(sessionAddress)) {
        auto link = std::make_unique<Link>(std::move(address));
        const Answer *owner =
            &link->call("b", kBusName, kBusPath, kBusName, "NameHasOwner", "s", kA11yName);
        entries.push_back({std::move(link), owner});
    }
    Entry *found = firstAnswering(entries, sessionDeadline);
    if (found == nullptr)
        return;
    Link &link = *found->link;
    sessionBus_ = link.address();
    // Qt's bridge goes straight to an accessibility bus named outright and
    // asks the session bus nothing about accessibility. Otherwise the status
    // is asked now, of org.a11y.Bus where it has an owner, and answered
    // while Qt starts.
    if (!accessibilityAddress_.empty() || !found->proof->truth)
        return;
    enabled_ =
        &link.call("v", kA11yName, kA11yPath, kProperties, "Get", "ss", kStatus, "IsEnabled");
    reader_ = &link.call("v", kA11yName, kA11yPath, kProperties, "Get", "ss", kStatus,
                         "ScreenReaderEnabled");
    address_ = &link.call("s", kA11yName, kA11yPath, kA11yName, "GetAddress");
    session_ = std::move(found->link);
}

BusCheck::~BusCheck() = default;

AccessibilityBus BusCheck::accessibility()
{
    if (!accessibilityAddress_.empty())
        return accessibilityBus(accessibilityAddress_, accessibilityDeadline_);
    if (session_ == nullptr)
        return {};
    // Qt's bridge joins the accessibility bus once either property is true;
    // until then that bus cannot hold it up, and its address is not needed.
    const auto on = [&] { return enabled_->truth || reader_->truth; };
    drive({session_.get()}, accessibilityDeadline_,
          [&] { return enabled_->settled && reader_->settled && (address_->settled || !on()); });
    const bool silent = !enabled_->answered || !reader_->answered, enabled = on();
    const std::string address = address_->text;
    session_.reset();
    if (silent || (enabled && address.empty()))
        return {AccessibilityBus::Verdict::None, {}};
    return enabled ? accessibilityBus(address, accessibilityDeadline_) : AccessibilityBus{};
}

}  // namespace veltrano::qt
