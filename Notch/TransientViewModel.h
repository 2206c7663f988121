#pragma once

#include "Platform/Clock.h"
#include "Platform/QmlWeatherAlert.h"
#include "Platform/TransientActivity.h"

#include <QColor>
#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QTimeZone>
#include <QtQmlIntegration/qqmlintegration.h>
#include <functional>
#include <optional>

namespace orlet {

// One transient activity as its view draws it: the case, the icons, the bar, the text and their
// colours, all decided here. Observers hear of a change only when something drawn changed.
class TransientViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the notch view model")
    // clang-format off
    Q_PROPERTY(Kind kind READ kind NOTIFY changed) ///< None while nothing shows
    Q_PROPERTY(QString identity READ identity NOTIFY changed) ///< equal for an update in place ("level-volume"), new for a new kind; "" for none
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed) ///< the leading icon's symbol name, or the weather alert's; "" when an application's icon leads, or for none
    Q_PROPERTY(QColor symbolColor READ symbolColor NOTIFY changed) ///< white unless the case colours its icon
    Q_PROPERTY(QString appID READ appID NOTIFY changed) ///< the application whose icon leads a notice; "" otherwise
    Q_PROPERTY(QString iconID READ iconID NOTIFY changed) ///< appID when that application has an icon that draws; "" otherwise (the view draws its fallback)
    Q_PROPERTY(bool hasLevel READ hasLevel NOTIFY changed) ///< a level bar shows: levels and charging
    Q_PROPERTY(double level READ level NOTIFY changed) ///< the bar's fraction 0…1; 0 when muted or without a bar
    Q_PROPERTY(QColor levelColor READ levelColor NOTIFY changed) ///< white for levels, the memory colour while charging
    Q_PROPERTY(QString textSymbol READ textSymbol NOTIFY changed) ///< the icon before a notice's text; "" otherwise
    Q_PROPERTY(QString text READ text NOTIFY changed) ///< "Off", "45%", the alert, the headphones' summary, the notice; "" for weather and none
    Q_PROPERTY(QColor textColor READ textColor NOTIFY changed) ///< the trailing side's colour; white without one
    Q_PROPERTY(QString title READ title NOTIFY changed) ///< a weather alert's title; "" otherwise
    Q_PROPERTY(QString advice READ advice NOTIFY changed) ///< a weather alert's advice; "" otherwise
    Q_PROPERTY(QDateTime start READ start NOTIFY changed) ///< from when a weather alert applies; invalid otherwise
    Q_PROPERTY(QString measure READ measure NOTIFY changed) ///< the amount that raised a weather alert; "" when none
    Q_PROPERTY(QString place READ place NOTIFY changed) ///< where a weather alert applies; "" when not known
    Q_PROPERTY(orlet::QmlWeatherAlert::Kind weatherKind READ weatherKind NOTIFY changed) ///< a weather alert's kind; Hail otherwise
    Q_PROPERTY(QString timing READ timing NOTIFY changed) ///< a weather alert's start and measure, "Around 3:00 PM · 12 mm in an hour"; "" otherwise
    Q_PROPERTY(double sceneOrigin READ sceneOrigin NOTIFY changed) ///< seconds since 1 January 2001 when this kind of weather alert appeared: its scene's time at the first frame; 0 otherwise
    // clang-format on

public:
    enum class Kind { None, Level, Charging, Alert, Headphones, App, Weather };
    Q_ENUM(Kind)

    // Where "now" comes from for a weather alert's start, how a time is written, and whether an
    // application has an icon (empty: every application is taken to have one).
    struct Environment {
        const Clock& clock;
        QLocale locale;
        QTimeZone timeZone;
        std::function<bool(const QString& desktopId)> hasIcon;
    };

    explicit TransientViewModel(Environment environment, QObject* parent = nullptr);

    // For another model of the same pop-ups (a view's copy that outlives an update).
    const Environment& environment() const { return env_; }

    void set(const std::optional<TransientActivity>& activity);

    Kind kind() const { return shown_.kind; }
    const QString& identity() const { return shown_.identity; }
    const QString& symbol() const { return shown_.symbol; }
    const QColor& symbolColor() const { return shown_.symbolColor; }
    const QString& appID() const { return shown_.appID; }
    const QString& iconID() const { return shown_.iconID; }
    bool hasLevel() const { return shown_.hasLevel; }
    double level() const { return shown_.level; }
    const QColor& levelColor() const { return shown_.levelColor; }
    const QString& textSymbol() const { return shown_.textSymbol; }
    const QString& text() const { return shown_.text; }
    const QColor& textColor() const { return shown_.textColor; }
    const QString& title() const { return shown_.title; }
    const QString& advice() const { return shown_.advice; }
    const QDateTime& start() const { return shown_.start; }
    const QString& measure() const { return shown_.measure; }
    const QString& place() const { return shown_.place; }
    QmlWeatherAlert::Kind weatherKind() const { return shown_.weatherKind; }
    const QString& timing() const { return shown_.timing; }
    double sceneOrigin() const { return shown_.sceneOrigin; }

    // The icon of a volume or brightness level.
    static QString levelSymbol(TransientActivity::LevelKind kind, double value, bool muted);
    // The identity a transient's view keeps while updates of the same kind arrive.
    static QString identityOf(const TransientActivity& activity);
    // A weather alert's accent line: when it starts, and the measure after " · " when there is
    // one.
    static QString timingOf(const WeatherAlert& alert, const QDateTime& now, const QLocale& locale,
                            const QTimeZone& zone);

signals:
    void changed();

private:
    struct Shown {
        Kind kind = Kind::None;
        QString identity;
        QString symbol;
        QColor symbolColor = Qt::white;
        QString appID;
        QString iconID;
        bool hasLevel = false;
        double level = 0;
        QColor levelColor = Qt::white;
        QString textSymbol;
        QString text;
        QColor textColor = Qt::white;
        QString title;
        QString advice;
        QDateTime start;
        QString measure;
        QString place;
        QmlWeatherAlert::Kind weatherKind = QmlWeatherAlert::Kind::Hail;
        QString timing;
        double sceneOrigin = 0;

        bool operator==(const Shown&) const = default;
    };

    Shown shownOf(const TransientActivity& activity) const;

    Environment env_;
    Shown shown_;
};

} // namespace orlet
