#pragma once

#include "Platform/ListModel.h"
#include "Shelf/ClipboardEntry.h"

#include <QtQmlIntegration/qqmlintegration.h>
#include <vector>

namespace orlet {

// The clipboard history as the shelf lists it, newest first: a copy is one inserted row on top,
// and the entries it pushes out or replaces are removed rows.
class ClipboardEntryModel : public ListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The clipboard history's entries")

public:
    enum Role {
        IdRole = Qt::UserRole + 1, ///< QString: new for every insertion
        TextRole,                  ///< QString: trimmed, never empty
        DateRole,                  ///< QDateTime: when it was copied, local time
    };

    explicit ClipboardEntryModel(QObject* parent = nullptr) : ListModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Rows are told apart by their id.
    void setEntries(std::vector<ClipboardEntry> entries);

private:
    std::vector<ClipboardEntry> entries_;
};

} // namespace orlet
