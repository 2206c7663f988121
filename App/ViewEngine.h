#pragma once

#include <QQmlEngine>

namespace orlet {

class ImageProvider;

// The application's one QML engine: every notch panel and dialog is a view on it, so the
// compiled modules, the type registrations and the image cache exist once.
class ViewEngine : public QQmlEngine {
    Q_OBJECT

public:
    explicit ViewEngine(QObject* parent = nullptr);

    // "image://orlet/<source>/<id>"; owned by the engine.
    ImageProvider& images() { return *images_; }

private:
    ImageProvider* images_;
};

} // namespace orlet
