#pragma once

#include "Weather/WeatherReport.h"

#include <QAbstractListModel>
#include <QLocale>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

namespace orlet {

// The coming hours of a report, as the weather tab's cells show them.
class HourListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by the weather view model")

public:
    enum Role {
        LabelRole = Qt::UserRole + 1, ///< "3PM" or "15:00"
        SymbolRole,                   ///< the condition's symbol by day or night
        TemperatureRole,              ///< "21°"
        PrecipitationRole,            ///< "40%", or " " below 20 % or when unknown
    };

    HourListModel(QLocale locale, QTimeZone timeZone, QObject* parent = nullptr);

    // Replaces the rows; an equal list changes nothing.
    void setHours(const std::vector<WeatherReport::Hour>& hours);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QLocale locale_;
    QTimeZone timeZone_;
    std::vector<WeatherReport::Hour> hours_;
};

} // namespace orlet
