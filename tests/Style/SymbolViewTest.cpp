/*
 * Checks the QML Symbol item by building it from inline QML text on a ViewEngine, finding the Text
 * child it draws with, and comparing that child's character, font face, size and colour with what
 * SymbolMap and SymbolFonts give for the same name. Rendering runs offscreen on the software scene
 * graph, which is chosen once for the suite, and grabs a 64 by 64 black window so that lit pixels
 * can be counted. The fixture's vector owns every item it creates, and render() only lends an item
 * to a window for one grab.
 */
#include "QtTestSupport.h"
#include "Style/SymbolFonts.h"
#include "Style/SymbolMap.h"
#include "Style/views/ViewEngine.h"

#include <QFontInfo>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>
#include <memory>

namespace orlet {
namespace {

// The one-character string SymbolMap gives for a name; value() assumes the name is mapped, so only
// known names belong here.
QString character(const char* name) {
    const char32_t codepoint = SymbolMap::glyph(name).value().codepoint;
    return QString::fromUcs4(&codepoint, 1);
}

// Symbols drawn by the real view, offscreen on the software renderer.
class SymbolViewTest : public ::testing::Test {
protected:
    // The graphics API has to be chosen before any QQuickWindow exists, so it is set once ahead of
    // every test's window.
    static void SetUpTestSuite() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

    // A symbol from QML text of its properties, e.g. `name: "timer"; size: 20`.
    QQuickItem* symbol(const QByteArray& properties) {
        QQmlComponent component(&engine_);
        component.setData("import QtQuick\nimport Orlet.Style\nSymbol { " + properties + " }\n",
                          QUrl());
        auto* item = qobject_cast<QQuickItem*>(component.create());
        // A creation failure is recorded with QML's own error text but does not stop the test
        // here; callers get nullptr and stop on their own ASSERT_TRUE.
        EXPECT_TRUE(item) << component.errorString().toStdString();
        if (item) {
            // From here items_ owns the item and deletes it when the fixture goes.
            items_.emplace_back(item);
        }
        return item;
    }

    // What the symbol draws with: its one Text.
    static QQuickItem* text(QQuickItem* symbol) {
        // Only direct children are searched, and the first QQuickText wins; a symbol without one
        // gives nullptr.
        for (QQuickItem* child : symbol->childItems()) {
            if (child->inherits("QQuickText")) {
                return child;
            }
        }
        return nullptr;
    }

    QImage render(QQuickItem* item) {
        QQuickWindow window;
        window.resize(64, 64);
        window.setColor(Qt::black);
        // Placed at the window's origin so the glyph lies inside the 64 by 64 grab.
        item->setParentItem(window.contentItem());
        item->setPosition({0, 0});
        window.show();
        QImage image = window.grabWindow();
        // Unparenting before return takes the item out of the window that ends with this scope,
        // leaving it owned only by items_.
        item->setParentItem(nullptr);
        return image;
    }

    static int litPixels(const QImage& image) {
        int lit = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // A pixel counts when its gray value exceeds 128, so on the black background only
                // bright ink counts.
                lit += qGray(image.pixel(x, y)) > 128;
            }
        }
        return lit;
    }

    ViewEngine engine_;
    // Declared after engine_, so these items are destroyed before the engine their components came
    // from.
    std::vector<std::unique_ptr<QQuickItem>> items_;
};

// A requested size of 20 is expected to give a 24-pixel font and a 24 by 24 implicit box, and
// filled names must use the filled face.
TEST_F(SymbolViewTest, DrawsTheMappedGlyphFromItsFace) {
    const struct {
        const char* name;
        bool filled;
    } cases[] = {{"timer", false}, {"play.circle.fill", true}, {"cup.and.saucer", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QQuickItem* item = symbol("name: \"" + QByteArray(c.name) + "\"; size: 20");
        ASSERT_TRUE(item);
        QQuickItem* glyph = text(item);
        ASSERT_TRUE(glyph);
        EXPECT_EQ(glyph->property("text").toString(), character(c.name));
        // QFontInfo reports the font that actually resolved, so the family matches only if the
        // face is really available, not just requested.
        const QFontInfo font(glyph->property("font").value<QFont>());
        EXPECT_EQ(font.family(), SymbolFonts::family(c.filled))
            << "the face is registered and resolves";
        EXPECT_EQ(font.pixelSize(), 24);
        EXPECT_DOUBLE_EQ(item->implicitWidth(), 24);
        EXPECT_DOUBLE_EQ(item->implicitHeight(), 24);
    }
}

TEST_F(SymbolViewTest, DifferentSymbolsDrawDifferentInk) {
    QQuickItem* play = symbol("name: \"play.circle.fill\"; size: 30");
    QQuickItem* pause = symbol("name: \"pause.circle.fill\"; size: 30");
    ASSERT_TRUE(play && pause);
    const QImage playImage = render(play);
    const QImage pauseImage = render(pause);
    // More than 200 of the 4096 pixels lit shows that real ink was drawn.
    EXPECT_GT(litPixels(playImage), 200) << "a filled circle of 30 points";
    EXPECT_GT(litPixels(pauseImage), 200);
    EXPECT_NE(playImage, pauseImage) << "a missing font draws the same box for both";
}

// Both items carry the same unknown name; each must fall back to the question mark glyph while the
// log holds exactly one warning naming it.
TEST_F(SymbolViewTest, AnUnknownNameDrawsAQuestionMarkAndSaysSoOnce) {
    test::LogCapture log;
    QQuickItem* first = symbol("name: \"cloud.sun.fil\"");
    QQuickItem* second = symbol("name: \"cloud.sun.fil\"");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(text(first)->property("text").toString(), character("questionmark"));
    EXPECT_EQ(text(second)->property("text").toString(), character("questionmark"));
    int warnings = 0;
    for (const auto& line : log.lines()) {
        warnings += line.type == QtWarningMsg && line.message.contains("cloud.sun.fil");
    }
    EXPECT_EQ(warnings, 1);
}

// Only multicolor on a symbol that has its own colour replaces the given colour; without
// multicolor, or for a symbol with no colour of its own, the given red is drawn.
TEST_F(SymbolViewTest, MulticolourUsesTheSymbolsOwnColourWhereItHasOne) {
    const struct {
        const char* properties;
        QColor drawn;
    } cases[] = {
        {"name: \"sun.max.fill\"; color: \"red\"; multicolor: true", QColor(0xFF, 0xD6, 0x0A)},
        {"name: \"sun.max.fill\"; color: \"red\"", QColor(Qt::red)},
        {"name: \"cloud.fill\"; color: \"red\"; multicolor: true", QColor(Qt::red)},
    };
    for (const auto& c : cases) {
        QQuickItem* item = symbol(c.properties);
        ASSERT_TRUE(item) << c.properties;
        EXPECT_EQ(text(item)->property("color").value<QColor>(), c.drawn) << c.properties;
    }
}

// Changing name after creation must update the Text's character in place.
TEST_F(SymbolViewTest, ANameChangeRedraws) {
    QQuickItem* item = symbol("name: \"play.fill\"");
    ASSERT_TRUE(item);
    item->setProperty("name", QStringLiteral("pause.fill"));
    EXPECT_EQ(text(item)->property("text").toString(), character("pause.fill"));
}

} // namespace
} // namespace orlet
