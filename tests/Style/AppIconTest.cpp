/*
 * Tests AppIcons, which resolves an application's icon from installed entries, together with the
 * AppIcon QML item that shows it or a dashed fallback. The fixture builds entries covering a theme
 * icon, a theme icon named with a file extension, an absolute icon file, a name no theme has, a
 * path to no file and an empty icon. It registers the AppIcons source with the engine as "app".
 * show() passes the id only when AppIcons has an icon and grabs the 20 by 20 result, so the pixels
 * and the fallback symbol can both be checked.
 */
#include "InstalledApps.h"
#include "QtTestSupport.h"
#include "Style/views/AppIcons.h"
#include "ViewHarness.h"

#include <QQuickWindow>
#include <filesystem>
#include <gtest/gtest.h>

namespace orlet {
namespace {

// Applications with a theme icon, an icon file, an icon the theme lacks, a missing file and no
// icon at all; AppIcon shown through the engine's "app" source.
class AppIconTest : public testing::Test {
protected:
    // The software renderer is chosen once for the suite, before any window exists, so grabs work
    // without a GPU.
    static void SetUpTestSuite() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

    AppIconTest() {
        apps_.addThemed("org.example.Themed", "example-themed", Qt::green);
        // Entries often write the theme name with the file's extension.
        apps_.addThemed("org.example.Suffixed", "example-suffixed", Qt::cyan);
        // The same app gets an entry naming the icon with ".png"; the cyan expected later shows
        // the theme icon is still found.
        apps_.add("org.example.Suffixed", "example-suffixed.png");
        // The icon file's path is kept so a test can delete it later.
        iconFile_ = apps_.addWithPath("org.example.File", Qt::red);
        apps_.add("org.example.Unthemed", "example-not-in-any-theme");
        // An absolute path under the fixture's directory that the tests expect to yield no icon.
        apps_.add("org.example.Gone", (apps_.path() / "gone.png").string());
        apps_.add("org.example.Bare", "");
        view_.engine().images().addSource(QStringLiteral("app"), icons_.source());
    }

    // The icon at 20 points on black, as a view shows it.
    QImage show(const QString& desktopId) {
        view_.load(QStringLiteral("Orlet.Style"), QStringLiteral("AppIcon"),
                   {{QStringLiteral("appId"), icons_.has(desktopId) ? desktopId : QString()},
                    {QStringLiteral("size"), 20}},
                   QSizeF(20, 20));
        return view_.grab();
    }

    test::InstalledApps apps_;
    std::string iconFile_;
    AppIcons icons_{apps_.entries()};
    test::ViewHarness view_;
};

TEST_F(AppIconTest, AnIconComesFromTheThemeByNameOrFromAnAbsolutePath) {
    const struct {
        const char* id;
        QColor colour;
    } cases[] = {
        {"org.example.Themed", Qt::green},
        {"org.example.Suffixed", Qt::cyan},
        {"org.example.File", Qt::red},
    };
    for (const auto& c : cases) {
        const QString id = QString::fromLatin1(c.id);
        EXPECT_TRUE(icons_.has(id)) << c.id;
        const QImage shown = show(id);
        EXPECT_EQ(shown.pixelColor(10, 10), c.colour) << c.id;
        // Pixel (1, 18) lies near a corner, so matching colour there shows the image fills its
        // square and is not inset.
        EXPECT_EQ(shown.pixelColor(1, 18), c.colour) << c.id << ": fills its square";
        EXPECT_EQ(view_.symbol(QStringLiteral("app.dashed")), nullptr) << c.id;
        EXPECT_EQ(icons_.image(id, {20, 20}).size(), QSize(20, 20)) << c.id;
    }
}

TEST_F(AppIconTest, WithoutAnIconThatDrawsTheDashedOutlineShows) {
    // Besides the three unusable entries, an uninstalled id and a "path:" id must also give a null
    // image.
    for (const char* id : {"org.example.Unthemed", "org.example.Gone", "org.example.Bare",
                           "org.example.NotInstalled", "path:/usr/bin/make"}) {
        EXPECT_FALSE(icons_.has(QString::fromLatin1(id))) << id;
        EXPECT_TRUE(icons_.image(QString::fromLatin1(id), {20, 20}).isNull()) << id;
        const QImage shown = show(QString::fromLatin1(id));
        const QQuickItem* outline = view_.symbol(QStringLiteral("app.dashed"));
        ASSERT_NE(outline, nullptr) << id;
        // 0.7 of the icon's size, centred, in white at 0.7.
        EXPECT_EQ(outline->property("size").toDouble(), 14) << id;
        EXPECT_EQ(outline->property("color").value<QColor>(), QColor::fromRgbF(1, 1, 1, 0.7));
        EXPECT_EQ(view_.rectOf(outline).center(), QPointF(10, 10)) << id;
        bool drawn = false;
        // Any non-black pixel is enough to show the outline was actually drawn.
        for (int x = 0; x < 20 && !drawn; ++x) {
            for (int y = 0; y < 20 && !drawn; ++y) {
                drawn = shown.pixelColor(x, y) != QColor(Qt::black);
            }
        }
        EXPECT_TRUE(drawn) << id;
    }
}

TEST_F(AppIconTest, AnApplicationsIconIsReadOncePerSize) {
    ASSERT_TRUE(icons_.has(QStringLiteral("org.example.File")));
    const QImage first = icons_.image(QStringLiteral("org.example.File"), {20, 20});
    // Deleting the file after the first read checks that the same size is then served from what
    // AppIcons kept.
    std::filesystem::remove(iconFile_);
    // Shown again from what was kept.
    EXPECT_TRUE(icons_.has(QStringLiteral("org.example.File")));
    EXPECT_EQ(icons_.image(QStringLiteral("org.example.File"), {20, 20}), first);
}

} // namespace
} // namespace orlet
