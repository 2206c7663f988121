/*
 * Lists the clipboard history's entries for QML, one row per entry, with id, text and date roles.
 * setEntries hands the new vector to ListModel's replaceRows, keyed by each entry's id string,
 * which brings entries_ in line with it.
 */
#include "Shelf/ClipboardEntryModel.h"

#include <QDateTime>

namespace orlet {

int ClipboardEntryModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: only the root has children.
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant ClipboardEntryModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const ClipboardEntry& entry = entries_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case IdRole:
        return entry.id.toString(QUuid::WithoutBraces);
    // Plain views get the entry's text as their display role.
    case Qt::DisplayRole:
    case TextRole:
        return entry.text;
    case DateRole:
        // The entry's clock time is converted to milliseconds since the epoch, which QDateTime
        // presents in local time.
        return QDateTime::fromMSecsSinceEpoch(
            std::chrono::duration_cast<std::chrono::milliseconds>(entry.date.time_since_epoch())
                .count());
    default:
        return {};
    }
}

QHash<int, QByteArray> ClipboardEntryModel::roleNames() const {
    return {{IdRole, "id"}, {TextRole, "text"}, {DateRole, "date"}};
}

void ClipboardEntryModel::setEntries(std::vector<ClipboardEntry> entries) {
    replaceRows(entries_, std::move(entries),
                [](const ClipboardEntry& entry) { return entry.id.toString(); });
}

} // namespace orlet
