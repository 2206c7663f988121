#pragma once

#include <QImage>
#include <QQmlEngine>

namespace orlet {

class DesktopEntries;
class ImageProvider;

// The application's one QML engine: every notch panel and dialog is a view on it, so the
// compiled modules, the type registrations and the image cache exist once.
class ViewEngine : public QQmlEngine {
    Q_OBJECT

public:
    explicit ViewEngine(QObject* parent = nullptr);

    // "image://orlet/<source>/<id>"; owned by the engine.
    ImageProvider& images() { return *images_; }

    // The icon of an application by desktop id, from its entry's Icon= (a theme name or a
    // path), at the requested size (64 when none); a null image when there is none.
    static QImage appIcon(const DesktopEntries& entries, const QString& desktopId, QSize requested);

private:
    ImageProvider* images_;
};

} // namespace orlet
