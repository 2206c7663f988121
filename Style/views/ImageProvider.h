#pragma once

#include <QHash>
#include <QQuickImageProvider>
#include <functional>

namespace orlet {

// The one provider of changing images on the engine: "image://orlet/<source>/<id>" asks the
// source registered under <source> ("artwork", "app", "wallpaper") for <id>. A view that wants
// a new picture changes the id (the artwork's hash, a revision number), so Qt's cache never
// shows a stale one.
class ImageProvider : public QQuickImageProvider {
public:
    static constexpr const char* name = "orlet";

    // The image for an id at the requested size (empty: its own size); a null image when none.
    using Source = std::function<QImage(const QString& id, const QSize& requested)>;

    ImageProvider();

    void addSource(const QString& source, Source get);
    QImage requestImage(const QString& id, QSize* size, const QSize& requested) override;

private:
    QHash<QString, Source> sources_;
};

} // namespace orlet
