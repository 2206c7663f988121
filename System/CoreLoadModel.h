#pragma once

#include "Platform/ListModel.h"

#include <QtQmlIntegration/qqmlintegration.h>
#include <vector>

namespace orlet {

// The busy share of each logical processor, in the kernel's order, for the CPU tile's bars.
// A new sample changes rows in place; processors that come or go are inserted or removed at
// the end.
class CoreLoadModel : public ListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The system monitor's processors")

public:
    enum Role {
        LoadRole = Qt::UserRole + 1, ///< double: 0…1
    };

    explicit CoreLoadModel(QObject* parent = nullptr) : ListModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const std::vector<double>& loads() const { return loads_; }
    void setLoads(const std::vector<double>& loads);

private:
    std::vector<double> loads_;
};

} // namespace orlet
