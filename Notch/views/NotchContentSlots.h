#pragma once

#include "Notch/NotchViewModel.h"
#include "Notch/TransientViewModel.h"
#include "Platform/QmlNotch.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <vector>

namespace orlet {

// What the notch body shows, as slots that fade: the open notch, a pop-up or the wings. A change
// within one slot (a volume pop-up's new level, another live activity) updates it in place; a
// new slot fades in while the old one fades out, keeping what it showed until it is gone.
class NotchContentSlots : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with the notch's view")

public:
    enum class Kind { Expanded, Transient, Live };
    Q_ENUM(Kind)
    enum Role {
        KeyRole = Qt::UserRole + 1,
        KindRole,
        LeavingRole,
        TransientRole,
        LiveActivityRole,
        FadeInRole,
        FadeOutRole,
    };

    // Fade durations in milliseconds; the open notch enters on a spring after a delay instead.
    static constexpr int transientFadeMs = 180;
    static constexpr int liveFadeMs = 200;
    static constexpr int expandedFadeOutMs = 120;
    static constexpr int expandedEnterDelayMs = 80;

    explicit NotchContentSlots(NotchViewModel* notch = nullptr, QObject* parent = nullptr);
    ~NotchContentSlots() override;

    NotchViewModel* notch() const { return notch_; }
    void setNotch(NotchViewModel* notch);

    // The slot the model asks for now: "expanded", "transient-<identity>", "live" or "".
    static QString keyFor(const NotchViewModel& model);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A leaving slot finished fading out.
    Q_INVOKABLE void faded(const QString& key);

    QStringList keys() const;

private:
    struct Slot {
        QString key;
        Kind kind = Kind::Live;
        bool leaving = false;
        std::unique_ptr<TransientViewModel> transient;
        QmlNotch::LiveActivity live = QmlNotch::LiveActivity::None;
    };

    void refresh();
    void fill(Slot& slot) const;
    int indexOf(const QString& key) const;

    QPointer<NotchViewModel> notch_;
    std::vector<Slot> slots_;
};

} // namespace orlet
