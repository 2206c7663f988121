/*
 * Checks how DesktopWallpaper turns the desktop's wallpaper settings into a local image and how an
 * Appearance follows that image. Parameterised cases cover the pure parsers: pathFromUri on URIs
 * and paths, PlasmaWallpaperConfig::imageIn on applet config text, and imageFileAt on package
 * folders. The fixture then runs GSettings on its in-memory backend with the real GNOME schemas
 * and writes the picture keys. It builds an Appearance on a DesktopWallpaper whose onChange is
 * wrapped to count reports, and polls the Qt event loop until the sampled colour has the hue of
 * the image written. SetUp must redirect the environment before any GSettings object is opened,
 * and every test after it relies on the backend check there.
 */
#include "Settings/DesktopWallpaper.h"

#include "Platform/DefaultsStore.h"
#include "QtTestSupport.h"
#include "Settings/Appearance.h"
#include "TemporaryDirectory.h"
#include "TestNames.h"
#include "WallpaperImages.h"

#include <QTest>
#include <QUrl>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>

#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace orlet {
namespace {

namespace fs = std::filesystem;

// Cases print as their sentence, not as their bytes.
template <typename Case>
requires requires(const Case& c) {
    c.sentence;
}
// The requires clause limits this overload to types with a `sentence` member, so UriCase and
// PlasmaCase pick it up through argument-dependent lookup in this namespace, while every other
// type keeps the framework's default printer.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.sentence;
}

// The wallpaper tests tell their images apart only by hue through test::similarHue, so this red
// matters as a hue distinct from the green, violet and yellow used below, not as an exact value.
const QColor red(220, 30, 30);

// A nullopt `expected` means pathFromUri must refuse the input rather than produce a path.
struct UriCase {
    const char* sentence;
    const char* uri;
    std::optional<QString> expected;
};

class WallpaperUris : public testing::TestWithParam<UriCase> {};

TEST_P(WallpaperUris, NameALocalFileOrNothing) {
    EXPECT_EQ(DesktopWallpaper::pathFromUri(QString::fromUtf8(GetParam().uri)),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WallpaperUris,
    testing::Values(
        UriCase{"quoted as gsettings prints it", "'file:///tmp/w/wall%20paper.png'",
                "/tmp/w/wall paper.png"},
        UriCase{"as GSettings answers", "file:///tmp/w/wall%20paper.png", "/tmp/w/wall paper.png"},
        UriCase{"UTF-8 percent-encoded", "file:///tmp/w/%E2%98%83.jpg",
                QString::fromUtf8("/tmp/w/\xe2\x98\x83.jpg")},
        UriCase{"an encoded slash stays in the name", "file:///tmp/w/a%2Fb.png", "/tmp/w/a/b.png"},
        UriCase{"localhost", "file://localhost/usr/share/backgrounds/x.png",
                "/usr/share/backgrounds/x.png"},
        UriCase{"a plain path", "/usr/share/wallpapers/Next/", "/usr/share/wallpapers/Next"},
        UriCase{"dot segments are resolved", "file:///tmp/w/../x.png", "/tmp/x.png"},
        UriCase{"another host", "file://server/share/x.png", std::nullopt},
        UriCase{"the web", "https://example.org/x.png", std::nullopt},
        UriCase{"a relative path", "wallpaper.png", std::nullopt},
        UriCase{"a relative file URI", "file:wallpaper.png", std::nullopt},
        UriCase{"nothing", "", std::nullopt}, UriCase{"nothing quoted", "''", std::nullopt}),
    test::SentenceName());

// `expected` is the Image value exactly as written, which can still be a file URI (see the first
// case), so turning it into a path is left to pathFromUri.
struct PlasmaCase {
    const char* sentence;
    const char* config;
    std::optional<QString> expected;
};

class PlasmaConfigs : public testing::TestWithParam<PlasmaCase> {};

TEST_P(PlasmaConfigs, NameTheFirstScreensImage) {
    EXPECT_EQ(PlasmaWallpaperConfig::imageIn(QString::fromUtf8(GetParam().config)),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlasmaConfigs,
                         testing::Values(PlasmaCase{"a panel and a desktop", R"(
[ActionPlugins][0]
RightButton;NoModifier=org.kde.contextmenu

[Containments][2]
formfactor=2
lastScreen=0
plugin=org.kde.panel
wallpaperplugin=org.kde.image

[Containments][2][Applets][3]
plugin=org.kde.plasma.kickoff

[Containments][7]
activityId=4f1e
formfactor=0
lastScreen=0
plugin=org.kde.plasma.folder
wallpaperplugin=org.kde.image

[Containments][7][Wallpaper][org.kde.image][General]
Image=file:///home/u/Pictures/lake.jpg
SlidePaths=/usr/share/wallpapers/
)",
                                                    "file:///home/u/Pictures/lake.jpg"},
                                         PlasmaCase{"the first screen before the second", R"(
[Containments][1]
lastScreen=1
wallpaperplugin=org.kde.image

[Containments][1][Wallpaper][org.kde.image][General]
Image=/home/u/second.png

[Containments][4]
lastScreen=0
wallpaperplugin=org.kde.image

[Containments][4][Wallpaper][org.kde.image][General]
Image=/home/u/first.png
)",
                                                    "/home/u/first.png"},
                                         PlasmaCase{"a slideshow leaves its old image behind", R"(
[Containments][1]
lastScreen=0
wallpaperplugin=org.kde.slideshow

[Containments][1][Wallpaper][org.kde.image][General]
Image=/home/u/stale.png
)",
                                                    std::nullopt},
                                         PlasmaCase{"an expanded key with escapes", R"(
[Containments][1][Wallpaper][org.kde.image][General]
Image[$e]=/home/u/My\sPictures\\a.png
)",
                                                    "/home/u/My Pictures\\a.png"},
                                         PlasmaCase{"an image key outside the wallpaper group", R"(
[Containments][1]
Image=/home/u/no.png

[Containments][1][Wallpaper][org.kde.color][General]
Image=/home/u/no.png
)",
                                                    std::nullopt},
                                         PlasmaCase{"no file at all", "", std::nullopt}),
                         test::SentenceName());

