/*
 * Tests Appearance, which keeps surface, accent, edge, corners and the app-colours flag in a
 * DefaultsStore and derives the accent and surface tint from them. The fixture writes a defaults
 * file, builds a store on a ManualClock, and builds an Appearance with a fake wallpaper source and
 * a callback returning the test's music tint. reload rebuilds both to check persistence. Tests
 * cover fallbacks for bad stored values, writing and notifying only on change, presets, activity
 * colours, the music-driven tint, and wallpaper sampling that finishes on the event loop.
 */
#include "Settings/Appearance.h"

#include "FakeWallpaperSource.h"
#include "FileWrites.h"
#include "Platform/DefaultsStore.h"
#include "Platform/ManualClock.h"
#include "PropertyWatch.h"
#include "QmlEnums.h"
#include "QtTestSupport.h"
#include "TemporaryDirectory.h"
#include "TestNames.h"
#include "WallpaperImages.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

namespace orlet {
namespace {

namespace fs = std::filesystem;
using Surface = Appearance::Surface;
using Edge = Appearance::Edge;
using Corners = Appearance::Corners;

// Cases print as their sentence, not as their bytes.
template <typename Case>
requires requires(const Case& c) {
    c.sentence;
}
// The constraint limits this overload to types with a `sentence` member; it sits in the same
// namespace as the case structs, so argument-dependent lookup finds it.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.sentence;
}

// The accent drawn by the fallback "blue" id, as the loading cases show.
const QColor blue(122, 167, 255);
const QColor pink(244, 114, 182);
// Used as a wallpaper colour and as a music tint.
const QColor red(220, 30, 30);

// The fields loaded from the defaults, compared as one.
struct Look {
    Surface surface = Surface::black;
    QString accentID = QStringLiteral("blue");
    Edge edge = Edge::none;
    Corners corners = Corners::round;
    bool appColors = true;

    bool operator==(const Look&) const = default;
};

// Printed as raw names joined by slashes, so a failed comparison shows every field.
void PrintTo(const Look& look, std::ostream* out) {
    *out << rawValue(look.surface) << "/" << look.accentID.toStdString() << "/"
         << rawValue(look.edge) << "/" << rawValue(look.corners) << "/"
         << (look.appColors ? "appColors" : "noAppColors");
}

// Collects the five stored choices in Look's field order for comparison as one value.
Look lookOf(const Appearance& appearance) {
    return {appearance.surface(), appearance.accentID(), appearance.edge(), appearance.corners(),
            appearance.appColors()};
}

// An appearance over a defaults file and a wallpaper of the test's own.
class AppearanceTest : public testing::Test {
protected:
    Appearance& load(const std::string& json = "{}") {
        fs::create_directories(file().parent_path());
        std::ofstream(file(), std::ios::binary) << json;
        return reload();
    }
    Appearance& reload() {
        // The appearance is dropped before the store because it is built over *store_; dropping
        // the store first would leave it referring to a destroyed store.
        appearance_.reset();
        store_.reset(); // writes what is pending before the next store reads
        store_ = std::make_unique<DefaultsStore>(QString::fromStdString(file().string()), clock_);
        appearance_ = std::make_unique<Appearance>(
            Appearance::Environment{*store_, wallpaper_, [this] { return musicTint_; }});
        return *appearance_;
    }
    QJsonObject stored() const {
        std::ifstream in(file(), std::ios::binary);
        const std::string text(std::istreambuf_iterator<char>(in), {});
        return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
    }
    // Writes a one-colour wallpaper image and returns its path for the fake source.
    QString image(const std::string& name, const QColor& colour) const {
        return test::writeWallpaper(directory_.path() / name, colour);
    }
    QString notAnImage() const {
        // A file named like an image but holding text, so decoding it fails.
        const fs::path path = directory_.path() / "broken.png";
        std::ofstream(path, std::ios::binary) << "not an image";
        return QString::fromStdString(path.string());
    }

    fs::path file() const { return directory_.path() / "defaults.json"; }

    // Runs the event loop until the wallpaper's sample has landed.
    bool sampled() const {
        // Waits up to 10000 ms and returns false on timeout; the ASSERT_TRUE calls turn that into
        // a failure.
        return QTest::qWaitFor([this] { return !appearance_->isSamplingWallpaper(); }, 10000);
    }

