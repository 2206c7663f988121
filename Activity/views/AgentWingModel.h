#pragma once

#include "Activity/FeaturedActivity.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace orlet {

class ActivityCenter;
class AppIcons;
class Appearance;

// What the closed notch's agent wings show of the activity center: the featured activity's
// application and how many others run beside it (left), and whether it needs the user, thinks
// or counts its progress, in its colour (right).
class AgentWingModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application")
    // clang-format off
    Q_PROPERTY(bool present READ isPresent NOTIFY changed) ///< an activity is featured; both wings are empty without one
    Q_PROPERTY(QString iconID READ iconID NOTIFY changed) ///< its application's desktop id when that has an icon that draws; "" otherwise
    Q_PROPERTY(QString othersText READ othersText NOTIFY changed) ///< "+2" with two others active; "" alone
    Q_PROPERTY(orlet::AgentWingModel::Trailing trailing READ trailing NOTIFY changed) ///< what the right wing shows
    Q_PROPERTY(double progress READ progress NOTIFY changed) ///< 0…1; 0 without progress
    Q_PROPERTY(QString percentText READ percentText NOTIFY changed) ///< "42%"; "" without progress
    Q_PROPERTY(QColor itemColor READ itemColor NOTIFY changed) ///< its application's colour, else the accent
    // clang-format on

public:
    // The right wing: nothing, the pulse with "Needs you", the thinking dots, or the ring with
    // the percentage.
    enum class Trailing { Empty, NeedsYou, Thinking, Progress };
    Q_ENUM(Trailing)

    // Everything the wings show, as one value.
    struct Face {
        bool present = false;
        QString iconID;
        QString othersText;
        Trailing trailing = Trailing::Empty;
        double progress = 0;
        QString percentText;
        QColor itemColor;

        bool operator==(const Face&) const = default;
    };

    struct Environment {
        const ActivityCenter& center;
        const Appearance& appearance;
        AppIcons& icons;
    };

    explicit AgentWingModel(Environment environment, QObject* parent = nullptr);

    // The wings for `featured`, whose application has an icon or not, in `itemColor`.
    static Face faceOf(const FeaturedActivity& featured, bool hasIcon, const QColor& itemColor);

    const Face& face() const { return face_; }
    bool isPresent() const { return face_.present; }
    const QString& iconID() const { return face_.iconID; }
    const QString& othersText() const { return face_.othersText; }
    Trailing trailing() const { return face_.trailing; }
    double progress() const { return face_.progress; }
    const QString& percentText() const { return face_.percentText; }
    const QColor& itemColor() const { return face_.itemColor; }

signals:
    void changed();

private:
    void update();

    Environment env_;
    Face face_;
};

} // namespace orlet
