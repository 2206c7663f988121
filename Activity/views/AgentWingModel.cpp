/*
 * Turns the center's featured activity, whether its app has an icon and its item colour into one
 * Face value. The Face is rebuilt whenever the featured activity, the accent or the app-colour
 * setting changes. faceOf is static and reads only its arguments; update gathers those arguments
 * and emits changed only when the result differs.
 */
#include "Activity/views/AgentWingModel.h"

#include "Activity/ActivityCenter.h"
#include "Platform/StatFormat.h"
#include "Settings/Appearance.h"
#include "Style/views/AppIcons.h"

namespace orlet {

AgentWingModel::AgentWingModel(Environment environment, QObject* parent)
    : QObject(parent), env_(environment) {
    connect(&env_.center, &ActivityCenter::featuredChanged, this, &AgentWingModel::update);
    connect(&env_.appearance, &Appearance::accentChanged, this, &AgentWingModel::update);
    connect(&env_.appearance, &Appearance::appColorsChanged, this, &AgentWingModel::update);
    update();
}

AgentWingModel::Face AgentWingModel::faceOf(const FeaturedActivity& featured, bool hasIcon,
                                            const QColor& itemColor) {
    Face face;
    face.itemColor = itemColor;
    // With nothing featured, the face carries only the colour: present stays false and trailing
    // stays Empty.
    if (!featured.isPresent()) {
        return face;
    }
    face.present = true;
    if (hasIcon) {
        face.iconID = featured.appID();
    }
    // For example, two other active activities give "+2"; with none, the text stays empty.
    if (featured.othersActive() > 0) {
        face.othersText = QStringLiteral("+%1").arg(featured.othersActive());
    }
    if (featured.hasProgress()) {
        face.progress = featured.progress();
        face.percentText = StatFormat::percent(featured.progress());
    }
    // Waiting for the user outranks any progress.
    if (featured.state() == QmlActivityState::State::Waiting) {
        face.trailing = Trailing::NeedsYou;
    } else if (!featured.hasProgress()) {
        face.trailing = Trailing::Thinking;
    } else {
        face.trailing = Trailing::Progress;
    }
    return face;
}

void AgentWingModel::update() {
    const FeaturedActivity& featured = env_.center.featuredActivity();
    // The icon is looked up only when an activity is present, so an absent activity's app id is
    // never queried.
    const bool hasIcon = featured.isPresent() && env_.icons.has(featured.appID());
    Face face = faceOf(featured, hasIcon,
                       env_.appearance.activityColor(featured.title(), featured.appName()));
    // The defaulted == compares every field, so a trigger that yields the same face emits nothing.
    if (face != face_) {
        face_ = std::move(face);
        emit changed();
    }
}

} // namespace orlet
