/*
 * Checks the application layer. AppDelegate filters and forwards URLs. The Services set that the
 * delegate builds is reachable through a static pointer only while the delegate lives. Registered
 * preference defaults hold until they are written, and updates start idempotently. A second
 * SingleInstance hands its URLs to the first over a shared path, and the view engine loads an
 * application's icon from its desktop entry. Tests that build a delegate first point
 * XDG_CONFIG_HOME at a temporary directory, so any settings the delegate loads come from there.
 */
#include "App/AppDelegate.h"
#include "App/Services.h"
#include "App/SingleInstance.h"
#include "App/Updates.h"
#include "Awake/KeepAwake.h"
#include "Notch/NotchCoordinator.h"
#include "Platform/DefaultsStore.h"
#include "Platform/DesktopEntries.h"
#include "Platform/Preferences.h"
#include "QtTestSupport.h"
#include "Style/views/ViewEngine.h"
#include "System/SystemMonitor.h"
#include "TemporaryDirectory.h"
#include "Today/FocusTimer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <fstream>
#include <gtest/gtest.h>

namespace orlet {
namespace {

TEST(AppDelegate, HandsOnlyOrletURLsToTheCoordinatorInOrder) {
    // The delegate loads the user's settings: keep them in a private folder.
    test::TemporaryDirectory config;
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.path().string()));
    AppDelegate delegate;
    QStringList handled;
    {
        test::LogCapture log;
        // Only URLs whose text begins with lowercase "orlet:" are taken, with or without "//". The
        // uppercase scheme, the https URL and the text with no scheme are all left out, and the
        // original order is kept.
        delegate.open({"orlet://expand", "https://example.org", "ORLET://collapse",
                       "orlet:tab?name=media", "no scheme", "orlet://toggle"});
        // The forwarded URLs are read back from log lines that begin "URL command ", keeping
        // everything from the third space-separated word on.
        for (const auto& line : log.lines()) {
            if (line.message.startsWith(QLatin1String("URL command "))) {
                handled << line.message.section(QLatin1Char(' '), 2);
            }
        }
    }
    EXPECT_EQ(handled, (QStringList{"orlet://expand", "orlet:tab?name=media", "orlet://toggle"}));
}

// Built with the delegate, gone with it; building starts nothing, and a second application
// object after the first builds its own set.
TEST(Services, AreBuiltOnceWithTheDelegateStartNothingAndAreSharedOnlyWhileTheyLive) {
    test::TemporaryDirectory config;
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.path().string()));
    EXPECT_EQ(Services::shared(), nullptr);
    // Two delegates in a row: each builds and publishes its own services and clears the shared
    // pointer when it is destroyed.
    for (int run = 0; run < 2; ++run) {
        AppDelegate delegate;
        Services* services = Services::shared();
        ASSERT_EQ(services, &delegate.services());
        EXPECT_TRUE(services->coordinator().controllers().empty()) << "no notch before start";
        EXPECT_FALSE(services->systemMonitor().isRunning());
        EXPECT_FALSE(services->keepAwake().isActive());
        // The timer's onChange stays null until start wires it up.
        EXPECT_EQ(services->focusTimer().onChange, nullptr) << "wired only by the start";
    }
    EXPECT_EQ(Services::shared(), nullptr);
}

TEST(Preferences, RegisteredDefaultsApplyUntilWritten) {
    test::TemporaryDirectory directory;
    DefaultsStore store(QString::fromStdString((directory.path() / "defaults.json").string()));
    // After registration the defaults can be read before any write, and a set value overrides its
    // default.
    Preferences::registerDefaults(store);
    EXPECT_EQ(store.boolValue("hud.show"), true);
    EXPECT_EQ(store.boolValue("hud.replaceSystem"), false);
    EXPECT_EQ(store.boolValue("alerts.enabled"), true);
    store.set("hud.show", false);
    EXPECT_EQ(store.boolValue("hud.show"), false);
}

TEST(Updates, StartsOnceAndHasNoControllerOnLinux) {
    Updates updates;
    updates.start();
    // A second start has no further effect, and on Linux no controller exists.
    updates.start();
    EXPECT_TRUE(updates.isStarted());
    EXPECT_EQ(updates.controller(), nullptr);
}

using test::processUntil;

TEST(SingleInstance, ASecondStartHandsItsURLsToTheFirst) {
    test::TemporaryDirectory directory;
    const QString path = QString::fromStdString((directory.path() / "instance").string());
    SingleInstance first(path);
    // While nobody listens, handOff returns false, so a caller can tell that it has to run as the
    // first instance itself.
    EXPECT_FALSE(first.handOff({})) << "nobody runs yet";
    ASSERT_TRUE(first.listen());
    QStringList received;
    first.onURLs = [&](const QStringList& urls) { received << urls; };

    SingleInstance second(path);
    EXPECT_TRUE(second.handOff({"orlet://expand", "orlet://tab/media"}));
    // Delivery is asynchronous, so processUntil runs events until both URLs have arrived.
    EXPECT_TRUE(processUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received, (QStringList{"orlet://expand", "orlet://tab/media"}));
}

TEST(SingleInstance, AStaleSocketDoesNotStopANewStart) {
    test::TemporaryDirectory directory;
    const QString path = QString::fromStdString((directory.path() / "instance").string());
    {
        // The first listener is destroyed at the end of this scope. The later handOff to the same
        // path then fails, and listen succeeds on it.
        SingleInstance gone(path);
        ASSERT_TRUE(gone.listen());
    }
    SingleInstance next(path);
    EXPECT_FALSE(next.handOff({"orlet://expand"}));
    EXPECT_TRUE(next.listen());
}

} // namespace
} // namespace orlet

namespace orlet {
namespace {

TEST(ViewEngine, AnApplicationsIconComesFromItsDesktopEntryAtTheAskedSize) {
    test::TemporaryDirectory directory;
    const auto applications = directory.path() / "applications";
    std::filesystem::create_directories(applications);
    // Writes a 128 by 128 green PNG and a desktop entry whose Icon is that file's absolute path,
    // plus a second entry with no Icon at all.
    const QString png = QString::fromStdString((directory.path() / "tool.png").string());
    QImage picture(128, 128, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(png));
    std::ofstream(applications / "org.example.Tool.desktop")
        << "[Desktop Entry]\nName=Tool\nIcon=" << png.toStdString() << "\n";
    std::ofstream(applications / "org.example.Bare.desktop") << "[Desktop Entry]\nName=Bare\n";
    const DesktopEntries entries({directory.path()});

    // The icon is scaled to the asked 32 by 32, and its centre stays green. An entry without an
    // Icon, or an id with no entry, gives a null image.
    const QImage icon = ViewEngine::appIcon(entries, QStringLiteral("org.example.Tool"), {32, 32});
    EXPECT_EQ(icon.size(), QSize(32, 32));
    EXPECT_EQ(icon.pixelColor(16, 16), QColor(Qt::green));
    EXPECT_TRUE(ViewEngine::appIcon(entries, QStringLiteral("org.example.Bare"), {}).isNull());
    EXPECT_TRUE(ViewEngine::appIcon(entries, QStringLiteral("org.example.None"), {}).isNull());
}

} // namespace
} // namespace orlet
