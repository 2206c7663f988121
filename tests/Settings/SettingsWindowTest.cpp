/*
 * Tests for SettingsPanes and SettingsWindow. SettingsPanes maps the pane key stored in a
 * DefaultsStore to a pane and lists every pane's key, title and icon symbol. SettingsWindow shows
 * one pane at a time behind a toolbar of checkable actions. The base fixture keeps a real
 * DefaultsStore file in a temporary folder, with a manual clock, and reopen() rebuilds that store
 * so a test can read what a restart would see. The window fixture swaps each pane maker for a
 * lambda that builds a label and counts builds per title, which shows whether panes are made only
 * when shown and then reused.
 */
#include "Settings/views/SettingsWindow.h"

#include "Platform/DefaultsStore.h"
#include "Platform/ManualClock.h"
#include "Settings/SettingsPanes.h"
#include "Style/SymbolIcon.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace orlet {
namespace {

using Pane = SettingsPanes::Pane;

class SettingsPanesTest : public testing::Test {
protected:
    // The store as a restart reads it.
    void reopen() {
        // Flushes first so pending writes reach the file before the store is dropped.
        if (store_) {
            store_->flush();
        }
        // Drops the old store before building the new one, so two stores never hold the same file
        // at once.
        store_.reset();
        store_ =
            std::make_unique<DefaultsStore>(dir_.filePath(QStringLiteral("defaults.json")), clock_);
    }

    // Declared before store_, because store_'s initializer uses the folder path and the clock.
    QTemporaryDir dir_;
    ManualClock clock_;
    std::unique_ptr<DefaultsStore> store_ =
        std::make_unique<DefaultsStore>(dir_.filePath(QStringLiteral("defaults.json")), clock_);
};

// Only the exact lowercase keys choose a pane. A missing key, a different case, an unknown key, an
// empty string or a non-string value all give General.
TEST_F(SettingsPanesTest, TheStoredPaneChoosesWhatOpensAndAnythingElseMeansGeneral) {
    struct Case {
        std::optional<DefaultsStore::Value> stored;
        Pane expected;
    };
    const Case cases[] = {
        {std::nullopt, Pane::General},
        {QStringLiteral("connections"), Pane::Connections},
        {QStringLiteral("hud"), Pane::HUD},
        {QStringLiteral("about"), Pane::About},
        {QStringLiteral("Connections"), Pane::General}, // keys are exact
        {QStringLiteral("updates"), Pane::General},
        {QString(), Pane::General},
        {true, Pane::General}, // not a string
    };
    // Built once, before the store changes, so current() must read the store at each call.
    SettingsPanes panes(*store_);
    for (const Case& c : cases) {
        if (c.stored) {
            store_->set(QLatin1String(SettingsPanes::storedKey), *c.stored);
        } else {
            store_->remove(QLatin1String(SettingsPanes::storedKey));
        }
        EXPECT_EQ(panes.current(), c.expected);
    }
}

// Each pane's key round-trips through fromKey. Each icon must draw at least one pixel with
// non-zero alpha at 24×24, and an unknown symbol gives a null icon.
TEST_F(SettingsPanesTest, EveryPaneHasItsKeyTitleAndADrawableIcon) {
    const auto all = SettingsPanes::all();
    ASSERT_EQ(all.size(), 8u);
    QStringList titles;
    for (const SettingsPanes::Info& info : all) {
        titles << QString::fromUtf8(info.title);
        EXPECT_EQ(SettingsPanes::fromKey(QString::fromLatin1(info.key)), info.pane);
        const QIcon icon = SymbolIcon::icon(info.symbol);
        ASSERT_FALSE(icon.isNull()) << info.symbol;
        // Something is drawn: the glyph exists in the font.
        const QImage image = icon.pixmap(24, 24).toImage();
        bool inked = false;
        for (int y = 0; y < image.height() && !inked; ++y) {
            for (int x = 0; x < image.width() && !inked; ++x) {
                inked = qAlpha(image.pixel(x, y)) > 0;
            }
        }
        EXPECT_TRUE(inked) << info.symbol;
    }
    EXPECT_EQ(titles, (QStringList{"General", "Appearance", "Tabs", "System", "HUD & Alerts",
                                   "Connections", "Permissions", "About"}));
    EXPECT_TRUE(SymbolIcon::icon("no.such.symbol").isNull());
}

class SettingsWindowTest : public SettingsPanesTest {
protected:
    SettingsWindowTest() {
        for (const SettingsPanes::Info& info : SettingsPanes::all()) {
            // The title is captured by value, because info is a loop variable and is gone once the
            // maker runs.
            window_.setPaneMaker(info.pane, [this, title = QString::fromUtf8(info.title)] {
                ++made_[title];
                return new QLabel(title);
            });
        }
    }
    // Finds a toolbar action by an object name equal to the pane's key.
    QAction* button(const char* key) {
        return window_.findChild<QAction*>(QString::fromLatin1(key));
    }

