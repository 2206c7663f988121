/*
 * Keeps a list of content slots for the notch body, keyed by what the notch view model asks to
 * show now, and lets several of them live at once while one fades out and another fades in.
 * refresh runs on the notch's phase, pop-up and live-activity signals and on its transient model's
 * changed signal. Each run refills the slot whose key matches in place, marks every other slot
 * leaving, and appends a slot when the key is new and non-empty. Rows go only when the view calls
 * faded for a slot still leaving. data hands each slot's key, kind, leaving flag, own pop-up
 * model, live activity and fade times to QML.
 */
#include "Notch/views/NotchContentSlots.h"

#include "Notch/NotchViewModel.h"

namespace orlet {

NotchContentSlots::NotchContentSlots(NotchViewModel* notch, QObject* parent)
    : QAbstractListModel(parent) {
    // notch_ starts null, so any non-null notch passes setNotch's equality check, gets its signals
    // connected and fills the first slot.
    setNotch(notch);
}

NotchContentSlots::~NotchContentSlots() = default;

void NotchContentSlots::setNotch(NotchViewModel* notch) {
    // Returning on the same notch keeps refresh from being connected twice.
    if (notch == notch_) {
        return;
    }
    if (notch_) {
        // Both the notch and its transient model are disconnected, or the old notch would go on
        // driving refresh.
        disconnect(notch_, nullptr, this, nullptr);
        disconnect(notch_->transientModel(), nullptr, this, nullptr);
    }
    notch_ = notch;
    if (notch_) {
        for (const auto signal :
             {&NotchViewModel::phaseChanged, &NotchViewModel::hasTransientChanged,
              &NotchViewModel::liveActivityChanged}) {
            connect(notch_, signal, this, &NotchContentSlots::refresh);
        }
        connect(notch_->transientModel(), &TransientViewModel::changed, this,
                &NotchContentSlots::refresh);
    }
    // Runs even for a null notch: the key is then empty, so every slot turns leaving and none is
    // added.
    refresh();
}

QString NotchContentSlots::keyFor(const NotchViewModel& model) {
    // Checks run in priority order: an open notch with a pop-up pending gives "expanded", a pop-up
    // beats a live activity, and nothing gives "".
    if (model.isExpanded()) {
        return QStringLiteral("expanded");
    }
    if (model.transient()) {
        // The identity in the key makes a different pop-up a new slot that fades in, while the
        // same pop-up refills its slot in place.
        return QStringLiteral("transient-") + TransientViewModel::identityOf(*model.transient());
    }
    if (model.liveActivity()) {
        return QStringLiteral("live");
    }
    return {};
}

// Only reached with notch_ set: refresh calls it for a slot matching a non-empty key, which needs
// a notch. An expanded slot has nothing to copy.
void NotchContentSlots::fill(Slot& slot) const {
    if (slot.kind == Kind::Transient) {
        slot.transient->set(notch_->transient());
    } else if (slot.kind == Kind::Live) {
        slot.live = notch_->qmlLiveActivity();
    }
}

int NotchContentSlots::indexOf(const QString& key) const {
    // Keys are unique, since refresh adds a slot only when indexOf finds none.
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].key == key) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void NotchContentSlots::refresh() {
    const QString key = notch_ ? keyFor(*notch_) : QString();
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        Slot& slot = slots_[i];
        const bool current = slot.key == key;
        const bool wasLeaving = slot.leaving;
        // Taken before fill so that another live activity within the same live slot still counts
        // as a change.
        const QmlNotch::LiveActivity wasLive = slot.live;
        if (current) {
            // The same slot follows the model in place; one fading out comes back.
            fill(slot);
        }
        slot.leaving = !current;
        // A row signal goes out only when its leaving flag or live activity changed.
        if (slot.leaving != wasLeaving || slot.live != wasLive) {
            const QModelIndex at = index(static_cast<int>(i));
            emit dataChanged(at, at);
        }
    }
    // An existing slot was just refilled and brought back above, so only a new non-empty key adds
    // a row.
    if (key.isEmpty() || indexOf(key) >= 0) {
        return;
    }
    Slot slot;
    slot.key = key;
    // Any key other than "expanded" and "live" starts with "transient-", so it falls to Transient.
    slot.kind = key == QLatin1String("expanded") ? Kind::Expanded
                : key == QLatin1String("live")   ? Kind::Live
                                                 : Kind::Transient;
    // Every slot has a pop-up model, empty unless it shows one, so its view needs no null check.
    slot.transient = std::make_unique<TransientViewModel>(notch_->transientModel()->environment());
    fill(slot);
    // New slots are appended: with "live" leaving at row 0, a new "expanded" slot becomes row 1.
    const int row = static_cast<int>(slots_.size());
    beginInsertRows({}, row, row);
    slots_.push_back(std::move(slot));
    endInsertRows();
}

void NotchContentSlots::faded(const QString& key) {
    const int row = indexOf(key);
    // Unknown keys and slots that became current again while fading are kept.
    if (row < 0 || !slots_[static_cast<std::size_t>(row)].leaving) {
        return;
    }
    // The row's view goes later than the row: its pop-up model goes after it, so the view's
    // bindings never see it vanish.
    TransientViewModel* transient = slots_[static_cast<std::size_t>(row)].transient.release();
    beginRemoveRows({}, row, row);
    slots_.erase(slots_.begin() + row);
    endRemoveRows();
    transient->deleteLater();
}

QStringList NotchContentSlots::keys() const {
    QStringList keys;
    for (const Slot& slot : slots_) {
        // For example "live (leaving)".
        keys << slot.key + (slot.leaving ? QStringLiteral(" (leaving)") : QString());
    }
    return keys;
}

int NotchContentSlots::rowCount(const QModelIndex& parent) const {
    // A flat list: rows exist only under the invalid root index.
    return parent.isValid() ? 0 : static_cast<int>(slots_.size());
}

QVariant NotchContentSlots::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const Slot& slot = slots_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case KeyRole:
        return slot.key;
    case KindRole:
        return QVariant::fromValue(slot.kind);
    case LeavingRole:
        return slot.leaving;
    case TransientRole:
        return QVariant::fromValue(slot.transient.get());
    case LiveActivityRole:
        return QVariant::fromValue(slot.live);
    case FadeInRole:
        // The open notch gets 0 here because it enters on a spring instead. Traced: a pop-up fades
        // 180 in and out, a live activity 200, the open notch 0 in and 120 out.
        return slot.kind == Kind::Transient ? transientFadeMs
               : slot.kind == Kind::Live    ? liveFadeMs
                                            : 0;
    case FadeOutRole:
        return slot.kind == Kind::Transient ? transientFadeMs
               : slot.kind == Kind::Live    ? liveFadeMs
                                            : expandedFadeOutMs;
    default:
        return {};
    }
}

// TransientRole is read in QML as "popup".
QHash<int, QByteArray> NotchContentSlots::roleNames() const {
    return {{KeyRole, "key"},
            {KindRole, "kind"},
            {LeavingRole, "leaving"},
            {TransientRole, "popup"},
            {LiveActivityRole, "liveActivity"},
            {FadeInRole, "fadeInMs"},
            {FadeOutRole, "fadeOutMs"}};
}

} // namespace orlet