    test::TemporaryDirectory directory_;
    test::FakeWallpaperSource wallpaper_;
    // Empty means nothing playing.
    std::optional<QColor> musicTint_;
    ManualClock clock_;
    std::unique_ptr<DefaultsStore> store_;
    std::unique_ptr<Appearance> appearance_;
};

// `accent` is the colour drawn, separate from the stored id in `expected`.
struct LoadCase {
    const char* sentence;
    const char* json;
    Look expected;
    QColor accent;
};

class AppearanceLoading : public AppearanceTest, public testing::WithParamInterface<LoadCase> {};

TEST_P(AppearanceLoading, FallsBackForAbsentUnknownOrMistypedValues) {
    const Appearance& appearance = load(GetParam().json);
    EXPECT_EQ(lookOf(appearance), GetParam().expected);
    EXPECT_EQ(appearance.accent(), GetParam().accent);
}

// Designated initializers override one field and keep the other fallbacks. An unknown or empty
// accent id is kept as stored but draws blue, while an accent of the wrong type is replaced by the
// fallback id.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppearanceLoading,
    testing::Values(
        LoadCase{"nothing stored", "{}", {}, blue},
        LoadCase{"every key stored",
                 R"({"look.surface": "music", "look.accent": "pink", "look.edge": "glow",
                     "look.corners": "soft", "look.appColors": false})",
                 {Surface::music, "pink", Edge::glow, Corners::soft, false},
                 pink},
        LoadCase{"an unknown surface is black", R"({"look.surface": "chrome"})", {}, blue},
        LoadCase{"a surface of another type is black", R"({"look.surface": 2})", {}, blue},
        LoadCase{"an accent that is no id is kept but draws blue",
                 R"({"look.accent": "teal"})",
                 {.accentID = "teal"},
                 blue},
        LoadCase{"an empty accent is kept", R"({"look.accent": ""})", {.accentID = ""}, blue},
        LoadCase{"an accent of another type is blue", R"({"look.accent": 5})", {}, blue},
        LoadCase{"an unknown edge is none", R"({"look.edge": "thick"})", {}, blue},
        LoadCase{"an edge of another type is none", R"({"look.edge": true})", {}, blue},
        LoadCase{"line edge", R"({"look.edge": "line"})", {.edge = Edge::line}, blue},
        LoadCase{"unknown corners are round", R"({"look.corners": "huge"})", {}, blue},
        LoadCase{
            "tight corners", R"({"look.corners": "tight"})", {.corners = Corners::tight}, blue},
        LoadCase{"app colours as a string stay on", R"({"look.appColors": "no"})", {}, blue},
        LoadCase{"app colours as a number stay on", R"({"look.appColors": 0})", {}, blue},
        LoadCase{"a wallpaper accent with no wallpaper draws blue",
                 R"({"look.accent": "wallpaper"})",
                 {.accentID = "wallpaper"},
                 blue}),
    test::SentenceName());

TEST_F(AppearanceTest, EverySetterIsWrittenAndTheNextStartReadsIt) {
    Appearance& appearance = load();
    appearance.setSurface(Surface::glass);
    appearance.setAccentID(QStringLiteral("cyan"));
    appearance.setEdge(Edge::line);
    appearance.setCorners(Corners::tight);
    appearance.setAppColors(false);
    // Advancing past the write interval lets held-back writes land before the file is read.
    clock_.advance(DefaultsStore::writeInterval);

    const QJsonObject json = stored();
    EXPECT_EQ(json.value("look.surface"), QJsonValue("glass"));
    EXPECT_EQ(json.value("look.accent"), QJsonValue("cyan"));
    EXPECT_EQ(json.value("look.edge"), QJsonValue("line"));
    EXPECT_EQ(json.value("look.corners"), QJsonValue("tight"));
    EXPECT_EQ(json.value("look.appColors"), QJsonValue(false));
    EXPECT_EQ(lookOf(reload()), (Look{Surface::glass, "cyan", Edge::line, Corners::tight, false}));
    // Tight corners give a bottom radius of 16, as the property test below also shows.
    EXPECT_EQ(appearance_->bottomRadius(), 16);
}

