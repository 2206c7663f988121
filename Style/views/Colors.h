/*
 * Exposes the shared palette to QML as a singleton of constant colour properties, each read
 * through a static getter.
 */
#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace orlet {

// The shared palette as QML sees it: `Colors.cpu`, `Colors.amber`.
class Colors : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor cpu READ cpu CONSTANT)
    Q_PROPERTY(QColor gpu READ gpu CONSTANT)
    Q_PROPERTY(QColor memory READ memory CONSTANT)
    Q_PROPERTY(QColor storage READ storage CONSTANT)
    Q_PROPERTY(QColor warn READ warn CONSTANT)
    Q_PROPERTY(QColor bad READ bad CONSTANT)
    Q_PROPERTY(QColor amber READ amber CONSTANT) ///< keep-awake
    Q_PROPERTY(QColor orange READ orange CONSTANT)

public:
    using QObject::QObject;

    // Static, so C++ can read the same colours without the singleton instance; the CONSTANT
    // properties call these.
    static QColor cpu();
    static QColor gpu();
    static QColor memory();
    static QColor storage();
    static QColor warn();
    static QColor bad();
    static QColor amber();
    static QColor orange();
};

} // namespace orlet
