#pragma once

#include "Platform/Clock.h"
#include "Platform/Ticker.h"
#include "Today/FocusTimer.h"
#include "Today/Meeting.h"
#include "Today/views/MeetingRowsModel.h"
#include "Today/views/TimerWingModel.h"

#include <QColor>
#include <QFont>
#include <QLocale>
#include <QObject>
#include <QTimeZone>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace orlet {

class Appearance;
class CalendarService;
class Countdown;

// The today tab: the next meetings (or what keeps them from showing) beside the focus timer's
// panel. The meetings' relative times follow a minute beat that runs only while the tab is shown.
class TodayViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application")
    // clang-format off
    Q_PROPERTY(orlet::TodayViewModel::Agenda agenda READ agenda NOTIFY agendaChanged) ///< the list, "Nothing else today" or a prompt
    Q_PROPERTY(QString promptText READ promptText NOTIFY agendaChanged) ///< "" unless prompting
    Q_PROPERTY(QString promptButton READ promptButton NOTIFY agendaChanged) ///< "" for none
    Q_PROPERTY(bool hasPromptButton READ hasPromptButton NOTIFY agendaChanged)
    Q_PROPERTY(orlet::MeetingRowsModel* meetings READ meetings CONSTANT)
    Q_PROPERTY(QColor joinColor READ joinColor NOTIFY joinColorChanged) ///< the accent at 0.9
    Q_PROPERTY(orlet::TodayViewModel::TimerFace timerFace READ timerFace NOTIFY timerChanged)
    Q_PROPERTY(QString timerTitle READ timerTitle NOTIFY timerChanged) ///< the label in capitals
    Q_PROPERTY(QFont timerTitleFont READ timerTitleFont CONSTANT) ///< 10 bold, tracked 0.8
    Q_PROPERTY(orlet::Countdown* countdown READ countdown CONSTANT) ///< ticking while running, still while paused
    Q_PROPERTY(QString toggleSymbol READ toggleSymbol NOTIFY timerChanged) ///< "pause.fill" while running, "play.fill" while paused
    Q_PROPERTY(QString toggleName READ toggleName NOTIFY timerChanged) ///< "Pause timer" or "Resume timer"
    Q_PROPERTY(QVariantList presets READ presets CONSTANT) ///< {minutes: "25m", label: "Focus", name: "Start 25 minute Focus timer"}
    // clang-format on

public:
    enum class Agenda { List, Nothing, Prompt };
    Q_ENUM(Agenda)
    enum class TimerFace { Presets, Running, Paused };
    Q_ENUM(TimerFace)

    struct Environment {
        CalendarService& calendar;
        FocusTimer& timer;
        Clock& clock;
        const Appearance& appearance;
        // Opens a join link with the desktop's handler.
        std::function<void(const QUrl&)> openUrl;
        // Opens the settings window on the calendar sources.
        std::function<void()> openCalendarSettings;
        QLocale locale = QLocale();
        QTimeZone timeZone = QTimeZone::systemTimeZone();
    };

    static constexpr std::chrono::minutes beatInterval{1};

    explicit TodayViewModel(Environment environment, QObject* parent = nullptr);
    ~TodayViewModel() override;

    Agenda agenda() const;
    QString promptText() const;
    QString promptButton() const;
    bool hasPromptButton() const { return !promptButton().isEmpty(); }
    MeetingRowsModel* meetings() { return &rows_; }
    QColor joinColor() const;

    TimerFace timerFace() const;
    QString timerTitle() const;
    static QFont timerTitleFont();
    Countdown* countdown() { return wing_.countdown(); }
    QString toggleSymbol() const;
    QString toggleName() const;
    QVariantList presets() const;

    // "now" while the meeting runs, else the time to its start: "in 5 min", "in 1h 1m".
    static QString relative(Clock::Date start, Clock::Date end, Clock::Date now);
    // "10:00–10:30 · in 5 min", the times in the locale's short form.
    static QString timesLine(const Meeting& meeting, Clock::Date now, const QLocale& locale,
                             const QTimeZone& timeZone);
    static MeetingRowsModel::Row rowOf(const Meeting& meeting, Clock::Date now,
                                       const QLocale& locale, const QTimeZone& timeZone);
    // "Start 25 minute Focus timer".
    static QString presetName(const FocusTimer::Preset& preset);

    // The tab was shown or hidden: the minute beat runs only in between.
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void disappeared();
    bool isWatched() const { return watched_; }

    Q_INVOKABLE void connectCalendar();
    // Opens the join link of the meeting with this id; nothing for one without a link.
    Q_INVOKABLE void join(const QString& id);
    Q_INVOKABLE void startPreset(int index);
    // Pauses a running timer, resumes a paused one.
    Q_INVOKABLE void toggleTimer();
    Q_INVOKABLE void addMinute();
    Q_INVOKABLE void stopTimer();

signals:
    void agendaChanged();
    void joinColorChanged();
    void timerChanged();

private:
    void refreshRows();

    Environment env_;
    MeetingRowsModel rows_;
    TimerWingModel wing_;
    Ticker beat_;
    bool watched_ = false;
};

} // namespace orlet
