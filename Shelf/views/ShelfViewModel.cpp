/*
 * Backs the shelf's view with two sections, files and clipboard. It forwards the files model's and
 * ClipboardHistory's changes as filesChanged and clipboardChanged. countsChanged then updates
 * showsClear for the selected section. File actions go through optional callbacks in Environment,
 * and an empty callback makes its action do nothing. rows_ wraps the clipboard entries and follows
 * the clock only between appeared and disappeared. canSendToPhone_ is read at construction and
 * again only when sendAvailabilityChanged is called.
 */
#include "Shelf/views/ShelfViewModel.h"

#include "Shelf/ClipboardHistory.h"
#include "Shelf/views/FileIcons.h"

#include <QPointer>
#include <algorithm>

namespace orlet {

namespace {

// The files model's role of that name; -1 when it has none.
int roleOf(const QAbstractItemModel& model, const QByteArray& name) {
    // This is a linear scan of the role names. If two roles share a name, the first found in the
    // hash's iteration order is returned.
    const QHash<int, QByteArray> names = model.roleNames();
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        if (it.value() == name) {
            return it.key();
        }
    }
    return -1;
}

} // namespace

ShelfViewModel::ShelfViewModel(Environment environment, QObject* parent)
    : QObject(parent), env_(std::move(environment)),
      rows_(*env_.clipboard.entryModel(), env_.clock, env_.locale),
      canSendToPhone_(env_.canSendToPhone && env_.canSendToPhone()), showsClear_(showsClear()) {
    // Inserts, removals and resets all change the file count, so each one signals and rechecks the
    // Clear button.
    for (const auto signal :
         {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        connect(&env_.files, signal, this, [this] {
            emit filesChanged();
            countsChanged();
        });
    }
    connect(&env_.files, &QAbstractItemModel::modelReset, this, [this] {
        emit filesChanged();
        countsChanged();
    });
    connect(&env_.clipboard, &ClipboardHistory::entriesChanged, this, [this] {
        emit clipboardChanged();
        countsChanged();
    });
    // Turning history on or off only signals the section; the counts are left alone.
    connect(&env_.clipboard, &ClipboardHistory::isEnabledChanged, this,
            &ShelfViewModel::clipboardChanged);
}

QString ShelfViewModel::sectionTitle(const QString& word, int count) {
    // With 3 files this reads "Files 3"; at zero it reads plain "Files".
    return count > 0 ? word + QLatin1Char(' ') + QString::number(count) : word;
}

QString ShelfViewModel::filesTitle() const {
    return sectionTitle(QStringLiteral("Files"), fileCount());
}

QString ShelfViewModel::clipboardTitle() const {
    return sectionTitle(QStringLiteral("Clipboard"), clipboardCount());
}

bool ShelfViewModel::showsClear() const {
    // The Clear button follows only the selected section. With 3 files and no clipboard entries,
    // it shows on Files and hides on Clipboard.
    return (section_ == Section::Files ? fileCount() : clipboardCount()) > 0;
}

void ShelfViewModel::countsChanged() {
    const bool shows = showsClear();
    if (shows != showsClear_) {
        showsClear_ = shows;
        emit showsClearChanged();
    }
}

void ShelfViewModel::select(Section section) {
    if (section_ == section) {
        return;
    }
    section_ = section;
    emit sectionChanged();
    // Switching sections changes which count showsClear reads, so it is rechecked.
    countsChanged();
}

void ShelfViewModel::setDropTargeted(bool targeted) {
    if (dropTargeted_ == targeted) {
        return;
    }
    dropTargeted_ = targeted;
    emit dropTargetedChanged();
    if (targeted) {
        // A drag over the shelf brings the Files section forward, since a drop there adds files.
        select(Section::Files);
    }
}

bool ShelfViewModel::clipboardEnabled() const {
    return env_.clipboard.isEnabled();
}

int ShelfViewModel::clipboardCount() const {
    return static_cast<int>(env_.clipboard.entries().size());
}

QString ShelfViewModel::clipboardOffText() const {
    return QStringLiteral("Keep the last %1 things you copy, in memory only.")
        .arg(env_.clipboard.limitCount());
}

void ShelfViewModel::appeared() {
    if (env_.pruneMissing) {
        // Files that vanished since the shelf was last shown are dropped before the rows start
        // following the clock.
        env_.pruneMissing();
    }
    rows_.watch(true);
}

void ShelfViewModel::disappeared() {
    rows_.watch(false);
}

void ShelfViewModel::clear() {
    if (section_ == Section::Files) {
        if (env_.clearFiles) {
            env_.clearFiles();
        }
    } else {
        env_.clipboard.clear();
    }
}

void ShelfViewModel::removeFile(const QUrl& file) {
    if (env_.remove) {
        env_.remove(file);
    }
}

void ShelfViewModel::openFile(const QUrl& file) {
    if (env_.open) {
        env_.open(file);
    }
}

void ShelfViewModel::showInFolder(const QUrl& file) {
    if (env_.showInFolder) {
        env_.showInFolder(file);
    }
}

void ShelfViewModel::sendFileToPhone(const QUrl& file) {
    if (canSendToPhone_ && env_.sendToPhone && file.isLocalFile()) {
        env_.sendToPhone({file});
    }
}

QList<QUrl> ShelfViewModel::urls() const {
    QList<QUrl> all;
    // The role is found by its QML name "url", not by a fixed role number.
    const int role = roleOf(env_.files, "url");
    for (int row = 0; row < env_.files.rowCount(); ++row) {
        all << env_.files.data(env_.files.index(row, 0), role).toUrl();
    }
    return all;
}

void ShelfViewModel::sendAllToPhone() {
    const QList<QUrl> all = urls();
    // Sends every tile's URL in one call, and nothing when the shelf is empty.
    if (canSendToPhone_ && env_.sendToPhone && !all.isEmpty()) {
        env_.sendToPhone(all);
    }
}

void ShelfViewModel::sendDroppedToPhone(const QList<QUrl>& urls) {
    QList<QUrl> files;
    for (const QUrl& url : urls) {
        // Only the local files in a drop are passed on, so a drop of web links alone sends
        // nothing.
        if (url.isLocalFile()) {
            files << url;
        }
    }
    if (canSendToPhone_ && env_.sendToPhone && !files.isEmpty()) {
        env_.sendToPhone(files);
    }
}

void ShelfViewModel::dragOutStarted() {
    // The flag lets the callback see each change only once, even when start or finish is reported
    // twice.
    if (!draggingOut_) {
        draggingOut_ = true;
        if (env_.draggingOut) {
            env_.draggingOut(true);
        }
    }
}

void ShelfViewModel::dragOutFinished() {
    if (draggingOut_) {
        draggingOut_ = false;
        if (env_.draggingOut) {
            env_.draggingOut(false);
        }
    }
}

void ShelfViewModel::sendAvailabilityChanged() {
    // The signal fires only when the answer changed. Menus built afterwards by tileMenu use the
    // new value.
    const bool can = env_.canSendToPhone && env_.canSendToPhone();
    if (can != canSendToPhone_) {
        canSendToPhone_ = can;
        emit canSendToPhoneChanged();
    }
}

namespace {

// A menu entry acting on one file or row of the tab. It holds the tab weakly: the tab may be gone
// when the entry is chosen, and then the entry does nothing.
template <typename Argument>
MenuItem entry(QString title, ShelfViewModel* tab, void (ShelfViewModel::*act)(const Argument&),
               Argument argument) {
    MenuItem item;
    item.title = std::move(title);
    // QPointer becomes null once the tab is destroyed, so the member call runs only while the tab
    // exists.
    item.action = [self = QPointer<ShelfViewModel>(tab), act, argument] {
        if (self) {
            (self.data()->*act)(argument);
        }
    };
    return item;
}

} // namespace

Menu ShelfViewModel::tileMenu(const QUrl& file) {
    Menu menu{
        entry(QStringLiteral("Open"), this, &ShelfViewModel::openFile, file),
        entry(QStringLiteral("Show in Folder"), this, &ShelfViewModel::showInFolder, file),
    };
    // Send to Phone is offered only if sending is possible when the menu is built.
    if (canSendToPhone_) {
        menu.push_back(
            entry(QStringLiteral("Send to Phone"), this, &ShelfViewModel::sendFileToPhone, file));
    }
    menu.push_back(MenuItem::separator());
    menu.push_back(
        entry(QStringLiteral("Remove from Shelf"), this, &ShelfViewModel::removeFile, file));
    return menu;
}

void ShelfViewModel::showTileMenu(const QUrl& file) {
    if (env_.showMenu) {
        env_.showMenu(tileMenu(file));
    }
}

Menu ShelfViewModel::rowMenu(const QString& id) {
    return {
        entry(QStringLiteral("Copy"), this, &ShelfViewModel::copyEntry, id),
        entry(QStringLiteral("Remove"), this, &ShelfViewModel::removeEntry, id),
    };
}

void ShelfViewModel::showRowMenu(const QString& id) {
    if (env_.showMenu) {
        env_.showMenu(rowMenu(id));
    }
}

void ShelfViewModel::turnOnClipboard() {
    env_.clipboard.setEnabled(true);
}

void ShelfViewModel::copyEntry(const QString& id) {
    const auto& entries = env_.clipboard.entries();
    const QUuid uuid(id);
    // An id that is not a UUID, or that matches no entry, is ignored, so nothing is copied or
    // marked.
    if (uuid.isNull() || std::none_of(entries.begin(), entries.end(),
                                      [&uuid](const auto& entry) { return entry.id == uuid; })) {
        return;
    }
    env_.clipboard.copyEntry(id);
    // The copy is back on top, under a new id.
    if (!entries.empty()) {
        rows_.markCopied(entries.front().id.toString(QUuid::WithoutBraces));
    }
}

void ShelfViewModel::removeEntry(const QString& id) {
    env_.clipboard.removeEntry(id);
}

QVariantMap ShelfViewModel::dragData(const QUrl& url) {
    if (!url.isLocalFile()) {
        return {};
    }
    // Fully encoded: every byte of the name that is not plain ASCII travels as %XX.
    const QString encoded = QString::fromLatin1(url.toEncoded(QUrl::FullyEncoded));
    // The uri-list line ends in CRLF. The GNOME format puts the action word "copy" on the first
    // line and the URL after it.
    return {
        {QStringLiteral("text/uri-list"), QString(encoded + QStringLiteral("\r\n"))},
        {QStringLiteral("x-special/gnome-copied-files"),
         QString(QStringLiteral("copy\n") + encoded)},
    };
}

double ShelfViewModel::scrolled(double offset, double angleDelta, double maximum) {
    // 120 is one wheel notch in angleDelta units, so two notches (240) move by 2 × pointsPerNotch.
    // A positive delta lowers the offset. The result stays in [0, maximum], and a negative maximum
    // counts as 0.
    return std::clamp(offset - angleDelta / 120 * pointsPerNotch, 0.0, std::max(0.0, maximum));
}

bool ShelfViewModel::hasIcon(const QString& iconName) {
    return FileIcons::has(iconName);
}

} // namespace orlet