// imageFileAt resolves a package folder through contents/images to the file whose name states the
// largest size, here 3840x2160 over 1920x1080 and 1280x800. A name without a size, such as
// screenshot.png, is not chosen, and a folder that does not exist gives nullopt.
TEST(DesktopWallpaperFiles, APackageFolderStandsForItsLargestImage) {
    test::TemporaryDirectory directory;
    const fs::path images = directory.path() / "Next" / "contents" / "images";
    fs::create_directories(images);
    // Each file holds one byte, not image data, so the choice can rest only on the names.
    for (const char* name : {"1280x800.png", "3840x2160.png", "1920x1080.png", "screenshot.png"}) {
        std::ofstream(images / name) << "x";
    }
    EXPECT_EQ(
        DesktopWallpaper::imageFileAt(QString::fromStdString((directory.path() / "Next").string())),
        QString::fromStdString((images / "3840x2160.png").string()));
    EXPECT_EQ(
        DesktopWallpaper::imageFileAt(QString::fromStdString((directory.path() / "gone").string())),
        std::nullopt);
}

// g_settings_new aborts the process for a schema it cannot find, so GnomeWallpaperSettings has to
// report the schema as unavailable and give no picture rather than open it.
TEST(GnomeWallpaperSettingsTest, AMissingSchemaIsAnAbsentSettingNotAnAbort) {
    GnomeWallpaperSettings settings(QStringLiteral("org.brambleowl.orlet.no-such-schema"));
    EXPECT_FALSE(settings.isAvailable());
    EXPECT_EQ(settings.pictureUri(), std::nullopt);
}

// Sets environment variables for one test and puts the old values back.
class ScopedEnvironment {
public:
    // The original value is saved only the first time a name is set. Setting XDG_CURRENT_DESKTOP
    // to GNOME in SetUp and then to KDE in a test still restores whatever it was before SetUp.
    void set(const char* name, const std::string& value) {
        if (!saved_.contains(name)) {
            const char* old = std::getenv(name);
            // The value is copied at once because a later setenv may invalidate the pointer getenv
            // returned; nullopt records that the variable was not set.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        setenv(name, value.c_str(), 1);
    }
    // A name saved as nullopt is removed with unsetenv, so a variable the test created does not
    // outlive it.
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }

private:
    // Keyed by variable name; the value is the one before the first set, nullopt when there was
    // none.
    std::map<std::string, std::optional<std::string>> saved_;
};

// Deleter for unique_ptr, so GSettings handles drop their reference with g_object_unref rather
// than being deleted.
struct ObjectRelease {
    void operator()(gpointer object) const { g_object_unref(object); }
};

