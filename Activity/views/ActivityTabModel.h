#pragma once

#include "Activity/views/ActivityRowsModel.h"
#include "Platform/Ticker.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace orlet {

class ActivityCenter;
class AppIcons;
class Appearance;
class Clock;

// The activity tab: the running activities, then the finished ones, or a placeholder saying
// whether programs can reach Orlet at all. Rows act through the center: an action button
// tells the activity's connection, a finished row's button dismisses it.
class ActivityTabModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application")
    // clang-format off
    Q_PROPERTY(orlet::ActivityRowsModel* active READ active CONSTANT) ///< running and waiting, in start order
    Q_PROPERTY(orlet::ActivityRowsModel* recent READ recent CONSTANT) ///< finished, newest first
    Q_PROPERTY(bool empty READ isEmpty NOTIFY emptyChanged) ///< nothing running and nothing finished: the placeholder shows
    Q_PROPERTY(QString placeholderDetail READ placeholderDetail NOTIFY placeholderDetailChanged) ///< whether the socket listens
    // clang-format on

public:
    struct Environment {
        ActivityCenter& center;
        const Appearance& appearance;
        AppIcons& icons;
        Clock& clock;
    };

    // Elapsed times are shown to the minute's beat.
    static constexpr std::chrono::minutes elapsedInterval{1};

    explicit ActivityTabModel(Environment environment, QObject* parent = nullptr);

    ActivityRowsModel* active() { return &active_; }
    ActivityRowsModel* recent() { return &recent_; }
    bool isEmpty() const;
    QString placeholderDetail() const;
    static QString placeholderDetail(bool listening);

    // The beat the rows' elapsed times follow; it runs only while one is shown.
    Ticker& elapsedBeat() { return beat_; }

    Q_INVOKABLE void act(const QString& id, const QString& actionID);
    Q_INVOKABLE void dismiss(const QString& id);

signals:
    void emptyChanged();
    void placeholderDetailChanged();

private:
    void listsChanged();

    Environment env_;
    ActivityRowsModel active_;
    ActivityRowsModel recent_;
    Ticker beat_;
    bool empty_ = true;
};

} // namespace orlet
