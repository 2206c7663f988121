/*
 * Turns the hour entries of a weather report into list rows for QML: setHours swaps in a whole new
 * list, and data formats each hour's time, condition symbol, temperature and precipitation chance
 * per role, using the locale and time zone given at construction.
 */
#include "Weather/views/HourListModel.h"

#include "Weather/WeatherCondition.h"
#include "Weather/WeatherFormat.h"

namespace orlet {

HourListModel::HourListModel(QLocale locale, QTimeZone timeZone, QObject* parent)
    : QAbstractListModel(parent), locale_(std::move(locale)), timeZone_(std::move(timeZone)) {}

void HourListModel::setHours(const std::vector<WeatherReport::Hour>& hours) {
    // An equal list skips the reset, so attached views do not rebuild their rows for a report that
    // did not change the hours.
    if (hours == hours_) {
        return;
    }
    // A new report replaces every hour at once.
    beginResetModel();
    hours_ = hours;
    endResetModel();
}

int HourListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invalid root parent has rows, and any real index has none.
    return parent.isValid() ? 0 : static_cast<int>(hours_.size());
}

QVariant HourListModel::data(const QModelIndex& index, int role) const {
    // This rejects out-of-range rows and indexes of other models, so the vector lookup below stays
    // in bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const WeatherReport::Hour& hour = hours_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case LabelRole:
        return WeatherFormat::hourLabel(hour.time, locale_, timeZone_);
    case SymbolRole:
        return WeatherCondition(hour.code).symbol(hour.isDay);
    case TemperatureRole:
        return WeatherFormat::degrees(hour.temperature);
    case PrecipitationRole:
        return WeatherFormat::precipitation(hour.precipitationChance);
    default:
        return {};
    }
}

QHash<int, QByteArray> HourListModel::roleNames() const {
    return {
        {LabelRole, "label"},
        {SymbolRole, "symbol"},
        {TemperatureRole, "temperature"},
        {PrecipitationRole, "precipitation"},
    };
}

} // namespace orlet
