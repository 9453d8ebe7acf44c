#include "runtime/qt/startup/desktop_buses.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace veltrano::qt {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kMethodCall = 1, kMethodReturn = 2, kError = 3;
// No bus may start a service for the probe: one it started might be the
// very service that never answers.
constexpr std::uint8_t kNoAutoStart = 0x2;
// Larger replies than any the probe asks for are refused, not buffered.
constexpr std::uint32_t kLargestMessage = 1u << 20;

// The unix socket addresses of a D-Bus address list, in order ("unix:path=
// /run/user/1000/bus;unix:abstract=/tmp/x,guid=..."), values unescaped.
struct SocketAddress {
    std::string path;
    bool abstract = false;
};

std::string unescape(std::string_view v)
{
    const auto digit = [](char c) {
        return c >= '0' && c <= '9'                     ? c - '0'
               : (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10
                                                        : -1;
    };
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '%' && i + 2 < v.size() && digit(v[i + 1]) >= 0 && digit(v[i + 2]) >= 0) {
            out += char(digit(v[i + 1]) * 16 + digit(v[i + 2]));
            i += 2;
        } else {
            out += v[i];
        }
    }
    return out;
}

std::vector<SocketAddress> socketAddresses(std::string_view list, bool &unknownTransport)
{
    std::vector<SocketAddress> out;
    unknownTransport = false;
    while (!list.empty()) {
        const std::size_t end = list.find(';');
        std::string_view entry = list.substr(0, end);
        list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
        if (entry.empty())
            continue;
        if (!entry.starts_with("unix:")) {
            unknownTransport = true;
            continue;
        }
        entry.remove_prefix(5);
        SocketAddress a;
        bool found = false;
        while (!entry.empty()) {
            const std::size_t comma = entry.find(',');
            const std::string_view kv = entry.substr(0, comma);
            entry = comma == std::string_view::npos ? std::string_view() : entry.substr(comma + 1);
            for (const auto &[key, abstract] : {std::pair{"path=", false}, {"abstract=", true}}) {
                if (kv.starts_with(key)) {
                    a = {unescape(kv.substr(std::strlen(key))), abstract};
                    found = true;
                }
            }
        }
        if (found)
            out.push_back(a);
        else
            unknownTransport = true;  // unix:dir=, unix:runtime=... are for servers
    }
    return out;
}

// One message as the bus sends it, little- or big-endian.
struct Message {
    std::uint8_t type = 0;
    std::uint32_t replySerial = 0;
    std::string signature;
    std::string body;
    bool bigEndian = false;
};

class Reader {
public:
    Reader(std::string_view data, bool bigEndian) : data_(data), big_(bigEndian) {}
    void align(std::size_t n) { pos_ = (pos_ + n - 1) / n * n; }
    std::optional<std::uint32_t> u32()
    {
        align(4);
        if (pos_ + 4 > data_.size())
            return std::nullopt;
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const auto byte = std::uint8_t(data_[pos_ + std::size_t(big_ ? i : 3 - i)]);
            v = v << 8 | byte;
        }
        pos_ += 4;
        return v;
    }
    std::optional<std::uint8_t> u8()
    {
        if (pos_ >= data_.size())
            return std::nullopt;
        return std::uint8_t(data_[pos_++]);
    }
    // A string or object path (u32 length) or a signature (u8 length).
    std::optional<std::string> text(bool signature = false)
    {
        std::optional<std::uint32_t> n;
        if (signature)
            n = u8();
        else
            n = u32();
        if (!n || pos_ + *n + 1 > data_.size())
            return std::nullopt;
        std::string s(data_.substr(pos_, *n));
        pos_ += *n + 1;
        return s;
    }
    std::size_t pos() const { return pos_; }

private:
    std::string_view data_;
    bool big_;
    std::size_t pos_ = 0;
};

