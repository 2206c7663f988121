#pragma once

#include "Activity/ActivityItem.h"
#include "Activity/QmlActivityState.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>
#include <optional>

namespace orlet {

// The activity the closed notch's agent wings show, and how many others run beside it.
class FeaturedActivity {
    Q_GADGET
    QML_VALUE_TYPE(featuredActivity)
    QML_UNCREATABLE("Made by the activity center")
    // clang-format off
    Q_PROPERTY(bool present READ isPresent) ///< false when nothing is active; every other field is then empty
    Q_PROPERTY(QString id READ id) ///< application id, "/", activity id
    Q_PROPERTY(QString appID READ appID) ///< the sender's application
    Q_PROPERTY(QString appName READ appName) ///< its display name
    Q_PROPERTY(QString title READ title) ///< the activity's title; "" when absent
    Q_PROPERTY(QString icon READ icon) ///< the application's icon name; "" without one
    Q_PROPERTY(orlet::QmlActivityState::State state READ state) ///< Running when absent
    Q_PROPERTY(bool hasProgress READ hasProgress) ///< false without progress or when absent
    Q_PROPERTY(double progress READ progress) ///< 0…1; 0 without progress
    Q_PROPERTY(int othersActive READ othersActive) ///< active items beside this one
    // clang-format on

public:
    FeaturedActivity() = default;
    // What the wings show of `item`.
    FeaturedActivity(const ActivityItem& item, QString icon, int othersActive);

    bool isPresent() const { return present_; }
    const QString& id() const { return id_; }
    const QString& appID() const { return appID_; }
    const QString& appName() const { return appName_; }
    const QString& title() const { return title_; }
    const QString& icon() const { return icon_; }
    QmlActivityState::State state() const { return state_; }
    bool hasProgress() const { return progress_.has_value(); }
    double progress() const { return progress_.value_or(0); }
    int othersActive() const { return othersActive_; }

    bool operator==(const FeaturedActivity&) const = default;

private:
    bool present_ = false;
    QString id_;
    QString appID_;
    QString appName_;
    QString title_;
    QString icon_;
    QmlActivityState::State state_ = QmlActivityState::State::Running;
    std::optional<double> progress_;
    int othersActive_ = 0;
};

} // namespace orlet
