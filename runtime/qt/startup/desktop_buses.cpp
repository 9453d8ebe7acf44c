#include "runtime/qt/startup/desktop_buses.h"

#include <systemd/sd-bus.h>

#include <poll.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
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
            std::strchr("-_/.\\*", c) != nullptr) {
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

std::uint64_t monotonicUs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::uint64_t(ts.tv_sec) * 1'000'000 + std::uint64_t(ts.tv_nsec) / 1000;
}

}  // namespace

// The answer to one call: a reply or an error from the peer. The library's
// own word that no reply will come (the connection ended) is none.
struct Answer {
    bool settled = false;
    std::unique_ptr<sd_bus_message, UnrefMessage> reply;

    bool answered() const { return reply != nullptr; }
    bool isError() const
    {
        return answered() && sd_bus_message_is_method_error(reply.get(), nullptr);
    }

    // A reply with a body to read, from its start: an answer may be read
    // more than once.
    bool readable() const
    {
        return answered() && !isError() && sd_bus_message_rewind(reply.get(), 1) >= 0;
    }

    // A property's boolean: false for an error or a value of another type,
    // as Qt's bridge takes them.
    bool truth() const
    {
        int value = 0;
        return readable() && sd_bus_message_read(reply.get(), "v", "b", &value) >= 0 && value != 0;
    }
    std::optional<std::string> text() const
    {
        const char *value = nullptr;
        if (!readable() || sd_bus_message_read(reply.get(), "s", &value) < 0)
            return std::nullopt;
        return std::string(value);
    }
};

// A client connection to one address entry, started on construction;
// nothing on it ever blocks.
class Link {
public:
    explicit Link(std::string address) : address_(std::move(address))
    {
        sd_bus *bus = nullptr;
        if (sd_bus_new(&bus) < 0)
            return;
        bus_.reset(bus);
        // As a bus client it sends Hello first and counts as ready only once
        // that is answered. No descriptors are asked for, and the filter
        // leaves every call from the peer unanswered, so nothing a peer sends
        // makes the check write, or read a file (the library answers
        // GetMachineId from /etc/machine-id).
        if (sd_bus_set_address(bus, address_.c_str()) < 0 || sd_bus_set_bus_client(bus, 1) < 0 ||
            sd_bus_negotiate_fds(bus, 0) < 0 ||
            sd_bus_add_filter(bus, nullptr, &Link::dropCalls, nullptr) < 0 || sd_bus_start(bus) < 0)
            fail();
    }
    ~Link() = default;
    Link(const Link &) = delete;
    Link &operator=(const Link &) = delete;

    const std::string &address() const { return address_; }
    bool failed() const { return bus_ == nullptr; }
    bool ready() const { return bus_ != nullptr && sd_bus_is_ready(bus_.get()) > 0; }