class Writer {
public:
    void align(std::size_t n) { bytes.resize((bytes.size() + n - 1) / n * n, '\0'); }
    void u8(std::uint8_t v) { bytes += char(v); }
    void u32(std::uint32_t v)
    {
        align(4);
        for (int i = 0; i < 4; ++i)
            bytes += char(v >> (8 * i) & 0xFF);
    }
    void text(std::string_view s)
    {
        u32(std::uint32_t(s.size()));
        bytes.append(s);
        bytes += '\0';
    }
    void signature(std::string_view s)
    {
        u8(std::uint8_t(s.size()));
        bytes.append(s);
        bytes += '\0';
    }
    std::string bytes;
};

// A method call, little-endian, its arguments all strings.
std::string methodCall(std::uint32_t serial, std::string_view destination, std::string_view path,
                       std::string_view interface, std::string_view member,
                       const std::vector<std::string_view> &args)
{
    Writer body;
    for (std::string_view a : args)
        body.text(a);
    Writer h;
    h.u8('l');
    h.u8(kMethodCall);
    h.u8(kNoAutoStart);
    h.u8(1);
    h.u32(std::uint32_t(body.bytes.size()));
    h.u32(serial);
    Writer fields;
    const auto field = [&](std::uint8_t code, char type, std::string_view value) {
        fields.align(8);
        fields.u8(code);
        fields.signature(std::string_view(&type, 1));
        if (type == 'g')
            fields.signature(value);
        else
            fields.text(value);
    };
    field(1, 'o', path);
    field(2, 's', interface);
    field(3, 's', member);
    field(6, 's', destination);
    if (!args.empty())
        field(8, 'g', std::string(args.size(), 's'));
    // The field array starts at offset 16, already aligned to 8, so its
    // element offsets are the same in `fields` as in the message.
    h.u32(std::uint32_t(fields.bytes.size()));
    h.bytes += fields.bytes;
    h.align(8);
    return h.bytes + body.bytes;
}

}  // namespace

// A connection to one bus, every wait on it bounded by the probe's deadline.
class Link {
public:
    explicit Link(Clock::time_point deadline) : deadline_(deadline) {}
    ~Link()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Link(const Link &) = delete;
    Link &operator=(const Link &) = delete;

    // Connects to the first address that takes a connection, as libdbus
    // does. Authentication, as this user with the EXTERNAL mechanism that
    // the bus checks against the socket's peer credentials, goes out with
    // the first calls: the protocol lets a client send BEGIN and its
    // messages without waiting for OK, which saves a round trip.
    bool open(const std::vector<SocketAddress> &addresses)
    {
        for (const SocketAddress &a : addresses) {
            if (connectTo(a)) {
                std::string hex;
                for (char c : std::to_string(::getuid())) {
                    static constexpr char kDigits[] = "0123456789abcdef";
                    hex += kDigits[std::uint8_t(c) >> 4];
                    hex += kDigits[std::uint8_t(c) & 0xF];
                }
                out_ = std::string(1, '\0') + "AUTH EXTERNAL " + hex + "\r\nBEGIN\r\n";
                return true;
            }
        }
        return false;
    }

    // Queues a call; its serial. Hello must be the first.
    std::uint32_t call(std::string_view destination, std::string_view path,
                       std::string_view interface, std::string_view member,
                       const std::vector<std::string_view> &args = {})
    {
        out_ += methodCall(++serial_, destination, path, interface, member, args);
        return serial_;
    }

    // Sends what is queued and waits for the reply to `serial`.
    std::optional<Message> reply(std::uint32_t serial)
    {
        if (!out_.empty() && !sendAll())
            return std::nullopt;
        if (!accepted_ && !authenticated())
            return std::nullopt;
        while (!replies_.contains(serial)) {
            if (!readMessage())
                return std::nullopt;
        }
        return replies_[serial];
    }

private:
    bool wait(short events)
    {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd p{fd_, events, 0};
        const int n = ::poll(&p, 1, int(left));
        return n == 1 && (p.revents & events) != 0;
    }