    // store_ belongs to the base class and is built first, so panes_ and window_ can use it here.
    SettingsPanes panes_{*store_};
    SettingsWindow window_{panes_};
    QHash<QString, int> made_;
};

// The pane stored before open() is the one shown and marked. The window is 600 wide, and only
// Connections was built.
TEST_F(SettingsWindowTest, OpensOnThePaneWrittenBeforeOpeningAndMakesOnlyWhatShows) {
    store_->set(QLatin1String(SettingsPanes::storedKey), QStringLiteral("connections"));
    window_.open();
    EXPECT_TRUE(window_.isVisible());
    EXPECT_EQ(window_.shownPane(), Pane::Connections);
    EXPECT_TRUE(button("connections")->isChecked());
    EXPECT_EQ(window_.width(), 600);
    EXPECT_EQ(made_, (QHash<QString, int>{{"Connections", 1}}));
}

// Switching back and forth builds each pane once. A pane chosen through showPane marks only its
// own button.
TEST_F(SettingsWindowTest, AButtonSwitchesPanesAndTheChoiceOutlivesARestart) {
    window_.open();
    EXPECT_EQ(window_.shownPane(), Pane::General);
    button("system")->trigger();
    EXPECT_EQ(window_.shownPane(), Pane::System);
    EXPECT_FALSE(button("general")->isChecked());
    button("general")->trigger();
    button("system")->trigger();
    EXPECT_EQ(made_.value("System"), 1); // made once, then reused
    EXPECT_EQ(made_.value("General"), 1);

    // Chosen by another part of the program, one button stays marked.
    window_.showPane(Pane::HUD);
    EXPECT_TRUE(button("hud")->isChecked());
    EXPECT_FALSE(button("general")->isChecked());
    EXPECT_FALSE(button("system")->isChecked());

    // After a restart the store holds hud, so showPane also writes the stored key.
    reopen();
    EXPECT_EQ(SettingsPanes(*store_).current(), Pane::HUD);
}

// close() only hides the window: opening again shows About with the same content widget.
TEST_F(SettingsWindowTest, ClosingHidesAndOpeningAgainReusesTheWindow) {
    window_.open();
    button("about")->trigger();
    QWidget* about = window_.paneContent(Pane::About);
    window_.close();
    EXPECT_FALSE(window_.isVisible());
    window_.open();
    EXPECT_TRUE(window_.isVisible());
    EXPECT_EQ(window_.shownPane(), Pane::About);
    EXPECT_EQ(window_.paneContent(Pane::About), about);
}

// On open, focus goes to the first focusable widget in the pane, here the checkbox; a label does
// not take focus.
TEST_F(SettingsWindowTest, OpeningPutsTheFocusOnThePaneNotOnAPaneButton) {
    QCheckBox* first = nullptr;
    window_.setPaneMaker(Pane::General, [&first] {
        auto* pane = new QWidget;
        auto* label = new QLabel(QStringLiteral("Launch"), pane);
        first = new QCheckBox(QStringLiteral("Launch at login"), pane);
        label->move(0, 0);
        first->move(0, 20);
        return pane;
    });
    window_.open();
    EXPECT_EQ(window_.focusWidget(), first);

    // Moved on by the user, the focus stays where it was when the window is asked to open again.
    auto* toolbar = window_.findChild<QToolBar*>();
    ASSERT_NE(toolbar, nullptr);
    QWidget* generalButton = toolbar->widgetForAction(button("general"));
    ASSERT_NE(generalButton, nullptr);
    // When the window is already open, a second open() leaves focus where the user put it.
    generalButton->setFocus();
    window_.open();
    EXPECT_EQ(window_.focusWidget(), generalButton);
}

} // namespace
} // namespace orlet
