#pragma once

#include "Platform/ListModel.h"
#include "System/RingBuffer.h"

#include <QtQmlIntegration/qqmlintegration.h>

namespace orlet {

// The last readings of one statistic for a sparkline, oldest first: each new reading is one
// inserted row, and once full the oldest row goes first.
class HistoryModel : public ListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A history of the system monitor")
    Q_PROPERTY(int capacity READ capacity CONSTANT) ///< readings kept at most

public:
    enum Role {
        ValueRole = Qt::UserRole + 1, ///< double: 0…1
    };

    explicit HistoryModel(std::size_t capacity, QObject* parent = nullptr)
        : ListModel(parent), values_(capacity) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int capacity() const { return static_cast<int>(values_.capacity()); }
    const RingBuffer<double>& values() const { return values_; }
    void append(double value);

private:
    RingBuffer<double> values_;
};

} // namespace orlet