    bool connectTo(const SocketAddress &a)
    {
        sockaddr_un sa{};
        sa.sun_family = AF_UNIX;
        const std::size_t offset = a.abstract ? 1 : 0;
        if (a.path.empty() || a.path.size() + offset >= sizeof sa.sun_path)
            return false;
        std::memcpy(sa.sun_path + offset, a.path.data(), a.path.size());
        const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + a.path.size() +
                                      (a.abstract ? 0 : 1));
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd_ < 0)
            return false;
        if (::connect(fd_, reinterpret_cast<const sockaddr *>(&sa), length) == 0)
            return true;
        if (errno != EINPROGRESS && errno != EAGAIN)
            return false;
        int error = 0;
        socklen_t size = sizeof error;
        return wait(POLLOUT) && ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) == 0 &&
               error == 0;
    }

    bool sendAll()
    {
        std::string_view rest = out_;
        while (!rest.empty()) {
            const ssize_t n = ::send(fd_, rest.data(), rest.size(), MSG_NOSIGNAL);
            if (n > 0)
                rest.remove_prefix(std::size_t(n));
            else if (n < 0 && (errno == EAGAIN || errno == EINTR) && wait(POLLOUT))
                continue;
            else
                return false;
        }
        out_.clear();
        return true;
    }

    // Reads what there is into in_; false on end, error or the deadline.
    bool fill()
    {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n > 0) {
                in_.append(buffer, std::size_t(n));
                return true;
            }
            if (n == 0 || (errno != EAGAIN && errno != EINTR) || !wait(POLLIN))
                return false;
        }
    }

    // The bus's answer to the authentication: OK, or the end.
    bool authenticated()
    {
        std::size_t end;
        while ((end = in_.find("\r\n")) == std::string::npos) {
            if (in_.size() > 4096 || !fill())
                return false;
        }
        accepted_ = in_.starts_with("OK ");
        in_.erase(0, end + 2);
        return accepted_;
    }

    // Reads one whole message and files it if it is a reply.
    bool readMessage()
    {
        while (in_.size() < 16) {
            if (!fill())
                return false;
        }
        const bool big = in_[0] == 'B';
        Reader head(in_, big);
        head.u32();
        const std::uint32_t bodyLength = head.u32().value_or(0);
        head.u32();
        const std::uint32_t fieldsLength = head.u32().value_or(0);
        if (bodyLength > kLargestMessage || fieldsLength > kLargestMessage)
            return false;
        const std::size_t headerEnd = (16 + std::size_t(fieldsLength) + 7) / 8 * 8;
        const std::size_t total = headerEnd + bodyLength;
        while (in_.size() < total) {
            if (!fill())
                return false;
        }
        Message m;
        m.type = std::uint8_t(in_[1]);
        m.bigEndian = big;
        Reader fields(std::string_view(in_).substr(0, 16 + fieldsLength), big);
        fields.u32(), fields.u32(), fields.u32(), fields.u32();
        while (fields.pos() < 16 + fieldsLength) {
            fields.align(8);
            const auto code = fields.u8();
            const auto type = fields.text(true);
            if (!code || !type || type->size() != 1)
                return false;
            const char t = (*type)[0];
            if (t == 'u' || t == 'b' || t == 'i') {
                const auto v = fields.u32();
                if (code == 5 && v)
                    m.replySerial = *v;
            } else if (t == 's' || t == 'o' || t == 'g') {
                const auto v = fields.text(t == 'g');
                if (!v)
                    return false;
                if (code == 8)
                    m.signature = *v;
            } else {
                return false;  // D-Bus header fields carry no other type
            }
        }
        m.body = in_.substr(headerEnd, bodyLength);
        in_.erase(0, total);
        if ((m.type == kMethodReturn || m.type == kError) && m.replySerial != 0)
            replies_[m.replySerial] = std::move(m);
        return true;
    }

    Clock::time_point deadline_;
    int fd_ = -1;
    std::uint32_t serial_ = 0;
    bool accepted_ = false;
    std::string out_, in_;
    std::map<std::uint32_t, Message> replies_;
};

