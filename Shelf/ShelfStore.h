#pragma once

#include "Shelf/ShelfItem.h"
#include "Shelf/ShelfItemModel.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQmlIntegration/qqmlintegration.h>
#include <functional>
#include <vector>

namespace orlet {

class DefaultsStore;

// The files the user dropped on the notch, oldest first, kept across restarts as their paths.
// Files that vanish are dropped on load and whenever the shelf is looked at again. Main thread
// only.
class ShelfStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("One shelf, made by the application")
    // clang-format off
    Q_PROPERTY(orlet::ShelfItemModel* items READ itemModel CONSTANT) ///< oldest first, at most 24
    Q_PROPERTY(int limit READ limitCount CONSTANT) ///< files kept at most
    // clang-format on

public:
    using Item = ShelfItem;

    struct Environment {
        DefaultsStore& defaults;
        // Whether a file or folder is at the path now (a symbolic link counts by its target).
        std::function<bool(const QByteArray& path)> exists = fileExists;
        // The icon-theme name for the file at the path; asked once per path.
        std::function<QString(const QByteArray& path)> iconName = defaultIconName;
    };

    static constexpr std::size_t limit = 24;
    static inline const QString pathsKey = QStringLiteral("shelf.paths");

    // Loads "shelf.paths", keeping the paths that exist, in stored order. Nothing is written.
    explicit ShelfStore(Environment environment, QObject* parent = nullptr);

    const std::vector<Item>& items() const { return items_; }
    ShelfItemModel* itemModel() const { return itemModel_; }
    int limitCount() const { return static_cast<int>(limit); }

    // Appends the local files among `urls` not yet on the shelf; the oldest fall off past the
    // limit. Saves nothing when nothing was added.
    Q_INVOKABLE void add(const QList<QUrl>& urls);
    void remove(const QByteArray& path);
    // A tile's remove button, by the url it shows; anything but a local file does nothing.
    Q_INVOKABLE void removeUrl(const QUrl& url);
    Q_INVOKABLE void clear();
    // Drops the files that no longer exist; saves only when one went.
    Q_INVOKABLE void pruneMissing();

    // The cached icon name of a path.
    QString iconName(const QByteArray& path);

    static bool fileExists(const QByteArray& path);
    static QString defaultIconName(const QByteArray& path);

signals:
    void itemsChanged();

private:
    void load();
    void save();
    void itemsEdited();

    Environment env_;
    std::vector<Item> items_;
    QHash<QByteArray, QString> icons_;
    ShelfItemModel* const itemModel_; ///< a child; mirrors items_
};

} // namespace orlet
