#pragma once

#include "Platform/ListModel.h"

#include <QColor>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <vector>

namespace orlet {

// The today tab's meeting rows as they read now: the texts are worked out for one moment, so
// the relative times move only when the tab's beat says so.
class MeetingRowsModel : public ListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The today tab's rows")

public:
    struct Row {
        QString id;
        QString title;
        QColor color;      ///< the bar
        QString times;     ///< "10:00–10:30 · in 5 min"
        QColor timesColor; ///< the memory colour while in progress
        std::optional<QUrl> joinURL;

        bool operator==(const Row&) const = default;
    };

    enum Role {
        IdRole = Qt::UserRole + 1, ///< QString
        TitleRole,                 ///< QString
        ColorRole,                 ///< QColor
        TimesRole,                 ///< QString
        TimesColorRole,            ///< QColor
        HasJoinURLRole,            ///< bool
        JoinNameRole,              ///< QString: "Join Standup", for screen readers
    };

    explicit MeetingRowsModel(QObject* parent = nullptr) : ListModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const std::vector<Row>& rows() const { return rows_; }
    void setRows(std::vector<Row> rows);

private:
    std::vector<Row> rows_;
};

} // namespace orlet