TEST_F(AppearanceTest, ViewsReadAndSetTheLookByRawName) {
    Appearance& appearance = load(R"({"look.surface": "glass", "look.corners": "soft"})");
    // Views read the surface by raw name, and soft corners report a radius of 38.
    EXPECT_EQ(appearance.property("surface"), QVariant("glass"));
    EXPECT_EQ(appearance.property("bottomRadius"), QVariant(38.0));

    QSignalSpy corners(&appearance, &Appearance::cornersChanged);
    EXPECT_TRUE(appearance.setProperty("corners", "tight"));
    EXPECT_TRUE(appearance.setProperty("edge", "glow"));
    appearance.setProperty("surface", "chrome"); // no such surface: ignored
    EXPECT_EQ(corners.count(), 1);
    // Tight corners read back as a radius of 16 through the property system.
    EXPECT_EQ(appearance.property("bottomRadius"), QVariant(16.0));
    EXPECT_EQ(lookOf(reload()),
              (Look{.surface = Surface::glass, .edge = Edge::glow, .corners = Corners::tight}));
}

// Each setter gets the value already loaded, so neither a write nor a signal may follow; the flush
// forces out anything pending first.
TEST_F(AppearanceTest, TheCurrentValueIsNeitherWrittenNorAnnounced) {
    Appearance& appearance = load();
    test::FileWrites writes(file());
    QSignalSpy surface(&appearance, &Appearance::surfaceChanged);
    QSignalSpy accentID(&appearance, &Appearance::accentIDChanged);
    QSignalSpy corners(&appearance, &Appearance::cornersChanged);
    QSignalSpy accent(&appearance, &Appearance::accentChanged);
    QSignalSpy tint(&appearance, &Appearance::surfaceTintChanged);

    appearance.setSurface(Surface::black);
    appearance.setAccentID(QStringLiteral("blue"));
    appearance.setCorners(Corners::round);
    appearance.setEdge(Edge::none);
    appearance.setAppColors(true);

    store_->flush();
    EXPECT_EQ(writes.count(), 0);
    EXPECT_EQ(surface.count() + accentID.count() + corners.count() + accent.count() + tint.count(),
              0);
}

// The accent signal follows the drawn colour, not the id: teal draws blue just as the fallback
// did, so only accentIDChanged fires. Pink moves both the accent and the tint on the default
// surface.
TEST_F(AppearanceTest, TheDerivedColoursNotifyOnlyWhenTheyMove) {
    Appearance& appearance = load();
    QSignalSpy accentID(&appearance, &Appearance::accentIDChanged);
    QSignalSpy accent(&appearance, &Appearance::accentChanged);
    QSignalSpy tint(&appearance, &Appearance::surfaceTintChanged);

    // Another id that still draws blue.
    appearance.setAccentID(QStringLiteral("teal"));
    EXPECT_EQ(accentID.count(), 1);
    EXPECT_EQ(accent.count(), 0);
    EXPECT_EQ(tint.count(), 0);

    appearance.setAccentID(QStringLiteral("pink"));
    EXPECT_EQ(accent.count(), 1);
    EXPECT_EQ(tint.count(), 1);
    EXPECT_EQ(appearance.property("accent").value<QColor>(), pink);
}

TEST_F(AppearanceTest, APresetIsAppliedInOrderAndIsTheOnlyCurrentOne) {
    Appearance& appearance = load();
    std::vector<std::string> order;
    QObject::connect(&appearance, &Appearance::surfaceChanged, [&] { order.push_back("surface"); });
    QObject::connect(&appearance, &Appearance::accentIDChanged, [&] { order.push_back("accent"); });
    QObject::connect(&appearance, &Appearance::edgeChanged, [&] { order.push_back("edge"); });
    QObject::connect(&appearance, &Appearance::cornersChanged, [&] { order.push_back("corners"); });

    // Signals arrive in the order surface, accent, edge, corners.
    appearance.apply(Appearance::presets()[2]); // Aurora changes all four
    EXPECT_EQ(order, (std::vector<std::string>{"surface", "accent", "edge", "corners"}));

    // After each preset is applied, only that preset reports as current, so no two presets share
    // all their values.
    for (const Appearance::Preset& applied : Appearance::presets()) {
        appearance.apply(applied);
        for (const Appearance::Preset& other : Appearance::presets()) {
            EXPECT_EQ(appearance.isCurrent(other), other == applied)
                << applied.name.toStdString() << " applied, asked about "
                << other.name.toStdString();
        }
    }
    // Preset names match exactly; the near spelling without the escaped bytes is refused.
    EXPECT_TRUE(appearance.applyPreset(QString::fromUtf8("Ros\xc3\xa9")));
    EXPECT_TRUE(appearance.isCurrentPreset(QString::fromUtf8("Ros\xc3\xa9")));
    EXPECT_FALSE(appearance.applyPreset(QStringLiteral("Rose")));
    EXPECT_EQ(lookOf(reload()), (Look{Surface::tinted, "pink", Edge::line, Corners::round, true}));
}

