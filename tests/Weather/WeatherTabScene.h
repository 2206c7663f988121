#pragma once

#include "Platform/DefaultsStore.h"
#include "Platform/ManualClock.h"
#include "TemporaryDirectory.h"
#include "Weather/ForecastResponse.h"
#include "Weather/LocationSettings.h"
#include "Weather/WeatherService.h"
#include "Weather/views/WeatherViewModel.h"
#include "WeatherFakes.h"
#include "WeatherFixtures.h"

#include <QVariantMap>
#include <chrono>
#include <memory>

namespace orlet::test {

class FakeLocationSettings : public LocationSettings {
public:
    bool isAvailable() const override { return available; }
    void open() override { ++opened; }
    bool available = true;
    int opened = 0;
};

// The weather tab's model on the real service over fakes, on a manual clock at the time of the
// recorded Berlin answer (2026-03-02 13:00 UTC; sunset at 17:01 UTC). For the view tests and
// the gallery.
class WeatherTabScene {
public:
    static inline const Clock::Date recorded{std::chrono::seconds(1772456400)};

    struct Options {
        const char* locale = "de_DE";
        const char* zone = "Europe/Berlin";
        bool fahrenheit = false;
    };

    explicit WeatherTabScene(Options options) : options_(options) {
        clock.setDate(recorded);
        weather.reportFor = [this] { return WeatherSource::ReportResult(berlin()); };
        service = std::make_unique<WeatherService>(WeatherService::Environment{
            clock, store, weather, location, [](const TransientActivity&) {},
            [this] { return options_.fahrenheit; }});
        model = std::make_unique<WeatherViewModel>(WeatherViewModel::Environment{
            *service, clock, page, QLocale(QString::fromUtf8(options_.locale)),
            QTimeZone(QByteArray(options_.zone))});
    }

    // The recorded answer, with rain chances under, at and above the threshold.
    WeatherReport berlin() const {
        const auto response = ForecastResponse::decode(fixture(
            options_.fahrenheit ? "forecast-berlin-fahrenheit.json" : "forecast-berlin.json"));
        WeatherReport report = response->report(
            options_.fahrenheit, QDateTime::fromSecsSinceEpoch(1772456400, QTimeZone::utc()));
        report.hours.at(0).precipitationChance = 15;
        report.hours.at(1).precipitationChance = 20;
        report.hours.at(3).precipitationChance = 60;
        return report;
    }

    // Lets the fakes answer what is asked now (a place search, then its forecast).
    void answer() {
        using namespace std::chrono_literals;
        clock.advance(0ms);
        clock.advance(0ms);
    }

    void fetchCity(const QString& city) {
        service->setCity(city);
        answer();
    }

    QVariantMap properties() const {
        return {{QStringLiteral("weather"), QVariant::fromValue(model.get())}};
    }

    TemporaryDirectory directory;
    ManualClock clock;
    DefaultsStore store{QString::fromStdString((directory.path() / "defaults.json").string())};
    FakeWeather weather{clock};
    FakeLocation location;
    FakeLocationSettings page;
    std::unique_ptr<WeatherService> service;
    std::unique_ptr<WeatherViewModel> model;

private:
    Options options_;
};

} // namespace orlet::test
