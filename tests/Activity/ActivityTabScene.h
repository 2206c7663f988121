#pragma once

#include "Activity/views/ActivityTabModel.h"
#include "AgentWingScene.h"

#include <QVariantMap>
#include <memory>

namespace orlet::test {

// The activity tab's model over the agent wings' scene: a real center on a stand-in server
// that keeps what it sends, a real appearance and installed applications, on a manual clock.
class ActivityTabScene : public AgentWingScene {
public:
    ActivityTabScene()
        : tab(std::make_unique<ActivityTabModel>(
              ActivityTabModel::Environment{*center, *appearance, icons, clock})) {}

    QVariantMap tabProperties() const {
        return {{QStringLiteral("tab"), QVariant::fromValue(tab.get())}};
    }

    std::unique_ptr<ActivityTabModel> tab;
};

} // namespace orlet::test
