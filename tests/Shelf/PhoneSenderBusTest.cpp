// Send to Phone against KDE Connect's daemon standing in on a private session bus: offered only
// with a reachable paired device, following the daemon and its devices, one share per file.
#include "QtTestSupport.h"
#include "Shelf/FileDrop.h"
#include "Shelf/PhoneSender.h"
#include "ShelfBus.h"

#include <gtest/gtest.h>

namespace orlet {
namespace {

using namespace std::chrono_literals;
using test::processUntil;

// Each test gets its own bus with a PhoneSender on it. changes records available() at every
// availableChanged signal, so a test sees the exact sequence of transitions and any repeated
// signal.
class PhoneSenderBus : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.ready()) << "dbus-daemon did not start";
        QObject::connect(&sender, &PhoneSender::availableChanged,
                         [this] { changes.push_back(sender.available()); });
    }

    bool startDaemon() {
        return bus.start(ORLET_KDECONNECT_TEMPLATE, PhoneSender::service.toStdString());
    }
    void setDevice(const QString& id, bool reachable, bool paired) {
        const QDBusMessage reply =
            bus.connection().call(QDBusMessage::createMethodCall(
                                      PhoneSender::service, PhoneSender::daemonPath,
                                      QStringLiteral("org.orlet.Test"), QStringLiteral("SetDevice"))
                                  << id << reachable << paired);
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    }
    QStringList shared(const QString& id) const {
        return bus.list(PhoneSender::service, PhoneSender::daemonPath, "Shared", {id});
    }
    bool logged(const test::LogCapture& log, const QString& text) const {
        return std::any_of(log.lines().begin(), log.lines().end(),
                           [&](const auto& line) { return line.message.contains(text); });
    }

    test::ShelfBus bus;
    // The sender is built from the bus's connection, so bus must be declared before it, since
    // members are constructed in declaration order.
    PhoneSender sender{bus.connection()};
    std::vector<bool> changes;
};

TEST_F(PhoneSenderBus, OfferedOnlyWhileAPairedDeviceIsReachable) {
    ASSERT_TRUE(startDaemon());
    sender.start();
    setDevice("stranger", true, false); // reachable, never paired
    setDevice("tablet", false, true);   // paired, out of reach
    setDevice("tablet", true, true);
    ASSERT_TRUE(processUntil([&] { return sender.available(); }));
    // Only the tablet's third change made a device both reachable and paired, so exactly one true
    // is expected.
    EXPECT_EQ(changes, std::vector{true}) << "neither the stranger nor the far tablet counted";

    setDevice("tablet", false, true);
    ASSERT_TRUE(processUntil([&] { return !sender.available(); }));
    setDevice("tablet", true, true);
    ASSERT_TRUE(processUntil([&] { return sender.available(); }));
    setDevice("tablet", true, false); // unpaired on the phone
    ASSERT_TRUE(processUntil([&] { return !sender.available(); }));
    setDevice("phone", true, true); // a new device, paired and in reach at once
    ASSERT_TRUE(processUntil([&] { return sender.available(); }));
    // Each change of the tablet and the arrival of phone gives exactly one signal, alternating
    // true and false.
    EXPECT_EQ(changes, (std::vector{true, false, true, false, true}));
}

TEST_F(PhoneSenderBus, FollowsTheDaemonComingAndGoing) {
    // The sender starts with no daemon on the bus and must pick it up when it appears later.
    sender.start();
    EXPECT_FALSE(sender.available());
    ASSERT_TRUE(startDaemon());
    setDevice("phone", true, true);
    ASSERT_TRUE(processUntil([&] { return sender.available(); }));

    // Ending the peer process takes the daemon off the bus, and the sender must notice it leaving.
    bus.peer.reset();
    ASSERT_TRUE(processUntil([&] { return !sender.available(); }));
    EXPECT_EQ(changes, (std::vector{true, false}));
}

TEST_F(PhoneSenderBus, SendsEachFileOnceToTheReachableDevice) {
    ASSERT_TRUE(startDaemon());
    setDevice("asleep", false, true);
    setDevice("phone", true, true);
    test::LogCapture log;
    // The web link is not shared but written to the log. The special bytes in the first path
    // travel percent-encoded.
    sender.send({FileDrop::fileUrl("/home/me/a b#%\xff.txt"), QUrl("https://example.org/page"),
                 FileDrop::fileUrl("/home/me/notes.md")});
    // Both files must reach phone, which is the only reachable paired device.
    ASSERT_TRUE(processUntil([&] { return shared("phone").size() >= 2; }));
    // Another file after those: whatever came of the first send has arrived by then.
    sender.send({FileDrop::fileUrl("/home/me/last")});
    ASSERT_TRUE(processUntil([&] { return shared("phone").size() >= 3; }));
    // Three shares in send order, each file once, and nothing for the web link.
    EXPECT_EQ(shared("phone"), (QStringList{"file:///home/me/a%20b%23%25%FF.txt",
                                            "file:///home/me/notes.md", "file:///home/me/last"}));
    EXPECT_TRUE(shared("asleep").isEmpty());
    EXPECT_TRUE(logged(log, "https://example.org/page"));
}

TEST_F(PhoneSenderBus, WithNowhereToSendNothingGoesAndTheLogSaysWhy) {
    struct Case {
        const char* name;
        bool daemon;
        QString reason;
    };
    const Case cases[] = {
        {"no daemon", false, "KDE Connect's daemon did not answer"},
        {"only a device out of reach", true, "no paired device is reachable"},
    };
    // bus.peer.reset() at the top of each pass stops the previous pass's daemon, so the no-daemon
    // case really has none.
    for (const auto& [name, daemon, reason] : cases) {
        SCOPED_TRACE(name);
        bus.peer.reset();
        if (daemon) {
            ASSERT_TRUE(startDaemon());
            setDevice("asleep", false, true);
        }
        sender.start();
        test::LogCapture log;
        sender.send({FileDrop::fileUrl("/home/me/photo.jpg")});
        // The log must give the reason and also name the file that was not sent.
        ASSERT_TRUE(processUntil([&] { return logged(log, reason); }));
        EXPECT_TRUE(logged(log, "file:///home/me/photo.jpg"));
        EXPECT_FALSE(sender.available());
        if (daemon) {
            EXPECT_TRUE(shared("asleep").isEmpty());
        }
    }
}

} // namespace
} // namespace orlet
