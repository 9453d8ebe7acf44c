#include "runtime/bus_check/conversation.h"

#include "runtime/bus_check/addresses.h"
#include "runtime/bus_check/report.h"

#include <dbus/dbus.h>
#include <systemd/sd-bus.h>

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

namespace veltrano::bus_check {

namespace {

constexpr const char *kBusName = "org.freedesktop.DBus";
constexpr const char *kBusPath = "/org/freedesktop/DBus";
constexpr const char *kA11yName = "org.a11y.Bus";
constexpr const char *kA11yPath = "/org/a11y/bus";
constexpr const char *kProperties = "org.freedesktop.DBus.Properties";
constexpr const char *kStatus = "org.a11y.Status";

// Longer than any deadline of the look, so that the library never gives up
// on a call by itself: how late is too late is the deadline's to say.
constexpr std::uint64_t kCallTimeoutUs = 30'000'000;

struct CloseBus {
    void operator()(sd_bus *bus) const { sd_bus_close_unref(bus); }
};
struct UnrefMessage {
    void operator()(sd_bus_message *m) const { sd_bus_message_unref(m); }
};

// The answer to one call, read as it comes. An error from the peer is an
// answer: for a status property it means false, as Qt's bridge takes it,
// and to a Ping it says no registry runs yet. A reply of another signature
// than the one asked for, or one that cannot be read, is what no working
// bus sends: the bus counts as not working. The library's own word that
// no answer will come (the connection ended) is no answer.
struct Answer {
    explicit Answer(const char *replySignature) : signature(replySignature) {}
    const char *signature;  // "v": a variant holding a boolean
    bool settled = false, answered = false, wrong = false, truth = false;
    std::string text;  // empty: none
    // An answer a working bus gives.
    bool good() const { return answered && !wrong; }
};

// A client connection to one address entry through sd-bus, started on
// construction; nothing on it ever blocks but a tcp: entry's name look-up,
// which the look's deadline ends with it.
class Link {
public:
    explicit Link(std::string address) : address_(std::move(address))
    {
        sd_bus *bus = nullptr;
        if (sd_bus_new(&bus) >= 0)
            bus_.reset(bus);
        // As a bus client it sends Hello first and counts as ready only once
        // that is answered. The filter leaves every call from the peer
        // unanswered, so nothing a peer sends makes the look write, or read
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
    // a service for the look: one it started might be the very service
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

    // Handles what has arrived. One call into the library may read for as
    // long as a peer keeps sending; the deadline ends the whole process.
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

    void fail()
    {
        bus_.reset();
        for (Answer &a : answers_)
            a.settled = true;
    }

private:
    static int replied(sd_bus_message *m, void *userdata, sd_bus_error *)
    {
        Answer &a = *static_cast<Answer *>(userdata);
        a.settled = true;
        a.answered = !sd_bus_message_is_method_error(m, SD_BUS_ERROR_NO_REPLY);
        if (!a.answered || sd_bus_message_is_method_error(m, nullptr))
            return 0;
        int truth = 0;
        const char *text = nullptr;
        bool read = false;
        if (sd_bus_message_has_signature(m, a.signature) > 0) {
            switch (*a.signature) {
            case 'v':
                read = sd_bus_message_read(m, "v", "b", &truth) > 0;
                break;
            case 'b':
                read = sd_bus_message_read(m, "b", &truth) > 0;
                break;
            case 's':
                read = sd_bus_message_read(m, "s", &text) > 0;
                break;
            default:
                read = true;
                break;
            }
        }
        a.wrong = !read;
        a.truth = truth != 0;
        // No more of a list is ever tried than its first bytes, so no more
        // is kept.
        if (text != nullptr)
            a.text.assign(text, ::strnlen(text, kMaxListBytes + 1));
        return 0;
    }

    static int dropCalls(sd_bus_message *m, void *, sd_bus_error *)
    {
        std::uint8_t type = 0;
        return sd_bus_message_get_type(m, &type) >= 0 && type == SD_BUS_MESSAGE_METHOD_CALL;
    }

    std::string address_;
    // Stable in place: the library holds pointers to them until the bus goes.
    std::deque<Answer> answers_;
    std::unique_ptr<sd_bus, CloseBus> bus_;
};

std::uint64_t monotonicUs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::uint64_t(ts.tv_sec) * 1'000'000 + std::uint64_t(ts.tv_nsec) / 1000;
}

// Processes `links` until `done()` holds, every link has failed, or the
// deadline passes. An interrupted wait is only waited again.
template <class Done>
void drive(const std::vector<Link *> &links, Clock::time_point deadline, const Done &done)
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

// Whether libdbus, the library beneath Qt's own D-Bus client, gets through
// authentication and Hello on `address`. It speaks them its own way: it
// names its identity at once and waits for OK, where sd-bus offers an empty
// DATA step unasked. A bus that asks libdbus for a step it never takes
// would hold Qt for ever; here the deadline ends it.
bool libdbusGetsThrough(const std::string &address)
{
    DBusError error;
    dbus_error_init(&error);
    DBusConnection *c = dbus_connection_open_private(address.c_str(), &error);
    const bool through = c != nullptr && dbus_bus_register(c, &error);
    dbus_error_free(&error);
    if (c != nullptr) {
        dbus_connection_close(c);
        dbus_connection_unref(c);
    }
    return through;
}

// A connection to one entry, and the answer that says it works.
struct Entry {
    std::unique_ptr<Link> link;
    const Answer *proof;
};

bool failed(const Entry &e) { return e.link->failed() || (e.proof->settled && !e.proof->good()); }

bool answered(const Entry &e) { return e.link->ready() && e.proof->good(); }

// The first entry in the list's order whose link is ready and whose proof
// came, once every entry before it has failed or the deadline has passed,
// and which libdbus gets through to as well; null: none.
Entry *firstAnswering(std::vector<Entry> &entries, Clock::time_point deadline)
{
    std::vector<Link *> links;
    for (Entry &e : entries)
        links.push_back(e.link.get());
    for (;;) {
        drive(links, deadline, [&] {
            const auto first = std::find_if_not(entries.begin(), entries.end(), failed);
            return first == entries.end() || answered(*first);
        });
        const auto found = std::find_if(entries.begin(), entries.end(), answered);
        if (found == entries.end())
            return nullptr;
        if (libdbusGetsThrough(found->link->address()))
            return &*found;
        found->link->fail();
    }
}

// The accessibility bus among `list`'s entries: it authenticated and
// answered Hello, and the registry on it answered a Ping, or the bus said
// none runs yet (Qt's bridge then starts one through the bus).
AccessibilityVerdict accessibilityBus(const std::string &list, Clock::time_point deadline)
{
    std::vector<Entry> entries;
    for (std::string &address : checkableEntries(list)) {
        auto link = std::make_unique<Link>(std::move(address));
        const Answer *ping = &link->call("", "org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                                         "org.freedesktop.DBus.Peer", "Ping");
        entries.push_back({std::move(link), ping});
    }
    const Entry *found = firstAnswering(entries, deadline);
    if (found == nullptr)
        return {};
    const std::string &address = found->link->address();
    return {address == list ? Accessibility::Only : Accessibility::Found, address};
}

}  // namespace

void converse(const Question &q, const std::function<void(const std::string &)> &say)
{
    std::vector<Entry> entries;
    for (const std::string &address : q.session) {
        auto link = std::make_unique<Link>(address);
        const Answer *owner =
            &link->call("b", kBusName, kBusPath, kBusName, "NameHasOwner", "s", kA11yName);
        entries.push_back({std::move(link), owner});
    }
    Entry *found = firstAnswering(entries, q.sessionDeadline);
    say(sessionLine(found == nullptr
                        ? std::nullopt
                        : std::optional<std::size_t>(std::size_t(found - entries.data()))));

    // Qt's bridge goes straight to an accessibility bus named outright and
    // asks the session bus nothing about accessibility.
    if (!q.accessibility.empty()) {
        say(accessibilityLine(accessibilityBus(q.accessibility, q.accessibilityDeadline)));
        return;
    }
    if (found == nullptr || !found->proof->truth) {
        say(accessibilityLine({Accessibility::Off, {}}));
        return;
    }
    Link &session = *found->link;
    const Answer &enabled =
        session.call("v", kA11yName, kA11yPath, kProperties, "Get", "ss", kStatus, "IsEnabled");
    const Answer &reader = session.call("v", kA11yName, kA11yPath, kProperties, "Get", "ss",
                                        kStatus, "ScreenReaderEnabled");
    const Answer &address = session.call("s", kA11yName, kA11yPath, kA11yName, "GetAddress");
    // Qt's bridge joins the accessibility bus once either property is true;
    // until then that bus cannot hold it up, and its address is not needed.
    const auto on = [&] { return enabled.truth || reader.truth; };
    drive({&session}, q.accessibilityDeadline,
          [&] { return enabled.settled && reader.settled && (address.settled || !on()); });
    const bool silent = !enabled.good() || !reader.good();
    if (silent || (on() && (address.wrong || address.text.empty()))) {
        say(accessibilityLine({}));
        return;
    }
    if (!on()) {
        say(accessibilityLine({Accessibility::Off, {}}));
        return;
    }
    const std::string list = address.text;
    // Done with the session bus.
    entries.clear();
    say(accessibilityLine(accessibilityBus(list, q.accessibilityDeadline)));
}

}  // namespace veltrano::bus_check
