/*
 * Watches an item model: it attaches QAbstractItemModelTester in fatal mode and records each row
 * insertion, removal, move, data change and reset as a short string. take() hands over what has
 * been recorded and starts afresh. All connections use context_ as their receiver, so they end
 * when this object is destroyed.
 */
#include "ModelEvents.h"

namespace orlet::test {
namespace {

// For example, rows 2 to 4 inserted give "insert 2-4".
std::string range(const char* what, int first, int last) {
    return std::string(what) + " " + std::to_string(first) + "-" + std::to_string(last);
}

} // namespace

ModelEvents::ModelEvents(QAbstractItemModel& model)
    : tester_(&model, QAbstractItemModelTester::FailureReportingMode::Fatal) {
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &context_,
                     [this](const QModelIndex&, int first, int last) {
                         events_.push_back(range("insert", first, last));
                     });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &context_,
                     [this](const QModelIndex&, int first, int last) {
                         events_.push_back(range("remove", first, last));
                     });
    QObject::connect(&model, &QAbstractItemModel::rowsMoved, &context_,
                     [this](const QModelIndex&, int first, int last, const QModelIndex&, int to) {
                         // `to` is the destination row before the move, so moving row 1 to the end
                         // of four rows gives "move 1-1 to 4".
                         events_.push_back(range("move", first, last) + " to " +
                                           std::to_string(to));
                     });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &context_,
                     [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                         // Only rows are recorded; the columns and roles of a change are ignored.
                         events_.push_back(range("change", topLeft.row(), bottomRight.row()));
                     });
    QObject::connect(&model, &QAbstractItemModel::modelReset, &context_,
                     [this] { events_.push_back("reset"); });
}

std::vector<std::string> ModelEvents::take() {
    // Leaves the list empty, so each call returns only the events since the previous one.
    return std::exchange(events_, {});
}

} // namespace orlet::test
