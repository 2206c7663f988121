#pragma once

#include <QObject>
#include <QSet>
#include <functional>

namespace orlet {

// Tells when any menu of the application opens and when the last one closes, so that the notch
// ignores the pointer while the user is in a menu (the pointer is outside the notch then).
class MenuTracking : public QObject {
    Q_OBJECT

public:
    explicit MenuTracking(std::function<void(bool open)> changed, QObject* parent = nullptr);
    ~MenuTracking() override;

    bool isOpen() const { return !shown_.isEmpty(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update(QObject* menu, bool shown);

    std::function<void(bool)> changed_;
    QSet<QObject*> shown_; ///< menus on screen, submenus included
};

} // namespace orlet
