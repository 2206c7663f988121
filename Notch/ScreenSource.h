#pragma once

#include "Notch/DisplayInfo.h"

#include <QHash>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QObject;

namespace orlet {

// The displays, in the system's order, and word of any change to them.
class ScreenSource {
public:
    virtual ~ScreenSource() = default;
    virtual std::vector<DisplayInfo> displays() const = 0;
    std::function<void()> onChange; ///< set by the owner before displays change

protected:
    // A display keeps its number for the life of the process, even when unplugged and back.
    std::uint32_t idFor(const QString& key) const;
    std::optional<std::uint32_t> knownId(const QString& key) const;
    // A change arrives as several signals or events: `onChange` runs once for all of them, when
    // the event loop of `context` comes round.
    void changeSoon(QObject* context);

private:
    mutable QHash<QString, std::uint32_t> ids_;
    bool changePosted_ = false;
};

} // namespace orlet
