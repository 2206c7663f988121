#pragma once

#include "System/CoreLoadModel.h"
#include "System/HistoryModel.h"

#include <QtQml/qqmlregistration.h>

// The monitor's models live in the system library; the view module names them, so the views'
// properties of their types are checked.
namespace orlet {

struct HistoryModelType {
    Q_GADGET
    QML_FOREIGN(orlet::HistoryModel)
    QML_NAMED_ELEMENT(HistoryModel)
    QML_UNCREATABLE("A history of the system monitor")
};

struct CoreLoadModelType {
    Q_GADGET
    QML_FOREIGN(orlet::CoreLoadModel)
    QML_NAMED_ELEMENT(CoreLoadModel)
    QML_UNCREATABLE("The system monitor's processors")
};

} // namespace orlet
