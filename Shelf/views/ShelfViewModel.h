#pragma once

#include "Platform/Clock.h"
#include "Platform/Menu.h"
#include "Shelf/views/ClipboardRowModel.h"

#include <QAbstractItemModel>
#include <QLocale>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace orlet {

class ClipboardHistory;

// The shelf tab's face of the shelf and the clipboard history: the section shown, the header's
// texts, what the buttons, tiles and rows do, and what a tile hands to a drag.
class ShelfViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by the application")

    // clang-format off
    Q_PROPERTY(orlet::ShelfViewModel::Section section READ section WRITE select NOTIFY sectionChanged)
    Q_PROPERTY(QString filesTitle READ filesTitle NOTIFY filesChanged) ///< "Files", "Files 3"
    Q_PROPERTY(QString clipboardTitle READ clipboardTitle NOTIFY clipboardChanged) ///< "Clipboard", "Clipboard 12"
    Q_PROPERTY(bool showsClear READ showsClear NOTIFY showsClearChanged) ///< the current section has something
    Q_PROPERTY(bool dropTargeted READ dropTargeted WRITE setDropTargeted NOTIFY dropTargetedChanged) ///< files are dragged over the open notch
    Q_PROPERTY(int fileCount READ fileCount NOTIFY filesChanged)
    Q_PROPERTY(QObject* files READ files CONSTANT) ///< the QAbstractItemModel of the files: roles path, name, url, iconName
    Q_PROPERTY(bool canSendToPhone READ canSendToPhone NOTIFY canSendToPhoneChanged) ///< a reachable paired phone
    Q_PROPERTY(bool clipboardEnabled READ clipboardEnabled NOTIFY clipboardChanged)
    Q_PROPERTY(int clipboardCount READ clipboardCount NOTIFY clipboardChanged)
    Q_PROPERTY(orlet::ClipboardRowModel* clipboardRows READ clipboardRows CONSTANT)
    Q_PROPERTY(QString clipboardOffText READ clipboardOffText CONSTANT) ///< the offer while the history is off
    Q_PROPERTY(QString turnOnText READ turnOnText CONSTANT) ///< the offer's button
    Q_PROPERTY(QString clipboardNote READ clipboardNote CONSTANT) ///< under the offer
    Q_PROPERTY(QString clipboardEmptyText READ clipboardEmptyText CONSTANT) ///< on, nothing copied yet
    Q_PROPERTY(QString dropText READ dropText CONSTANT) ///< the empty shelf's label
    // clang-format on

public:
    enum class Section { Files, Clipboard };
    Q_ENUM(Section)

    struct Environment {
        QAbstractItemModel& files; ///< roles path, name, url (QUrl), iconName; oldest first
        // Files travel as file URLs, which keep every byte of a name (a path string loses the
        // bytes that are not UTF-8).
        std::function<void(const QUrl& file)> remove;
        std::function<void()> clearFiles;
        std::function<void()> pruneMissing; ///< each time the tab appears
        std::function<void(const QUrl& file)> open;
        std::function<void(const QUrl& file)> showInFolder;
        std::function<bool()> canSendToPhone; ///< asked again on sendAvailabilityChanged()
        std::function<void(const QList<QUrl>& files)> sendToPhone;
        ClipboardHistory& clipboard;
        Clock& clock;
        QLocale locale;
        std::function<void(const Menu& menu)> showMenu; ///< at the pointer
        // A tile's file is being dragged out (true) or was dropped or given up (false).
        std::function<void(bool dragging)> draggingOut;
    };

    explicit ShelfViewModel(Environment environment, QObject* parent = nullptr);

    Section section() const { return section_; }
    void select(Section section);
    QString filesTitle() const;
    QString clipboardTitle() const;
    bool showsClear() const;
    bool dropTargeted() const { return dropTargeted_; }
    // A drag coming over the notch shows the files.
    void setDropTargeted(bool targeted);
    int fileCount() const { return env_.files.rowCount(); }
    QObject* files() const { return &env_.files; }
    bool canSendToPhone() const { return canSendToPhone_; }
    bool clipboardEnabled() const;
    int clipboardCount() const;
    ClipboardRowModel* clipboardRows() { return &rows_; }
    QString clipboardOffText() const;
    static QString turnOnText() { return QStringLiteral("Turn on clipboard history"); }
    static QString clipboardNote() {
        return QStringLiteral("Password-manager copies are skipped.");
    }
    static QString clipboardEmptyText() {
        return QStringLiteral("Copy some text and it shows up here");
    }
    static QString dropText() { return QStringLiteral("Drop files here"); }

    // "Files" or "Clipboard" followed by the count when there is something.
    static QString sectionTitle(const QString& word, int count);

    // The tab came on screen or went away.
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void disappeared();
    // Empties the current section.
    Q_INVOKABLE void clear();

    // A tile's actions, by its "url".
    Q_INVOKABLE void removeFile(const QUrl& file);
    Q_INVOKABLE void openFile(const QUrl& file);
    Q_INVOKABLE void showInFolder(const QUrl& file);
    Q_INVOKABLE void sendFileToPhone(const QUrl& file);
    // The send tile's click: every file on the shelf, once.
    Q_INVOKABLE void sendAllToPhone();
    // Files dropped on the send tile go to the phone without joining the shelf; other URLs are
    // left out.
    Q_INVOKABLE void sendDroppedToPhone(const QList<QUrl>& urls);
    // A tile's drag out of the notch began or ended.
    Q_INVOKABLE void dragOutStarted();
    Q_INVOKABLE void dragOutFinished();
    bool isDraggingOut() const { return draggingOut_; }

    // Whether a phone can be reached may have changed.
    Q_INVOKABLE void sendAvailabilityChanged();

    // A tile's context menu: "Open", "Show in Folder", "Send to Phone" while a phone can be
    // reached, then "Remove from Shelf".
    Menu tileMenu(const QUrl& file);
    Q_INVOKABLE void showTileMenu(const QUrl& file);
    // A clipboard row's context menu: "Copy", "Remove".
    Menu rowMenu(const QString& id);
    Q_INVOKABLE void showRowMenu(const QString& id);

    Q_INVOKABLE void turnOnClipboard();
    // A click on a row: its text goes back on the clipboard and the row reads "Copied".
    Q_INVOKABLE void copyEntry(const QString& id);
    Q_INVOKABLE void removeEntry(const QString& id);

    // What a tile gives a drag out of the notch, by MIME type: the file's URL as a URI list and as
    // a file manager's copied files. `url` is the tile's file URL (it keeps a name's bytes where
    // a path string cannot).
    Q_INVOKABLE static QVariantMap dragData(const QUrl& url);
    // The tiles' scroll offset after a wheel turn of `angleDelta` eighths of a degree (a notch
    // is 120), within 0...`maximum`: turning away from the user goes back toward the first tile.
    Q_INVOKABLE static double scrolled(double offset, double angleDelta, double maximum);
    static constexpr double pointsPerNotch = 48;
    // Whether the icon theme draws a tile's "iconName".
    Q_INVOKABLE static bool hasIcon(const QString& iconName);

signals:
    void sectionChanged();
    void filesChanged();
    void clipboardChanged();
    void showsClearChanged();
    void dropTargetedChanged();
    void canSendToPhoneChanged();

private:
    QList<QUrl> urls() const;
    void countsChanged();

    Environment env_;
    ClipboardRowModel rows_;
    Section section_ = Section::Files;
    bool dropTargeted_ = false;
    bool draggingOut_ = false;
    bool canSendToPhone_;
    bool showsClear_;
};

} // namespace orlet
