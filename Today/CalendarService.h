#pragma once

#include "Platform/Clock.h"
#include "Platform/TransientActivity.h"
#include "Today/CalendarStore.h"
#include "Today/Meeting.h"
#include "Today/MeetingListModel.h"

#include <QColor>
#include <QObject>
#include <QSet>
#include <QTimeZone>
#include <QUrl>
#include <QtQmlIntegration/qqmlintegration.h>
#include <functional>
#include <optional>
#include <vector>

namespace orlet {

// The next three meetings of today, with their join links, and a reminder in the notch
// shortly before each starts. Wakes only when something is due: five minutes before a
// meeting, when one ends, and just after midnight.
class CalendarService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("One service, made by the application")
    // clang-format off
    Q_PROPERTY(AccessKind access READ accessKind NOTIFY accessChanged) ///< NotDetermined until the calendars were looked at
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged) ///< why calendars could not be read; "" when all read
    Q_PROPERTY(orlet::MeetingListModel* meetings READ meetings CONSTANT) ///< the next meetings of today, earliest first; empty without access
    // clang-format on

public:
    enum class Access { notDetermined, granted, denied };

    // Access as the views spell it.
    enum class AccessKind { NotDetermined, Granted, Denied };
    Q_ENUM(AccessKind)

    using Meeting = orlet::Meeting;

    struct Environment {
        Clock& clock;
        CalendarStore& store;
        // Where "today" begins and ends.
        QTimeZone timeZone = QTimeZone::systemTimeZone();
    };

    static constexpr int maxMeetings = 3;
    static constexpr double reminderLead = 300;

    explicit CalendarService(Environment environment, QObject* parent = nullptr);
    ~CalendarService() override;

    void start();
    Q_INVOKABLE void requestAccess();
    void reload();

    Access access() const { return access_; }
    AccessKind accessKind() const;
    const std::vector<Meeting>& upcoming() const { return upcoming_; }
    MeetingListModel* meetings() const { return meetings_; }
    // Why calendars could not be read, for the user; empty when all read.
    QString problem() const { return problem_; }
    // When the service wakes next, if it waits.
    std::optional<Clock::Date> nextWakeUp() const { return nextWakeUp_; }

    // The system blue, for events whose calendar names no colour.
    static QColor defaultColor();
    // A start as the id writes it: 1733760000.0.
    static QString secondsText(Clock::Date date);

    // Set by the owner before start(): where reminders go.
    std::function<void(const TransientActivity&)> showTransient;

signals:
    void accessChanged();
    void upcomingChanged();
    void problemChanged();

private:
    void updateAccess();
    void scheduleNextWakeUp();
    void remindIfDue();
    Clock::Date startOfTomorrow() const;
    double secondsUntil(Clock::Date date) const;

    Environment env_;
    Access access_ = Access::notDetermined;
    QString problem_;
    std::vector<Meeting> upcoming_;
    MeetingListModel* const meetings_; ///< a child; mirrors upcoming_
    DelayedJob scheduler_;
    std::optional<Clock::Date> nextWakeUp_;
    QSet<QString> remindedIDs_;
    bool observing_ = false;
};

} // namespace orlet
