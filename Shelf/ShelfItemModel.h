#pragma once

#include "Platform/ListModel.h"
#include "Shelf/ShelfItem.h"

#include <QtQmlIntegration/qqmlintegration.h>
#include <functional>
#include <vector>

namespace orlet {

// The files on the shelf as its tiles list them, oldest first; rows are told apart by path.
class ShelfItemModel : public ListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The shelf's files")

public:
    enum Role {
        PathRole = Qt::UserRole +
                   1, ///< QString: the path for display; a byte that is not UTF-8 reads as U+FFFD
        NameRole,     ///< QString: the file name for display, the same way, one line
        UrlRole,      ///< QUrl: the file, every byte kept; what actions and drags use
        IconNameRole, ///< QString: the icon-theme name of the file's type
    };

    // `iconName` gives the icon name of a path; asked when a view reads the role.
    explicit ShelfItemModel(std::function<QString(const QByteArray&)> iconName,
                            QObject* parent = nullptr)
        : ListModel(parent), iconName_(std::move(iconName)) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setItems(std::vector<ShelfItem> items);

    // The last path component, decoded for display only; control characters are shown as
    // U+FFFD so a name stays on one line.
    static QString displayName(const QByteArray& path);

private:
    std::vector<ShelfItem> items_;
    std::function<QString(const QByteArray&)> iconName_;
};

} // namespace orlet