    // Queues a call whose arguments are all strings; its answer fills in as
    // the link is processed. No bus may start a service for the check: one
    // it started might be the very service that never answers.
    const Answer &call(const char *destination, const char *path, const char *interface,
                       const char *member, std::initializer_list<const char *> args = {})
    {
        Answer &answer = answers_.emplace_back();
        sd_bus_message *m = nullptr;
        bool queued =
            bus_ != nullptr && sd_bus_message_new_method_call(bus_.get(), &m, destination, path,
                                                              interface, member) >= 0;
        const std::unique_ptr<sd_bus_message, UnrefMessage> message(m);
        for (const char *arg : args)
            queued = queued && sd_bus_message_append_basic(m, 's', arg) >= 0;
        queued =
            queued && sd_bus_message_set_auto_start(m, 0) >= 0 &&
            sd_bus_call_async(bus_.get(), nullptr, m, &Link::replied, &answer, kCallTimeoutUs) >= 0;
        if (!queued)
            answer.settled = true;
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

    // What to wait for on this link: its descriptor and events, and the
    // moment (monotonic microseconds) by which it wants processing again.
    bool waitSpec(pollfd &p, std::uint64_t &wakeUs)
    {
        if (bus_ == nullptr)
            return false;
        const int fd = sd_bus_get_fd(bus_.get());
        const int events = sd_bus_get_events(bus_.get());
        if (fd < 0 || events < 0) {
            fail();
            return false;
        }
        p = {fd, short(events), 0};
        std::uint64_t at = 0;
        if (sd_bus_get_timeout(bus_.get(), &at) >= 0)
            wakeUs = std::min(wakeUs, at);
        return true;
    }

private:
    static int replied(sd_bus_message *m, void *userdata, sd_bus_error *)
    {
        auto *answer = static_cast<Answer *>(userdata);
        answer->settled = true;
        if (!sd_bus_message_is_method_error(m, SD_BUS_ERROR_NO_REPLY))
            answer->reply.reset(sd_bus_message_ref(m));
        return 0;
    }

    static int dropCalls(sd_bus_message *m, void *, sd_bus_error *)
    {
        std::uint8_t type = 0;
        return sd_bus_message_get_type(m, &type) >= 0 && type == SD_BUS_MESSAGE_METHOD_CALL ? 1 : 0;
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

// Processes `links` until `done()` holds, every link has failed, or the
// deadline passes. An interrupted wait is only waited again.
void drive(const std::vector<Link *> &links, Clock::time_point deadline,
           const std::function<bool()> &done)
{
    for (;;) {
        for (Link *link : links)
            link->process(deadline);
        if (done())
            return;
        const Clock::time_point now = Clock::now();
        if (now >= deadline)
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
        if (wakeUs != UINT64_MAX) {
            const std::uint64_t nowUs = monotonicUs();
            waitUs = std::min<decltype(waitUs)>(waitUs, wakeUs > nowUs ? wakeUs - nowUs : 0);
        }
        const timespec wait{time_t(waitUs / 1'000'000), long(waitUs % 1'000'000) * 1000};
        if (::ppoll(fds.data(), fds.size(), &wait, nullptr) < 0 && errno != EINTR)
            return;
    }
}

// Connections to each checkable entry of `addressList`, each asked what
// `ask` queues. The first in the list's order whose answers `answered`
// accepts, once every entry before it has failed or the deadline has
// passed; null: none.
struct Entry {
    std::unique_ptr<Link> link;
    std::vector<const Answer *> answers;
};

std::unique_ptr<Link> firstAnswering(std::vector<Entry> &entries, Clock::time_point deadline)
{
    enum class State { Pending, Failed, Answered };
    const auto state = [](const Entry &e) {
        if (e.link->failed())
            return State::Failed;
        bool all = e.link->ready();
        for (const Answer *a : e.answers) {
            if (a->settled && !a->answered())
                return State::Failed;
            all = all && a->answered();
        }
        return all ? State::Answered : State::Pending;
    };
    std::vector<Link *> links;
    for (Entry &e : entries)
        links.push_back(e.link.get());
    drive(links, deadline, [&] {
        for (const Entry &e : entries) {
            const State s = state(e);
            if (s != State::Failed)
                return s == State::Answered;
        }
        return true;
    });
    for (Entry &e : entries) {
        if (state(e) == State::Answered)
            return std::move(e.link);
    }
    return nullptr;
}

// The accessibility bus: it authenticated and answered Hello, and the
// registry on it answered a Ping, or the bus said none runs yet (Qt's
// bridge then starts one through the bus).
AccessibilityBus accessibilityBus(const std::string &addressList, Clock::time_point deadline)
{
    std::vector<Entry> entries;
    for (std::string &address : checkableEntries(addressList)) {
        auto link = std::make_unique<Link>(std::move(address));
        const Answer &ping = link->call("org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                                        "org.freedesktop.DBus.Peer", "Ping");
        entries.push_back({std::move(link), {&ping}});
    }
    const std::unique_ptr<Link> found = firstAnswering(entries, deadline);
    if (found == nullptr)
        return {AccessibilityBus::Verdict::None, {}};
    // Qt's bridge goes to the same address by itself; only a list that
    // names more than the entry that answered needs to be narrowed.
    if (found->address() == addressList)
        return {};
    return {AccessibilityBus::Verdict::Use, found->address()};
}

}  // namespace

BusCheck::BusCheck(const std::string &sessionAddress, std::string accessibilityAddress,
                   Clock::time_point sessionDeadline, Clock::time_point accessibilityDeadline)
    : accessibilityAddress_(std::move(accessibilityAddress)),
      accessibilityDeadline_(accessibilityDeadline)
{
    // Qt's bridge goes straight to an accessibility bus named outright and
    // asks the session bus nothing about accessibility.
    const bool askStatus = accessibilityAddress_.empty();
    struct Status {
        const Answer *owner, *enabled = nullptr, *reader = nullptr, *address = nullptr;
    };
    std::vector<Entry> entries;
    std::vector<Status> status;
    for (std::string &address : checkableEntries(sessionAddress)) {
        auto link = std::make_unique<Link>(std::move(address));
        Status s{&link->call(kBusName, kBusPath, kBusName, "NameHasOwner", {kA11yName})};
        // Sent now, with the rest, and answered while Qt starts: where
        // org.a11y.Bus has no owner the bus itself answers them at once with
        // an error, starting nothing.
        if (askStatus) {
            s.enabled =
                &link->call(kA11yName, kA11yPath, kProperties, "Get", {kStatus, "IsEnabled"});
            s.reader = &link->call(kA11yName, kA11yPath, kProperties, "Get",
                                   {kStatus, "ScreenReaderEnabled"});
            s.address = &link->call(kA11yName, kA11yPath, kA11yName, "GetAddress");
        }
        entries.push_back({std::move(link), {s.owner}});
        status.push_back(s);
    }
    std::vector<const Link *> order;
    for (const Entry &e : entries)
        order.push_back(e.link.get());
    std::unique_ptr<Link> found = firstAnswering(entries, sessionDeadline);
    if (found == nullptr)
        return;
    sessionBus_ = found->address();
    const Status &s =
        status[std::size_t(std::find(order.begin(), order.end(), found.get()) - order.begin())];
    // A bus that answers NameHasOwner with an error has told nothing of an
    // owner; Qt then sees none either.
    int owned = 0;
    if (askStatus && s.owner->readable() &&
        sd_bus_message_read(s.owner->reply.get(), "b", &owned) >= 0 && owned != 0) {
        enabled_ = s.enabled;
        reader_ = s.reader;
        address_ = s.address;
        session_ = std::move(found);
    }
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
    const auto on = [&] { return enabled_->truth() || reader_->truth(); };
    drive({session_.get()}, accessibilityDeadline_,
          [&] { return enabled_->settled && reader_->settled && (address_->settled || !on()); });
    const bool silent = !enabled_->answered() || !reader_->answered();
    const bool enabled = on();
    const std::optional<std::string> address = address_->text();
    session_.reset();
    if (silent)
        return {AccessibilityBus::Verdict::None, {}};
    if (!enabled)
        return {};
    if (!address)
        return {AccessibilityBus::Verdict::None, {}};
    return accessibilityBus(*address, accessibilityDeadline_);
}

}  // namespace veltrano::qt
