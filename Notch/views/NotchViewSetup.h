#pragma once

#include <QUrl>
#include <QVariantMap>

class QObject;

namespace orlet {

class NotchContent;
class NotchViewModel;

// What every window showing a notch gives its view, whatever draws it: the model, the content
// and its slots, and the settings request heard by every panel but acted on by one.
class NotchViewSetup {
public:
    // The view's initial properties; `owner` keeps what is made for it.
    static QVariantMap properties(NotchViewModel& model, NotchContent& content, QObject& owner);
    static QUrl source();
};

} // namespace orlet
