/*
 * Each colour is read from StatColor, so QML's Colors singleton and the C++ views draw with one
 * palette.
 */
#include "Style/views/Colors.h"

#include "Style/StatColor.h"

namespace orlet {

QColor Colors::cpu() {
    return StatColor::cpu();
}
QColor Colors::gpu() {
    return StatColor::gpu();
}
QColor Colors::memory() {
    return StatColor::memory();
}
QColor Colors::storage() {
    return StatColor::storage();
}
QColor Colors::warn() {
    return StatColor::warn();
}
QColor Colors::bad() {
    return StatColor::bad();
}
QColor Colors::amber() {
    return StatColor::amber();
}

QColor Colors::orange() {
    return StatColor::orange();
}

} // namespace orlet
