#include "Notch/views/NotchViewSetup.h"

#include "Notch/NotchViewModel.h"
#include "Notch/views/NotchContent.h"
#include "Notch/views/NotchContentSlots.h"

namespace orlet {

QVariantMap NotchViewSetup::properties(NotchViewModel& model, NotchContent& content,
                                       QObject& owner) {
    // Every panel hears a request for the settings; only the primary display's acts on it.
    QObject::connect(&content, &NotchContent::settingsRequested, &owner,
                     [&content, &model] { content.panelHeardSettingsRequest(model); });
    return {{QStringLiteral("notch"), QVariant::fromValue(&model)},
            {QStringLiteral("content"), QVariant::fromValue(&content)},
            {QStringLiteral("contentSlots"),
             QVariant::fromValue(new NotchContentSlots(&model, &owner))}};
}

QUrl NotchViewSetup::source() {
    return QUrl(QStringLiteral("qrc:/qt/qml/Orlet/Notch/NotchView.qml"));
}

} // namespace orlet
