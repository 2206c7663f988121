/*
 * Reports Qt's screens as displays in the notch's coordinates, and tells the owner when any screen
 * appears, disappears, moves, resizes or stops or starts being primary. Every screen is watched
 * once it is known, and each signal goes through changeSoon, so a burst of signals from one change
 * ends in a single onChange. displays() builds the list anew on each call, converting every screen
 * against the primary screen's geometry.
 */
#include "Notch/QtScreenSource.h"

#include "Notch/ScreenCoordinates.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>

namespace orlet {

QtScreenSource::QtScreenSource(QObject* parent) : QObject(parent) {
    auto* app = qGuiApp;
    // The new screen is connected before the change is posted, so a resize that follows its
    // arrival is reported too.
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        changeSoon(this);
    });
    connect(app, &QGuiApplication::screenRemoved, this, [this] { changeSoon(this); });
    connect(app, &QGuiApplication::primaryScreenChanged, this, [this] { changeSoon(this); });
    // Screens present at construction get the same two connections as those added later.
    for (QScreen* screen : QGuiApplication::screens()) {
        watch(screen);
    }
}

void QtScreenSource::watch(QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, [this] { changeSoon(this); });
    connect(screen, &QScreen::availableGeometryChanged, this, [this] { changeSoon(this); });
}

std::vector<DisplayInfo> QtScreenSource::displays() const {
    std::vector<DisplayInfo> result;
    const QScreen* primary = QGuiApplication::primaryScreen();
    // Without a primary screen there is no origin for the conversion, so no display is reported at
    // all.
    if (primary == nullptr) {
        return result;
    }
    const ScreenCoordinates coordinates(primary->geometry());
    for (const QScreen* screen : QGuiApplication::screens()) {
        DisplayInfo display;
        // Name and serial joined by "/" form the key, so a screen unplugged and plugged back with
        // the same name and serial gets its earlier id.
        display.id = idFor(screen->name() + QLatin1Char('/') + screen->serialNumber());
        display.measurements.frame = coordinates.toNotch(QRectF(screen->geometry()));
        display.measurements.visibleFrame =
            coordinates.toNotch(QRectF(screen->availableGeometry()));
        display.isMain = screen == primary;
        result.push_back(display);
    }
    return result;
}

} // namespace orlet
