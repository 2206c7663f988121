/*
 * Turns an activity item into the value the notch's wings show, with QString texts and the QML
 * spelling of its state.
 */
#include "Activity/FeaturedActivity.h"

namespace orlet {

// Sets present_; progress stays empty when the item has none.
FeaturedActivity::FeaturedActivity(const ActivityItem& item, QString icon, int othersActive)
    : present_(true), id_(QString::fromStdString(item.id())),
      appID_(QString::fromStdString(item.appID)), appName_(QString::fromStdString(item.appName)),
      title_(QString::fromStdString(item.title)), icon_(std::move(icon)), state_(toQml(item.state)),
      progress_(item.progress), othersActive_(othersActive) {}

} // namespace orlet