// `expected` is empty when no keyword matches.
struct AppColorCase {
    const char* sentence;
    const char* title;
    const char* appName;
    std::optional<QColor> expected;
};

class AppColors : public testing::TestWithParam<AppColorCase> {};

TEST_P(AppColors, TheFirstKeywordOfTheTableWinsTitleBeforeApp) {
    EXPECT_EQ(Appearance::appColor(QString::fromUtf8(GetParam().title),
                                   QString::fromUtf8(GetParam().appName)),
              GetParam().expected);
}

// Keywords are tried in table order, the title before the app name, and case is ignored; so a
// title holding two keywords takes the colour of the one listed first in the table.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppColors,
    testing::Values(
        AppColorCase{"an agent named in the title", "Claude Code", "Terminal", QColor(0xE8845C)},
        AppColorCase{"the keyword test", "Running tests", "zsh", QColor(0x2DD4BF)},
        AppColorCase{"nothing known", "Done", "Finder", std::nullopt},
        AppColorCase{"the title beats the app name", "Deploying", "Claude", QColor(0xFB923C)},
        AppColorCase{"the app name when the title says nothing", "Thinking", "CODEX",
                     QColor(0x34D399)},
        AppColorCase{"table order, not position in the title", "Downloading tests", "",
                     QColor(0x2DD4BF)},
        AppColorCase{"upper case in the title", "GEMINI review", "", QColor(0x7C9CFF)}),
    test::SentenceName());

// With app colours on, a known activity gets its own colour and an unknown one the accent; with
// them off, every activity gets the accent.
TEST_F(AppearanceTest, ActivitiesUseTheAccentWhenAppColoursAreOffOrUnknown) {
    Appearance& appearance = load(R"({"look.accent": "pink"})");
    EXPECT_EQ(appearance.activityColor("Claude Code", "Terminal"), QColor(0xE8845C));
    EXPECT_EQ(appearance.activityColor("Done", "Finder"), pink);
    appearance.setAppColors(false);
    EXPECT_EQ(appearance.activityColor("Claude Code", "Terminal"), pink);
}

struct TintCase {
    const char* sentence;
    Surface surface;
    std::optional<QColor> musicTint;
    QColor expected;
};

class SurfaceTints : public AppearanceTest, public testing::WithParamInterface<TintCase> {};

