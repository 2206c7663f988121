#pragma once

#include <QImage>
#include <QQmlEngine>

namespace orlet {

class DesktopEntries;
class ImageProvider;

// The QML engine views run on: the static view modules importable, and the image provider. The
// application has one, so every notch panel and dialog shares the compiled modules, the type
// registrations and the image cache; tests and the gallery make their own.
class ViewEngine : public QQmlEngine {
    Q_OBJECT

public:
    explicit ViewEngine(QObject* parent = nullptr);

    // "image://orlet/<source>/<id>"; owned by the engine.
    ImageProvider& images() { return *images_; }

    // The icon of an application by desktop id, from its entry's Icon= (a theme name or a
    // path), at the requested size (64 when none); a null image when there is none. Read
    // afresh on each call: views get theirs through an AppIcons, which keeps them.
    static QImage appIcon(const DesktopEntries& entries, const QString& desktopId, QSize requested);

private:
    ImageProvider* images_;
};

} // namespace orlet