namespace {

bool isReturn(const std::optional<Message> &m) { return m && m->type == kMethodReturn; }

// The boolean a reply carries, plain (b) or in a variant (v).
std::optional<bool> boolean(const std::optional<Message> &m)
{
    if (!isReturn(m))
        return std::nullopt;
    Reader r(m->body, m->bigEndian);
    if (m->signature == "v") {
        const auto inner = r.text(true);
        if (!inner || *inner != "b")
            return std::nullopt;
    } else if (m->signature != "b") {
        return std::nullopt;
    }
    const auto v = r.u32();
    return v ? std::optional<bool>(*v != 0) : std::nullopt;
}

std::optional<std::string> string(const std::optional<Message> &m)
{
    if (!isReturn(m) || m->signature != "s")
        return std::nullopt;
    return Reader(m->body, m->bigEndian).text();
}

constexpr std::string_view kBusName = "org.freedesktop.DBus", kBusPath = "/org/freedesktop/DBus";
constexpr std::string_view kA11yName = "org.a11y.Bus", kA11yPath = "/org/a11y/bus";
constexpr std::string_view kProperties = "org.freedesktop.DBus.Properties";

// The accessibility bus itself: it authenticates and answers Hello, and the
// registry on it answers a Ping, or the bus says no registry runs yet (Qt's
// bridge then starts one through the bus, which answers).
bool accessibilityBusAnswers(const std::string &address, Clock::time_point deadline)
{
    bool unknown = false;
    Link a(deadline);
    if (!a.open(socketAddresses(address, unknown)))
        return false;
    const std::uint32_t hello = a.call(kBusName, kBusPath, kBusName, "Hello");
    const std::uint32_t ping = a.call("org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                                      "org.freedesktop.DBus.Peer", "Ping");
    return isReturn(a.reply(hello)) && a.reply(ping).has_value();
}

}  // namespace

BusProbe::BusProbe(const std::string &sessionAddress, std::string accessibilityAddress,
                   Clock::time_point deadline)
    : accessibilityAddress_(std::move(accessibilityAddress)), deadline_(deadline)
{
    const std::vector<SocketAddress> session = socketAddresses(sessionAddress, unknownTransport_);
    unknownTransport_ = unknownTransport_ && session.empty();
    // Qt's bridge goes straight to a bus named outright and asks the
    // session bus nothing about accessibility.
    accessibilityPresent_ = !accessibilityAddress_.empty();
    if (unknownTransport_)
        return;
    auto s = std::make_unique<Link>(deadline);
    if (!s->open(session))
        return;
    const std::uint32_t hello = s->call(kBusName, kBusPath, kBusName, "Hello");
    const std::uint32_t owner = s->call(kBusName, kBusPath, kBusName, "NameHasOwner", {kA11yName});
    // Sent now, with the rest, and answered while Qt starts: where
    // org.a11y.Bus has no owner the bus itself answers them at once with an
    // error, starting nothing.
    enabled_ = s->call(kA11yName, kA11yPath, kProperties, "Get", {"org.a11y.Status", "IsEnabled"});
    reader_ = s->call(kA11yName, kA11yPath, kProperties, "Get",
                      {"org.a11y.Status", "ScreenReaderEnabled"});
    address_ = s->call(kA11yName, kA11yPath, kA11yName, "GetAddress");
    if (!isReturn(s->reply(hello)))
        return;
    const std::optional<bool> owned = boolean(s->reply(owner));
    if (!owned)
        return;
    sessionAnswers_ = true;
    if (!accessibilityPresent_ && *owned) {
        accessibilityPresent_ = true;
        session_ = std::move(s);
    }
}

BusProbe::~BusProbe() = default;

bool BusProbe::accessibilityAnswers()
{
    if (!accessibilityAddress_.empty())
        return accessibilityBusAnswers(accessibilityAddress_, deadline_);
    if (!session_)
        return true;
    const std::optional<bool> isEnabled = boolean(session_->reply(enabled_));
    const std::optional<bool> readerEnabled = boolean(session_->reply(reader_));
    const std::optional<std::string> a11yAddress = string(session_->reply(address_));
    if (!isEnabled || !readerEnabled || !a11yAddress)
        return false;
    // Qt's bridge joins the accessibility bus only once the status says
    // assistive technology listens; until then that bus cannot hold it up.
    return !(*isEnabled || *readerEnabled) || accessibilityBusAnswers(*a11yAddress, deadline_);
}

}  // namespace veltrano::qt
