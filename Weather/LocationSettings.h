#pragma once

namespace orlet {

// The desktop's own page for location access, where there is one.
class LocationSettings {
public:
    virtual ~LocationSettings() = default;
    virtual bool isAvailable() const = 0;
    // Nothing happens when it is not available.
    virtual void open() = 0;
};

} // namespace orlet
