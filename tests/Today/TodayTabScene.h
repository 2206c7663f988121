#pragma once

#include "FakeWallpaperSource.h"
#include "Platform/DefaultsStore.h"
#include "Platform/ManualClock.h"
#include "Settings/Appearance.h"
#include "TemporaryDirectory.h"
#include "Today/CalendarService.h"
#include "Today/FocusTimer.h"
#include "Today/views/TodayViewModel.h"
#include "TodayFakes.h"
#include "TodayFixtures.h"

#include <QLocale>
#include <QUrl>
#include <QVariantMap>
#include <memory>
#include <vector>

namespace orlet::test {

// The today tab's model over the real calendar service (on a fake store, in Berlin, on Monday
// 12 January 2026 at 09:00), the real focus timer and a real appearance, on a manual clock.
// Join links and settings requests are recorded. For the view tests and the gallery.
class TodayTabScene {
public:
    explicit TodayTabScene(CalendarStore::Access access = CalendarStore::Access::readable) {
        clock.setDate(at("2026-01-12 09:00"));
        store.state = access;
        appearance = std::make_unique<Appearance>(
            Appearance::Environment{defaults, wallpaper, [] { return std::optional<QColor>(); }});
    }

    // A meeting with its calendar's colour and, when given, a link.
    void add(const char* title, const char* start, const char* end, QColor color,
             const char* link = nullptr) {
        CalendarEvent event = meeting(title, start, end);
        event.color = color;
        if (link) {
            event.url = QString::fromLatin1(link);
        }
        store.list.push_back(event);
    }

    // Starts the service and makes the model, in a locale whose times read 09:00.
    TodayViewModel& model() {
        if (!model_) {
            calendar.start();
            model_ = std::make_unique<TodayViewModel>(TodayViewModel::Environment{
                calendar, timer, clock, *appearance,
                [this](const QUrl& url) { opened.push_back(url); }, [this] { ++settingsRequests; },
                QLocale(QLocale::German, QLocale::Germany), berlin()});
        }
        return *model_;
    }

    QVariantMap properties() { return {{QStringLiteral("today"), QVariant::fromValue(&model())}}; }

    TemporaryDirectory directory;
    ManualClock clock;
    DefaultsStore defaults{QString::fromStdString((directory.path() / "defaults.json").string()),
                           clock};
    FakeWallpaperSource wallpaper;
    std::unique_ptr<Appearance> appearance;
    FakeStore store;
    CalendarService calendar{{clock, store, berlin()}};
    FocusTimer timer{{clock, {}}};
    std::vector<QUrl> opened;
    int settingsRequests = 0;

private:
    std::unique_ptr<TodayViewModel> model_;
};

} // namespace orlet::test
