/*
 * Serves the shelf's ShelfItem list to views. rowCount and data read items_, which setItems
 * replaces as a whole through ListModel's replaceRows keyed by path. Each role decodes the raw
 * path bytes when it is read, and no text is kept.
 */
#include "Shelf/ShelfItemModel.h"

#include "Shelf/FileDrop.h"

#include <QString>

namespace orlet {

int ShelfItemModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

QVariant ShelfItemModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    // checkIndex has confirmed a valid index with no parent, so the row lies within items_.
    const ShelfItem& item = items_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case PathRole:
        return QString::fromUtf8(item.path);
    case Qt::DisplayRole:
    case NameRole:
        return displayName(item.path);
    case UrlRole:
        return FileDrop::fileUrl(item.path);
    case IconNameRole:
        // The function given at construction is asked on every read of this role; any caching is
        // up to that function.
        return iconName_(item.path);
    default:
        return {};
    }
}

QHash<int, QByteArray> ShelfItemModel::roleNames() const {
    return {{PathRole, "path"}, {NameRole, "name"}, {UrlRole, "url"}, {IconNameRole, "iconName"}};
}

void ShelfItemModel::setItems(std::vector<ShelfItem> items) {
    // Latin-1 maps each byte to one character, so distinct paths stay distinct keys.
    replaceRows(items_, std::move(items),
                [](const ShelfItem& item) { return QString::fromLatin1(item.path); });
}

QString ShelfItemModel::displayName(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    // A path that ends in a slash, such as "/tmp/dir/", has nothing after its last slash, so the
    // whole path is shown. "/a/b.txt" gives "b.txt".
    const QByteArray last = slash >= 0 && slash + 1 < path.size() ? path.mid(slash + 1) : path;
    QString name = QString::fromUtf8(last);
    for (QChar& c : name) {
        if (c.category() == QChar::Other_Control) {
            c = QChar::ReplacementCharacter;
        }
    }
    return name;
}

} // namespace orlet
