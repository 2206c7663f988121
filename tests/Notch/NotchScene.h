/*
 * Builds one notch view model on a manual clock over real settings kept in a temporary defaults
 * file, together with the content and content slots its view shows, and hands all three to QML as
 * one property map. Members are built in declaration order, so the directory, clock, store,
 * settings, preferences and the two flags all exist before the model that refers to them. The
 * model's lambdas capture this and return the flags at the moment they are called.
 */
#pragma once

#include "App/SettingsNotchPreferences.h"
#include "NoLoginItem.h"
#include "Notch/NotchViewModel.h"
#include "Notch/views/NotchContent.h"
#include "Notch/views/NotchContentSlots.h"
#include "Platform/DefaultsStore.h"
#include "Platform/ManualClock.h"
#include "Settings/AppSettings.h"
#include "TemporaryDirectory.h"

#include <QVariantMap>

namespace orlet::test {

// One notch model on a manual clock with real settings, and the content its view shows.
struct NotchScene {
    // A 1440 x 900 display whose closed notch body is 190 x 24 when nothing is shown.
    static inline const NotchGeometry laptop{{0, 0, 1440, 900}, {190, 24}, false};

    // The lyrics and icon lambdas read lyricsOnNotch and appsHaveIcons through this, and the two
    // environment slots between them stay empty; content is moved in, so the caller's copy is left
    // moved-from.
    explicit NotchScene(NotchGeometry geometry = laptop, NotchContent::Environment content = {},
                        NotchContent::Wings wings = {})
        : model(geometry,
                NotchViewModel::Environment{clock,
                                            preferences,
                                            [this] { return lyricsOnNotch; },
                                            {},
                                            {},
                                            [this](const QString&) { return appsHaveIcons; }}),
          content(std::move(content), wings) {}

    // Each value is a pointer to a member of this scene, so the map is usable only while the scene
    // itself lives.
    QVariantMap properties() {
        return {{QStringLiteral("notch"), QVariant::fromValue(&model)},
                {QStringLiteral("content"), QVariant::fromValue(&content)},
                {QStringLiteral("contentSlots"), QVariant::fromValue(&contentSlots)}};
    }

    // Declared first so its path exists before store opens defaults.json inside it.
    TemporaryDirectory directory;
    ManualClock clock;
    NoLoginItem loginItem;
    DefaultsStore store{QString::fromStdString((directory.path() / "defaults.json").string())};
    AppSettings settings{store, loginItem};
    SettingsNotchPreferences preferences{settings};
    // What the application's services would say; call model.refreshShape() after a change.
    bool lyricsOnNotch = false;
    bool appsHaveIcons = false;
    // Must come after clock, preferences and both flags, because its environment refers to all of
    // them.
    NotchViewModel model;
    NotchContent content;
    // Built after model, so the pointer it receives already points to a constructed model.
    NotchContentSlots contentSlots{&model};
};

} // namespace orlet::test
