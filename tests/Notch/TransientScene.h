#pragma once

#include "Notch/TransientViewModel.h"
#include "Platform/ManualClock.h"

#include <QVariantMap>
#include <chrono>

namespace orlet::test {

// A pop-up's model on a manual clock, with times written in US English and days counted in
// Berlin, for the view tests and the gallery. The closed notch is the substitute one.
class TransientScene {
public:
    static constexpr double notchWidth = 190;
    static constexpr double notchHeight = 24;
    // The closed notch with a pop-up: the notch and two wings of 104.
    static constexpr double bodyWidth = notchWidth + 208;
    // The notch grown for a weather alert.
    static constexpr double alertWidth = 440;
    static constexpr double alertHeight = 156;
    // 2026-03-02 14:00 in Berlin.
    static inline const Clock::Date afternoon{std::chrono::seconds(1772456400)};

    TransientScene() { clock.setDate(afternoon); }

    QVariantMap properties() {
        return {{QStringLiteral("activity"), QVariant::fromValue(&model)},
                {QStringLiteral("notchWidth"), notchWidth},
                {QStringLiteral("notchHeight"), notchHeight}};
    }

    // `minutes` after the clock's now.
    QDateTime inMinutes(int minutes) const {
        const auto now =
            std::chrono::duration_cast<std::chrono::seconds>(clock.date().time_since_epoch());
        return QDateTime::fromSecsSinceEpoch(now.count() + minutes * 60LL, QTimeZone::utc());
    }

    // Every application has an icon but this one.
    static constexpr const char* iconless = "org.example.Iconless";

    ManualClock clock;
    TransientViewModel model{{clock, QLocale(QLocale::English, QLocale::UnitedStates),
                              QTimeZone("Europe/Berlin"),
                              [](const QString& id) { return id != QLatin1String(iconless); }}};
};

} // namespace orlet::test
