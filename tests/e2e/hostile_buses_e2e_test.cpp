// Peers that speak D-Bus wrongly in place of the desktop's buses, each case
// in surroundings of its own (hostile_peer.py): whatever the peer sends, and
// however much, the program shows its notice within the usual second, then
// Form1, ends by EXIT with status 0, and holds no more descriptors and not
// much more memory than a start without the peer. Where a working bus
// follows the peer in the address list, the program uses that bus.
#include "stand_ins.h"

#include <QLibraryInfo>
#include <QVersionNumber>

#include <string>
#include <string_view>

namespace veltrano::e2e {
namespace {

// Where the peer's address goes.
enum class Place {
    Session,     // DBUS_SESSION_BUS_ADDRESS
    AtSpi,       // AT_SPI_BUS_ADDRESS
    GetAddress,  // org.a11y.Bus's answer, accessibility on
};

struct HostileBus {
    const char *name;
    const char *peer;  // the case of hostile_peer.py
    Place place;
    bool thenWorking = false;  // a working bus listed after the peer
};

// The peers nobody connects to: a command, and listeners whose backlog is
// full.
bool neverReached(const HostileBus &b)
{
    const std::string peer = b.peer;
    return peer == "unixexec" || peer.ends_with("full-backlog");
}

constexpr Place kSession = Place::Session, kAtSpi = Place::AtSpi, kGet = Place::GetAddress;

const HostileBus kHostileBuses[] = {
    // What one message says of itself.
    {"BodyLengthLies", "body-length-lies", kSession},
    {"BodyLengthAllOnes", "body-length-all-ones", kSession},
    {"BodyLengthAllOnesOnAccessibilityBus", "body-length-all-ones", kAtSpi},
    {"BodyLengthAllOnesOnAccessibilityBusGiven", "body-length-all-ones", kGet},
    {"FieldsLengthLies", "fields-length-lies", kSession},
    {"FieldsLengthAllOnes", "fields-length-all-ones", kSession},
    {"StringLengthLies", "string-length-lies", kSession},
    {"ArrayLengthAllOnes", "array-length-all-ones", kSession},
    {"WrongEndianness", "wrong-endianness", kSession},
    {"WrongVersion", "wrong-version", kSession},
    {"UnterminatedString", "unterminated-string", kSession},
    {"UnterminatedHeaderString", "unterminated-header-string", kSession},
    {"DeepVariantBody", "deep-variant-body", kSession},
    {"DeepVariantBodyOnAccessibilityBusGiven", "deep-variant-body", kGet},
    {"DeepVariantHeaderField", "deep-variant-header-field", kSession},
    // Authentication.
    {"EndlessAuthenticationLine", "endless-auth-line", kSession},
    {"EndlessAuthenticationLineOnAccessibilityBusGiven", "endless-auth-line", kGet},
    {"Rejected", "rejected", kSession},
    {"RejectedOnAccessibilityBusGiven", "rejected", kGet},
    {"BadGuid", "bad-guid", kSession},
    {"UnaskedAgreeUnixFd", "unasked-agree-unix-fd", kSession},
    // Replies nobody asked for, and more than anyone can read.
    {"WrongSerials", "wrong-serials", kSession},
    {"EndlessWrongSerials", "endless-wrong-serials", kSession},
    {"EndlessWrongSerialsOnAccessibilityBus", "endless-wrong-serials", kAtSpi},
    {"EndlessWrongSerialsOnAccessibilityBusGiven", "endless-wrong-serials", kGet},
    {"FloodFromWriters", "flood", kSession},
    {"FloodFromWritersOnAccessibilityBus", "flood", kAtSpi},
    {"FloodFromWritersOnAccessibilityBusGiven", "flood", kGet},
    {"DescriptorsAttached", "descriptors", kSession},
    {"DescriptorsAttachedOnAccessibilityBus", "descriptors", kAtSpi},
    {"DescriptorsAttachedOnAccessibilityBusGiven", "descriptors", kGet},
    // Answers a byte at a time, done just past the deadline, or never.
    {"TrickledPastTheDeadline", "trickle", kSession},
    {"TrickledPastTheDeadlineOnAccessibilityBus", "trickle", kAtSpi},
    {"TrickledPastTheDeadlineOnAccessibilityBusGiven", "trickle", kGet},
    {"EndlessTrickle", "endless-trickle", kSession},
    {"EndlessTrickleOnAccessibilityBusGiven", "endless-trickle", kGet},
    // Transports that never answer, alone and before a working bus.
    {"SilentTcp", "tcp-silent", kSession},
    {"SilentTcpThenWorking", "tcp-silent", kSession, true},
    {"SilentTcpOnAccessibilityBus", "tcp-silent", kAtSpi},
    {"SilentTcpThenWorkingOnAccessibilityBus", "tcp-silent", kAtSpi, true},
    {"SilentTcpOnAccessibilityBusGiven", "tcp-silent", kGet},
    {"SilentTcpThenWorkingOnAccessibilityBusGiven", "tcp-silent", kGet, true},
    {"DroppingTcp", "tcp-drop", kSession},
    {"DroppingTcpThenWorking", "tcp-drop", kSession, true},
    {"DroppingTcpOnAccessibilityBus", "tcp-drop", kAtSpi},
    {"DroppingTcpThenWorkingOnAccessibilityBus", "tcp-drop", kAtSpi, true},
    {"DroppingTcpOnAccessibilityBusGiven", "tcp-drop", kGet},
    {"DroppingTcpThenWorkingOnAccessibilityBusGiven", "tcp-drop", kGet, true},
    {"TcpBacklogFull", "tcp-full-backlog", kSession},
    {"TcpBacklogFullThenWorking", "tcp-full-backlog", kSession, true},
    {"TcpBacklogFullOnAccessibilityBus", "tcp-full-backlog", kAtSpi},
    {"TcpBacklogFullThenWorkingOnAccessibilityBus", "tcp-full-backlog", kAtSpi, true},
    {"TcpBacklogFullOnAccessibilityBusGiven", "tcp-full-backlog", kGet},
    {"TcpBacklogFullThenWorkingOnAccessibilityBusGiven", "tcp-full-backlog", kGet, true},
    {"UnixBacklogFull", "unix-full-backlog", kSession},
    {"UnixBacklogFullThenWorking", "unix-full-backlog", kSession, true},
    {"UnixBacklogFullThenWorkingOnAccessibilityBus", "unix-full-backlog", kAtSpi, true},
    {"UnixBacklogFullThenWorkingOnAccessibilityBusGiven", "unix-full-backlog", kGet, true},
    {"Command", "unixexec", kSession},
    {"CommandThenWorking", "unixexec", kSession, true},
    {"CommandOnAccessibilityBus", "unixexec", kAtSpi},
    {"CommandThenWorkingOnAccessibilityBus", "unixexec", kAtSpi, true},
    {"CommandOnAccessibilityBusGiven", "unixexec", kGet},
    {"CommandThenWorkingOnAccessibilityBusGiven", "unixexec", kGet, true},
};

void PrintTo(const HostileBus &b, std::ostream *os) { *os << b.name; }

// The peak resident memory a hostile start may reach above the start it is
// compared with.
constexpr qint64 kMoreMemoryKb = 6 * 1024;

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer keeps freed memory in quarantine, so a start that reads
// and drops a flood of messages holds more without keeping any of it.
constexpr bool kPeakMeansKept = false;
#else
constexpr bool kPeakMeansKept = true;
#endif

class HostileBuses : public testing::TestWithParam<HostileBus> {};

TEST_P(HostileBuses, NoticeThenFormOneAndExitWithNothingLeft)
{
    const HostileBus &b = GetParam();
    static constexpr const char *kPlaces[] = {"session", "atspi", "get-address"};
    QStringList args{QString::fromLatin1(b.peer), QString::fromLatin1(kPlaces[int(b.place)])};
    if (b.thenWorking)
        args << QStringLiteral("then-working");
    StandIns peer(QStringLiteral(VELTRANO_HOSTILE_PEER), args);
    ASSERT_TRUE(peer.ready()) << "the peer did not start";
    XSession x;
    ASSERT_TRUE(x.ok()) << x.problem();

    const MeasuredStart plain = measuredStart(x, withoutServices());
    ASSERT_TRUE(plain.exitedNormally) << "a start without services failed";
    peer.forget();

    const MeasuredStart hostile = measuredStart(x, peer.env());
    EXPECT_TRUE(hostile.exitedNormally);
    EXPECT_LT(hostile.msToNotice, noticeBound(plain.msToNotice))
        << "the notice took " << hostile.msToNotice << " ms, " << plain.msToNotice
        << " ms without services";

    // The program's look at the buses tried the peer once, and never
    // handed it to Qt.
    const QStringList said = peer.said();
    const auto connections = said.count(QStringLiteral("asked socket"));
    EXPECT_LE(connections, 1) << said.join(", ").toStdString();
    if (!neverReached(b)) {
        EXPECT_GE(connections, 1) << "the peer was never tried";
    }
    if (std::string_view(b.peer) == "unixexec") {
        ASSERT_TRUE(peer.order("look", QStringLiteral("looked")));
        EXPECT_FALSE(peer.says(QStringLiteral("asked command"))) << "it ran the command";
    }
    if (b.thenWorking && b.place == Place::Session) {
        // Qt reads the status there itself, beside the look at the bus.
        const QString status = QStringLiteral("org.a11y.Status.IsEnabled");
        EXPECT_TRUE(XSession::waitFor([&] { return peer.askers(status).size() >= 2; }, kPatience))
            << peer.said().join(", ").toStdString();
    } else if (b.thenWorking) {
        // Qt connects to the working entry it is handed alone, besides the
        // look at it. Qt 6.4's bridge then stays off, as with that bus given
        // outright; from 6.8 on it joins.
        const QString hello = QStringLiteral("saw org.freedesktop.DBus.Hello");
        EXPECT_TRUE(XSession::waitFor([&] { return peer.said().count(hello) >= 2; }, kPatience))
            << "Qt did not connect to the working accessibility bus: "
            << peer.said().join(", ").toStdString();
        if (QLibraryInfo::version() >= QVersionNumber(6, 8)) {
            EXPECT_TRUE(XSession::waitFor(
                [&] { return peer.asked(QStringLiteral("org.a11y.atspi.Socket.Embed")); },
                kPatience))
                << "the program did not join the working accessibility bus: "
                << peer.said().join(", ").toStdString();
        }
    }

    const MeasuredStart compared =
        peer.baseline().isEmpty() ? plain : measuredStart(x, peer.baseline());
    ASSERT_TRUE(compared.exitedNormally) << "the start to compare with failed";
    EXPECT_EQ(hostile.descriptors, compared.descriptors);
    if (kPeakMeansKept) {
        EXPECT_LE(hostile.peakKb, compared.peakKb + kMoreMemoryKb)
            << "peak " << hostile.peakKb << " kB against " << compared.peakKb << " kB";
    }
}

INSTANTIATE_TEST_SUITE_P(Desktop, HostileBuses, testing::ValuesIn(kHostileBuses),
                         [](const testing::TestParamInfo<HostileBus> &i) {
                             return std::string(i.param.name);
                         });

}  // namespace
}  // namespace veltrano::e2e