// Only the music surface takes the music tint, and only while there is one; otherwise the tint is
// the accent.
TEST_P(SurfaceTints, FollowTheMusicOnlyOnTheMusicSurface) {
    musicTint_ = GetParam().musicTint;
    Appearance& appearance = load(R"({"look.accent": "pink"})");
    appearance.setSurface(GetParam().surface);
    EXPECT_EQ(appearance.surfaceTint(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SurfaceTints,
    testing::Values(TintCase{"music with a tint", Surface::music, red, red},
                    TintCase{"music with nothing playing", Surface::music, std::nullopt, pink},
                    TintCase{"tinted ignores the music", Surface::tinted, red, pink},
                    TintCase{"black ignores the music", Surface::black, red, pink}),
    test::SentenceName());

TEST_F(AppearanceTest, AChangedMusicTintReachesTheSurfaceTintsObservers) {
    Appearance& appearance = load(R"({"look.surface": "music"})");
    QSignalSpy tint(&appearance, &Appearance::surfaceTintChanged);

    musicTint_ = red;
    // Reads the callback again; repeating it with an unchanged tint sends nothing.
    appearance.musicTintChanged();
    EXPECT_EQ(tint.count(), 1);
    EXPECT_EQ(appearance.surfaceTint(), red);

    appearance.musicTintChanged(); // the same tint again
    EXPECT_EQ(tint.count(), 1);

    appearance.setSurface(Surface::tinted);
    // Leaving the music surface moves the tint from red back to the accent, hence the second
    // signal.
    EXPECT_EQ(tint.count(), 2);
    musicTint_ = pink;
    appearance.musicTintChanged(); // not shown on this surface
    EXPECT_EQ(tint.count(), 2);

    appearance.setSurface(Surface::music);
    appearance.setMusicTint({}); // the application unhooks the music
    // Once unhooked, the pink in musicTint_ is not read and the tint falls back to the accent.
    EXPECT_EQ(appearance.surfaceTint(), blue);
}

TEST_F(AppearanceTest, AWallpaperAccentTakesTheWallpapersColourAtLoad) {
    // A file name with a space; sampled colours are compared by hue because sampling only
    // approximates the colour.
    wallpaper_.path = image("wall paper.png", red);
    const Appearance& appearance = load(R"({"look.accent": "wallpaper"})");
    ASSERT_TRUE(sampled());
    ASSERT_TRUE(appearance.wallpaperColor().has_value());
    EXPECT_PRED2(test::similarHue, *appearance.wallpaperColor(), red);
    EXPECT_EQ(appearance.accent(), *appearance.wallpaperColor());
    EXPECT_EQ(appearance.property("wallpaperColor").value<QColor>(), appearance.accent());
}

TEST_F(AppearanceTest, AnotherAccentLeavesTheWallpaperAloneUntilChosen) {
    wallpaper_.path = image("red.png", red);
    Appearance& appearance = load(R"({"look.accent": "pink"})");
    // With another accent chosen, wallpaper changes are not sampled at all.
    wallpaper_.change(image("green.png", test::green));
    EXPECT_FALSE(appearance.isSamplingWallpaper());
    EXPECT_EQ(appearance.wallpaperColor(), std::nullopt);

    QSignalSpy accent(&appearance, &Appearance::accentChanged);
    appearance.setAccentID(Appearance::wallpaperAccentID);
    EXPECT_TRUE(appearance.isSamplingWallpaper());
    // Choosing the wallpaper accent starts a sample, and the drawn colour changes only once, when
    // it lands.
    EXPECT_EQ(appearance.accent(), pink) << "the colour on screen stays until the sample lands";
    ASSERT_TRUE(sampled());
    ASSERT_TRUE(appearance.wallpaperColor().has_value());
    EXPECT_PRED2(test::similarHue, appearance.accent(), test::green);
    EXPECT_EQ(accent.count(), 1);
}

TEST_F(AppearanceTest, TheWallpaperColourFollowsTheDesktopAndSurvivesUnreadableImages) {
    wallpaper_.path = image("red.png", red);
    Appearance& appearance = load(R"({"look.accent": "wallpaper", "look.surface": "tinted"})");
    ASSERT_TRUE(sampled());
    QSignalSpy tint(&appearance, &Appearance::surfaceTintChanged);

    wallpaper_.change(image("green.png", test::green));
    EXPECT_PRED2(test::similarHue, appearance.accent(), red) << "decoded off the main thread";
    ASSERT_TRUE(sampled());
    EXPECT_PRED2(test::similarHue, appearance.accent(), test::green);
    EXPECT_EQ(tint.count(), 1);

    // A file that is not an image, a missing file and no wallpaper at all each keep the last good
    // colour, so the tint count stays at one.
    for (const std::optional<QString>& unreadable :
         {std::optional<QString>(notAnImage()),
          std::optional<QString>(QString::fromStdString((directory_.path() / "gone.png").string())),
          std::optional<QString>()}) {
        wallpaper_.change(unreadable);
        ASSERT_TRUE(sampled());
        ASSERT_TRUE(appearance.wallpaperColor().has_value());
        EXPECT_PRED2(test::similarHue, *appearance.wallpaperColor(), test::green);
    }
    EXPECT_EQ(tint.count(), 1);
}

TEST_F(AppearanceTest, AnUnreadableWallpaperAtLoadDrawsBlue) {
    wallpaper_.path = notAnImage();
    const Appearance& appearance = load(R"({"look.accent": "wallpaper"})");
    ASSERT_TRUE(sampled());
    // Failing at load leaves no colour, so the accent falls back to blue.
    EXPECT_EQ(appearance.wallpaperColor(), std::nullopt);
    EXPECT_EQ(appearance.accent(), blue);
}

TEST_F(AppearanceTest, ASampleOvertakenByAnotherWallpaperIsDropped) {
    wallpaper_.path = image("red.png", red);
    Appearance& appearance = load(R"({"look.accent": "wallpaper"})");
    ASSERT_TRUE(sampled());
    QSignalSpy colour(&appearance, &Appearance::wallpaperColorChanged);

    // Two changes in quick succession: only the later sample may announce a colour.
    wallpaper_.change(image("green.png", test::green));
    wallpaper_.change(image("violet.png", test::violet));
    ASSERT_TRUE(sampled());
    EXPECT_EQ(colour.count(), 1) << "green was never shown";
    EXPECT_PRED2(test::similarHue, appearance.accent(), test::violet);
}

TEST_F(AppearanceTest, AnAppearanceDestroyedWhileSamplingHearsNothingMore) {
    wallpaper_.path = image("red.png", red);
    load(R"({"look.accent": "wallpaper"})");
    wallpaper_.change(image("green.png", test::green));
    appearance_.reset();
    // The sample's answer is queued by now; it must find nobody.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(wallpaper_.onChange);
}

TEST_F(AppearanceTest, ASourceOutlivingItsAppearanceCallsNobody) {
    load(R"({"look.accent": "wallpaper"})");
    appearance_.reset();
    // Destruction clears the source's callback, so the change below reaches nothing.
    EXPECT_FALSE(wallpaper_.onChange);
    wallpaper_.change(image("red.png", red));
}

TEST_F(AppearanceTest, TheLookReachesViewsAsEnumerationsTheyCanRead) {
    Appearance& appearance = load(R"({"look.surface": "music", "look.edge": "glow"})");
    // QML reads enum keys only when they begin with an upper-case letter, so no key may be lower
    // case.
    EXPECT_TRUE(test::lowerCaseKeys<Appearance::SurfaceKind>().empty());
    EXPECT_TRUE(test::lowerCaseKeys<Appearance::EdgeKind>().empty());
    EXPECT_TRUE(test::lowerCaseKeys<Appearance::CornersKind>().empty());
    const std::pair<Surface, const char*> surfaces[] = {{Surface::black, "Black"},
                                                        {Surface::glass, "Glass"},
                                                        {Surface::tinted, "Tinted"},
                                                        {Surface::music, "Music"}};
    const std::pair<Edge, const char*> edges[] = {
        {Edge::none, "None"}, {Edge::line, "Line"}, {Edge::glow, "Glow"}};
    const std::pair<Corners, const char*> corners[] = {
        {Corners::tight, "Tight"}, {Corners::round, "Round"}, {Corners::soft, "Soft"}};
    test::PropertyWatch watch(appearance);
    for (const auto& [surface, key] : surfaces) {
        appearance.setSurface(surface);
        EXPECT_EQ(test::qmlKey(appearance.surfaceKind()), key);
        EXPECT_EQ(watch.step().faults, std::vector<std::string>{}) << key;
    }
    for (const auto& [edge, key] : edges) {
        appearance.setEdge(edge);
        EXPECT_EQ(test::qmlKey(appearance.edgeKind()), key);
        EXPECT_EQ(watch.step().faults, std::vector<std::string>{}) << key;
    }
    for (const auto& [corner, key] : corners) {
        appearance.setCorners(corner);
        EXPECT_EQ(test::qmlKey(appearance.cornersKind()), key);
        EXPECT_EQ(watch.step().faults, std::vector<std::string>{}) << key;
    }
    // Moving from soft to tight changes the radius and both corner properties together.
    appearance.setCorners(Corners::tight);
    EXPECT_EQ(watch.step().changed,
              (std::vector<std::string>{"bottomRadius", "corners", "cornersKind"}));
}

} // namespace
} // namespace orlet