// GSettings in memory with the real desktop schemas: the test writes GNOME's keys as the
// desktop's settings panel would, and nothing reaches the user's own settings.
class DesktopWallpaperTest : public testing::Test {
protected:
    // The variables are set before any GSettings object is opened. The default backend is chosen
    // once per process, and a handle opened earlier on another backend would reach the user's real
    // settings; the assertion below refuses to go on in that case. XDG_CONFIG_HOME points into the
    // temporary directory, where the Plasma test writes its applet config.
    void SetUp() override {
        environment_.set("GSETTINGS_BACKEND", "memory");
        environment_.set("XDG_CONFIG_HOME", (directory_.path() / "config").string());
        environment_.set("XDG_CURRENT_DESKTOP", "GNOME");
        // The Plasma test writes its config file straight into this folder, and ofstream does not
        // create folders.
        fs::create_directories(directory_.path() / "config");
        background_ = open("org.gnome.desktop.background");
        interface_ = open("org.gnome.desktop.interface");
        if (!background_ || !interface_) {
            GTEST_SKIP() << "the GNOME desktop schemas are not installed "
                            "(Debian package gsettings-desktop-schemas)";
        }
        GObject* backend = nullptr;
        // g_object_get hands back a new reference for an object property, so it is released once
        // its type name is read.
        g_object_get(background_.get(), "backend", &backend, nullptr);
        // No backend at all gives an empty name, which fails the assertion below.
        const std::string backendType = backend ? G_OBJECT_TYPE_NAME(backend) : "";
        if (backend) {
            g_object_unref(backend);
        }
        // Never the user's own settings.
        ASSERT_EQ(backendType, "GMemorySettingsBackend")
            << "GSettings was opened on another backend before this test";
        // Both picture keys are emptied and the colour scheme reset, so each test starts with no
        // picture and the schema's default scheme whatever an earlier test in the process wrote.
        for (const char* key : {"picture-uri", "picture-uri-dark"}) {
            g_settings_set_string(background_.get(), key, "");
        }
        g_settings_reset(interface_.get(), "color-scheme");
        // Draining here keeps the signals of these resets from reaching the DesktopWallpaper that
        // follow() creates.
        settle();
    }

    // The schema is looked up, recursively through parent sources, before g_settings_new, which
    // would abort on an unknown id; nullptr means the schema is missing. The lookup's reference is
    // dropped at once because only the schema's presence matters.
    static std::unique_ptr<GSettings, ObjectRelease> open(const char* schema) {
        GSettingsSchemaSource* source = g_settings_schema_source_get_default();
        GSettingsSchema* found =
            source ? g_settings_schema_source_lookup(source, schema, TRUE) : nullptr;
        if (found == nullptr) {
            return nullptr;
        }
        g_settings_schema_unref(found);
        return std::unique_ptr<GSettings, ObjectRelease>(g_settings_new(schema));
    }

    // The pending "changed" signals of earlier writes go before the test watches.
    static void settle() {
        // g_main_context_iteration on the default context with FALSE dispatches what is ready
        // without blocking and returns whether it dispatched anything, so the loop ends once
        // nothing is pending.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
    }

    // Writes a one-colour image into the temporary directory through the test helper and returns
    // its path.
    QString image(const std::string& name, const QColor& colour) const {
        return test::writeWallpaper(directory_.path() / name, colour);
    }
    // FullyEncoded turns the space in names like "wall paper.png" into %20, so the stored URI also
    // exercises DesktopWallpaper's decoding.
    static std::string uriOf(const QString& path) {
        return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded).toStdString();
    }
    void setGnome(const char* key, const std::string& value) {
        g_settings_set_string(background_.get(), key, value.c_str());
    }

    // An appearance following the desktop's wallpaper, counting the desktop's change reports.
    Appearance& follow() {
        // The order matters. The accent is set to follow the wallpaper before the Appearance is
        // built, so its first reading already samples the image. The handler is wrapped only after
        // construction: whatever onChange holds once the Appearance exists is moved into the
        // wrapper and still called after each count, so the appearance keeps sampling while
        // changes_ counts every report.
        wallpaper_ = std::make_unique<DesktopWallpaper>();
        WallpaperSource& source = *wallpaper_;
        store_ = std::make_unique<DefaultsStore>(
            QString::fromStdString((directory_.path() / "defaults.json").string()));
        store_->set(QStringLiteral("look.accent"), Appearance::wallpaperAccentID);
        appearance_ = std::make_unique<Appearance>(Appearance::Environment{*store_, source, {}});
        auto sample = std::move(source.onChange);
        source.onChange = [this, sample] {
            ++changes_;
            sample();
        };
        return *appearance_;
    }
    // Until the appearance's colour has the hue of `colour`, with events running.
    bool follows(const QColor& colour) const {
        // qWaitFor processes events while it polls, for at most 10000 ms. It returns true as soon
        // as a colour is present with a similar hue, and false on timeout or while the appearance
        // has no colour.
        return QTest::qWaitFor(
            [&] {
                const std::optional<QColor> now = appearance_->wallpaperColor();
                return now && test::similarHue(*now, colour);
            },
            10000);
    }

    // Members are destroyed in reverse order: appearance_ goes before the store and wallpaper it
    // was built on, and environment_ is restored last, after the directory and GSettings handles
    // are gone.
    ScopedEnvironment environment_;
    test::TemporaryDirectory directory_;
    std::unique_ptr<GSettings, ObjectRelease> background_;
    std::unique_ptr<GSettings, ObjectRelease> interface_;
    std::unique_ptr<DefaultsStore> store_;
    std::unique_ptr<DesktopWallpaper> wallpaper_;
    std::unique_ptr<Appearance> appearance_;
    // Counts onChange reports from the DesktopWallpaper since follow(); it stays 0 before
    // follow().
    int changes_ = 0;
};

