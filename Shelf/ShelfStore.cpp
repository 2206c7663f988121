/*
 * Keeps the shelf's files as raw path bytes in items_, mirrors them into a child ShelfItemModel
 * and stores them under "shelf.paths" through DefaultsStore. The constructor loads once. add,
 * remove, clear and pruneMissing each edit items_, call itemsEdited to refresh the model and emit
 * itemsChanged, then save. Icon names are cached per path in icons_. The model fills the cache on
 * demand, and a path's entry is dropped when that path leaves the shelf.
 */
#include "Shelf/ShelfStore.h"

#include "Platform/DefaultsStore.h"
#include "Shelf/FileDrop.h"
#include "Shelf/FileIcon.h"

#include <QSet>
#include <algorithm>
#include <filesystem>
#include <system_error>

namespace orlet {
namespace {

// "shelf.paths" holds JSON strings, which carry only Unicode, and Qt turns a byte that is not
// UTF-8 into U+FFFD. So a path that is valid UTF-8 is stored as itself, and any other as its
// percent-encoded file URL, which keeps every byte and cannot be mistaken for an absolute path.
QString storedForm(const QByteArray& path) {
    // Decoding and re-encoding gives back the same bytes only when the path was valid UTF-8. Any
    // other path takes the URL branch.
    const QString text = QString::fromUtf8(path);
    return text.toUtf8() == path ? text : QString::fromLatin1(FileDrop::fileUrl(path).toEncoded());
}

std::optional<QByteArray> pathFromStored(const QString& stored) {
    // The first characters tell the two forms apart: a leading slash marks a plain UTF-8 path, and
    // "file:" marks an encoded URL. Anything else, such as a relative path, yields no path and is
    // skipped on load.
    if (stored.startsWith(QLatin1Char('/'))) {
        return stored.toUtf8();
    }
    if (stored.startsWith(QLatin1String("file:"))) {
        // toLatin1 recovers the ASCII URL text that storedForm wrote with fromLatin1.
        return FileDrop::localPath(QUrl::fromEncoded(stored.toLatin1(), QUrl::StrictMode));
    }
    return std::nullopt;
}

} // namespace

ShelfStore::ShelfStore(Environment environment, QObject* parent)
    : QObject(parent), env_(std::move(environment)),
      itemModel_(
          new ShelfItemModel([this](const QByteArray& path) { return iconName(path); }, this)) {
    load();
}

void ShelfStore::load() {
    // Anything but a list of strings reads as absent: the shelf starts empty and the stored
    // value stays as it is until the next change.
    const QStringList stored = env_.defaults.stringList(pathsKey).value_or(QStringList());
    QSet<QByteArray> seen;
    for (const QString& entry : stored) {
        const auto path = pathFromStored(entry);
        // Duplicates and vanished files are skipped here without saving, so the stored list keeps
        // them until the next edit rewrites it.
        if (path && !seen.contains(*path) && env_.exists(*path)) {
            seen.insert(*path);
            items_.push_back(Item{*path});
        }
    }
    // Trimming keeps the newest entries: with 30 stored paths that exist, the first 6 are erased
    // and 24 remain.
    if (items_.size() > limit) {
        items_.erase(items_.begin(), items_.end() - static_cast<std::ptrdiff_t>(limit));
    }
    itemModel_->setItems(items_);
}

void ShelfStore::add(const QList<QUrl>& urls) {
    QSet<QByteArray> present;
    for (const Item& item : items_) {
        present.insert(item.path);
    }
    std::vector<Item> added;
    for (const QUrl& url : urls) {
        const auto path = FileDrop::localPath(url);
        if (path && !present.contains(*path)) {
            present.insert(*path);
            added.push_back(Item{*path});
        }
    }
    if (added.empty()) {
        return;
    }
    items_.insert(items_.end(), added.begin(), added.end());
    if (items_.size() > limit) {
        // dropped ends the run of oldest entries past the limit. Their icons leave the cache
        // before the erase, so icons_ holds only paths on the shelf.
        const auto dropped = items_.begin() + static_cast<std::ptrdiff_t>(items_.size() - limit);
        for (auto item = items_.begin(); item != dropped; ++item) {
            icons_.remove(item->path);
        }
        items_.erase(items_.begin(), dropped);
    }
    itemsEdited();
    save();
}

void ShelfStore::remove(const QByteArray& path) {
    const auto removed =
        std::erase_if(items_, [&path](const Item& item) { return item.path == path; });
    icons_.remove(path);
    if (removed > 0) {
        itemsEdited();
    }
    // save runs even when no item matched. It rewrites the stored list from items_, so stored
    // entries that load skipped are dropped too.
    save();
}

void ShelfStore::removeUrl(const QUrl& url) {
    if (const auto path = FileDrop::localPath(url)) {
        remove(*path);
    }
}

void ShelfStore::clear() {
    const bool hadItems = !items_.empty();
    items_.clear();
    icons_.clear();
    if (hadItems) {
        itemsEdited();
    }
    save();
}

void ShelfStore::pruneMissing() {
    // The predicate also evicts each vanished path's icon, in the same pass.
    const auto removed = std::erase_if(items_, [this](const Item& item) {
        if (env_.exists(item.path)) {
            return false;
        }
        icons_.remove(item.path);
        return true;
    });
    if (removed > 0) {
        itemsEdited();
        save();
    }
}

QString ShelfStore::iconName(const QByteArray& path) {
    const auto cached = icons_.constFind(path);
    if (cached != icons_.constEnd()) {
        return *cached;
    }
    const QString name = env_.iconName(path);
    icons_.insert(path, name);
    return name;
}

void ShelfStore::save() {
    QStringList paths;
    for (const Item& item : items_) {
        paths << storedForm(item.path);
    }
    env_.defaults.set(pathsKey, paths);
}

void ShelfStore::itemsEdited() {
    itemModel_->setItems(items_);
    emit itemsChanged();
}

bool ShelfStore::fileExists(const QByteArray& path) {
    std::error_code error;
    // The error_code overload reports failure through error instead of throwing, so a path that
    // cannot be checked counts as absent.
    return std::filesystem::exists(std::filesystem::path(path.toStdString()), error);
}

QString ShelfStore::defaultIconName(const QByteArray& path) {
    return FileIcon::forPath(path);
}

} // namespace orlet
