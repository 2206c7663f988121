/*
 * Keeps a bounded, newest-first history of copied text, fed by the pasteboard's change callback
 * while enabled. start hooks the callback. check compares the pasteboard's change count with
 * lastChangeCount_ so each change is handled once, skips concealed content, and passes text to
 * insert, which trims it, drops duplicates, prepends it and caps the list. Every edit goes through
 * entriesEdited, which refreshes the model and signals. The enabled flag persists in the defaults
 * store; disabling unhooks the callback and empties the history.
 */
#include "Shelf/ClipboardHistory.h"

#include "Platform/DefaultsStore.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace orlet {
namespace {

// User-perceived characters, counted only as far as the limit needs.
bool fitsLimit(const QString& text, qsizetype limit) {
    // A grapheme holds at least one UTF-16 unit.
    if (text.size() <= limit) {
        return true;
    }
    // Each boundary past the start ends one grapheme. Counting stops as soon as the limit is
    // passed, so a long text is not walked to its end.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (graphemes.toNextBoundary() != -1) {
        if (++count > limit) {
            return false;
        }
    }
    return true;
}

} // namespace

// Watching does not begin here. start() must be called, and it does nothing unless the stored flag
// is on.
ClipboardHistory::ClipboardHistory(Clock& clock, DefaultsStore& defaults,
                                   std::shared_ptr<Pasteboard> pasteboard, QObject* parent)
    : QObject(parent), clock_(clock), defaults_(defaults), pasteboard_(std::move(pasteboard)),
      entryModel_(new ClipboardEntryModel(this)),
      isEnabled_(defaults_.boolValue(enabledKey).value_or(false)),
      lastChangeCount_(pasteboard_->changeCount()) {}

ClipboardHistory::~ClipboardHistory() {
    // The pasteboard is shared and may outlive this object, so its callback must stop pointing
    // here.
    pasteboard_->onChange = nullptr;
}

void ClipboardHistory::setEnabled(bool enabled) {
    // The flag is stored on every call, even when unchanged. start returns early when already
    // watching, and stop on an empty history emits nothing.
    defaults_.set(enabledKey, enabled);
    const bool changed = enabled != isEnabled_;
    isEnabled_ = enabled;
    if (enabled) {
        start();
    } else {
        stop();
    }
    if (changed) {
        emit isEnabledChanged();
    }
}

void ClipboardHistory::start() {
    if (!isEnabled_ || watching_) {
        return;
    }
    watching_ = true;
    // Taking the current count means whatever was on the pasteboard before watching began is not
    // recorded.
    lastChangeCount_ = pasteboard_->changeCount();
    pasteboard_->onChange = [this] { check(); };
}

void ClipboardHistory::stop() {
    watching_ = false;
    pasteboard_->onChange = nullptr;
    if (!entries_.empty()) {
        entries_.clear();
        entriesEdited();
    }
}

void ClipboardHistory::check() {
    const std::uint64_t count = pasteboard_->changeCount();
    if (count == lastChangeCount_) {
        return;
    }
    // The count is recorded before the concealment test, so a concealed change is consumed and not
    // seen again.
    lastChangeCount_ = count;
    if (isConcealed()) {
        return;
    }
    if (const auto text = pasteboard_->text()) {
        insert(*text);
    }
}

bool ClipboardHistory::isConcealed() const {
    const QStringList types = pasteboard_->types();
    if (std::any_of(types.begin(), types.end(),
                    [](const QString& type) { return ignoredTypes.contains(type); })) {
        return true;
    }
    if (types.contains(passwordManagerHint)) {
        const auto hint = pasteboard_->data(passwordManagerHint);
        return hint && hint->trimmed() == "secret";
    }
    return false;
}

void ClipboardHistory::insert(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || !fitsLimit(trimmed, maxCharacters)) {
        return;
    }
    // A text already present moves to the top with a new id and date instead of appearing twice.
    std::erase_if(entries_, [&trimmed](const Entry& entry) { return entry.text == trimmed; });
    entries_.insert(entries_.begin(), Entry{QUuid::createUuid(), trimmed, clock_.date()});
    // The oldest entries fall off the end once the list exceeds limit.
    if (entries_.size() > limit) {
        entries_.resize(limit);
    }
    entriesEdited();
}

void ClipboardHistory::copy(const Entry& entry) {
    // A copy: `entry` may be one of ours, and insert() removes it.
    const QString text = entry.text;
    pasteboard_->setText(text);
    // Recording the change this call made keeps check from inserting the same copy a second time.
    lastChangeCount_ = pasteboard_->changeCount();
    insert(text);
}

void ClipboardHistory::remove(const Entry& entry) {
    const auto removed =
        std::erase_if(entries_, [&entry](const Entry& e) { return e.id == entry.id; });
    if (removed > 0) {
        entriesEdited();
    }
}

const ClipboardHistory::Entry* ClipboardHistory::find(const QString& id) const {
    const QUuid uuid(id);
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [&uuid](const Entry& entry) { return entry.id == uuid; });
    // A string that is not a uuid parses to the null uuid and gets nullptr.
    return found == entries_.end() || uuid.isNull() ? nullptr : &*found;
}

void ClipboardHistory::copyEntry(const QString& id) {
    if (const Entry* entry = find(id)) {
        copy(*entry);
    }
}

void ClipboardHistory::removeEntry(const QString& id) {
    if (const Entry* entry = find(id)) {
        remove(*entry);
    }
}

void ClipboardHistory::entriesEdited() {
    entryModel_->setEntries(entries_);
    emit entriesChanged();
}

void ClipboardHistory::clear() {
    if (!entries_.empty()) {
        entries_.clear();
        entriesEdited();
    }
}

} // namespace orlet