TEST_F(DesktopWallpaperTest, GnomesPictureIsFollowedThroughGSettings) {
    // The picture is set before follow(), so the first reading, not a change report, has to find
    // it.
    setGnome("picture-uri", uriOf(image("wall paper.png", red)));
    Appearance& appearance = follow();
    ASSERT_TRUE(follows(red));

    setGnome("picture-uri", uriOf(image("green wall.png", test::green)));
    EXPECT_TRUE(follows(test::green));

    // The dark picture counts only while the desktop prefers dark.
    setGnome("picture-uri-dark", uriOf(image("dark.png", test::violet)));
    // The green picture and the dark picture give at least two reports. Once sampling has settled
    // the accent must still be green, because the default colour scheme does not prefer dark.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return changes_ >= 2 && !appearance.isSamplingWallpaper(); }, 10000));
    EXPECT_PRED2(test::similarHue, appearance.accent(), test::green);
    // Only the interface schema's colour-scheme key changes here, and the dark picture has to take
    // over from it.
    g_settings_set_string(interface_.get(), "color-scheme", "prefer-dark");
    EXPECT_TRUE(follows(test::violet));

    // An unreadable picture keeps the colour.
    const int before = changes_;
    setGnome("picture-uri-dark", "file:///nonexistent/orlet/wall.png");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return changes_ > before && !appearance.isSamplingWallpaper(); }, 10000));
    EXPECT_PRED2(test::similarHue, appearance.accent(), test::violet);
}

TEST_F(DesktopWallpaperTest, NoPictureLeavesTheAccentBlue) {
    // An https URI names no local file, so there is no image path and the accent stays at the
    // fallback value asserted below.
    setGnome("picture-uri", "https://example.org/wall.png");
    EXPECT_EQ(follow().accent(), QColor(122, 167, 255));
    EXPECT_EQ(wallpaper_->imagePath(), std::nullopt);
}

// Plasma's desktop: its config file names the image before GNOME's key does.
TEST_F(DesktopWallpaperTest, PlasmasConfigIsWatched) {
    // Set after SetUp; ScopedEnvironment still restores the value from before the test, not GNOME.
    environment_.set("XDG_CURRENT_DESKTOP", "KDE");
    const QColor yellow(250, 200, 20);
    // The GNOME key names a yellow image. Red must still win while the Plasma config exists, and
    // yellow shows only once that file is removed.
    setGnome("picture-uri", uriOf(image("gnome.png", yellow)));
    const fs::path config =
        directory_.path() / "config" / "plasma-org.kde.plasma.desktop-appletsrc";
    // Writes a minimal applets file: one containment on screen 0 with the image plugin and the
    // given Image value.
    const auto writeConfig = [&](const fs::path& path, const std::string& imageSetting) {
        std::ofstream(path) << "[Containments][1]\nlastScreen=0\nwallpaperplugin=org.kde.image\n\n"
                               "[Containments][1][Wallpaper][org.kde.image][General]\nImage="
                            << imageSetting << "\n";
    };
    writeConfig(config, uriOf(image("red wall.png", red)));

    follow();
    ASSERT_TRUE(follows(red));

    // Saved the way Plasma saves: a new file renamed over the old one.
    writeConfig(config.string() + ".new", uriOf(image("green.png", test::green)));
    // The rename puts a new file at the same path instead of editing the old one, so this checks
    // that a replaced file is noticed, not only an edited one.
    fs::rename(config.string() + ".new", config);
    EXPECT_TRUE(follows(test::green));

    // Removed: GNOME's setting is all that is left.
    fs::remove(config);
    EXPECT_TRUE(follows(yellow));

    // Written again, naming a wallpaper package by its folder.
    const fs::path package = directory_.path() / "Violet" / "contents" / "images";
    fs::create_directories(package);
    test::writeWallpaper(package / "1920x1080.png", test::violet);
    // A plain folder path with a trailing slash, not a URI; the package's only image,
    // 1920x1080.png, has to be found through imageFileAt.
    writeConfig(config, (directory_.path() / "Violet").string() + "/");
    EXPECT_TRUE(follows(test::violet));

    // Then changed in place.
    writeConfig(config, uriOf(image("red again.png", red)));
    EXPECT_TRUE(follows(red));
}

} // namespace
} // namespace orlet
