#pragma once

#include "Platform/DefaultsStore.h"
#include "Platform/ManualClock.h"
#include "Shelf/ClipboardHistory.h"
#include "Shelf/Pasteboard.h"
#include "Shelf/views/ShelfViewModel.h"
#include "TemporaryDirectory.h"

#include <QAbstractListModel>
#include <QFileInfo>
#include <QUrl>
#include <QVariantMap>
#include <memory>
#include <vector>

namespace orlet::test {

// The shelf's files as the store lists them: path, name, url, iconName; oldest first.
class FakeShelfFiles : public QAbstractListModel {
public:
    enum Role { PathRole = Qt::UserRole + 1, NameRole, UrlRole, IconNameRole };

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(paths.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        const QString& path = paths.at(static_cast<std::size_t>(index.row()));
        switch (role) {
        case PathRole:
            return path;
        case NameRole:
            return QFileInfo(path).fileName();
        case UrlRole:
            return QUrl::fromLocalFile(path);
        case IconNameRole:
            return iconFor(path);
        default:
            return {};
        }
    }
    QHash<int, QByteArray> roleNames() const override {
        return {
            {PathRole, "path"}, {NameRole, "name"}, {UrlRole, "url"}, {IconNameRole, "iconName"}};
    }

    void add(const QString& path) {
        const int row = rowCount();
        beginInsertRows({}, row, row);
        paths.push_back(path);
        endInsertRows();
    }
    void remove(const QString& path) {
        for (int row = 0; row < rowCount(); ++row) {
            if (paths[static_cast<std::size_t>(row)] == path) {
                beginRemoveRows({}, row, row);
                paths.erase(paths.begin() + row);
                endRemoveRows();
                return;
            }
        }
    }
    void clear() {
        beginResetModel();
        paths.clear();
        endResetModel();
    }

    // The icon-theme name by the name's ending, as a MIME database would give it.
    static QString iconFor(const QString& path) {
        static const QList<std::pair<QString, QString>> endings = {
            {QStringLiteral(".png"), QStringLiteral("image-x-generic")},
            {QStringLiteral(".jpg"), QStringLiteral("image-x-generic")},
            {QStringLiteral(".mp3"), QStringLiteral("audio-x-generic")},
            {QStringLiteral(".mp4"), QStringLiteral("video-x-generic")},
            {QStringLiteral(".zip"), QStringLiteral("package-x-generic")},
            {QStringLiteral(".txt"), QStringLiteral("text-x-generic")},
            {QStringLiteral(".odt"), QStringLiteral("x-office-document")},
            {QStringLiteral("/"), QStringLiteral("folder")},
        };
        for (const auto& [ending, icon] : endings) {
            if (path.endsWith(ending)) {
                return icon;
            }
        }
        // Unknown to the theme: the tile draws its plain document.
        return QStringLiteral("application-x-unknown-kind");
    }

    std::vector<QString> paths;
};

// A clipboard only this program writes to, and others when the test says so.
class ScenePasteboard : public Pasteboard {
public:
    std::uint64_t changeCount() const override { return count; }
    QStringList types() const override { return {QStringLiteral("text/plain")}; }
    std::optional<QByteArray> data(const QString&) const override { return text_.toUtf8(); }
    std::optional<QString> text() const override { return text_; }
    void setText(const QString& text) override {
        text_ = text;
        ++count;
    }
    // Another program copies.
    void copy(const QString& text) {
        setText(text);
        if (onChange) {
            onChange();
        }
    }

    QString text_;
    std::uint64_t count = 1;
};

// The shelf tab's model over a list of files, the real clipboard history on a fake clipboard,
// and a manual clock, recording what the tab asks of the store and the phone (as paths). For the
// view tests and the gallery.
class ShelfTabScene {
public:
    ShelfTabScene() {
        model = std::make_unique<ShelfViewModel>(ShelfViewModel::Environment{
            files,
            [this](const QUrl& file) {
                removed << file.toLocalFile();
                files.remove(file.toLocalFile());
            },
            [this] {
                ++cleared;
                files.clear();
            },
            [this] { ++pruned; },
            [this](const QUrl& file) { opened << file.toLocalFile(); },
            [this](const QUrl& file) { shown << file.toLocalFile(); },
            [this] { return phoneReachable; },
            [this](const QList<QUrl>& urls) {
                QStringList paths;
                for (const QUrl& url : urls) {
                    paths << url.toLocalFile();
                }
                sent.push_back(paths);
            },
            history,
            clock,
            QLocale(QLocale::English, QLocale::UnitedStates),
            [this](const Menu& menu) { menus.push_back(menu); },
            [this](bool dragging) { drags.push_back(dragging); },
        });
    }

    // Files named "<name>" under /home/user/Downloads.
    void addFiles(const QStringList& names) {
        for (const QString& name : names) {
            files.add(QStringLiteral("/home/user/Downloads/") + name);
        }
    }

    // Turns the history on and copies the texts, oldest first, `apart` from each other.
    void copyTexts(const QStringList& texts, Clock::Duration apart) {
        history.setEnabled(true);
        for (const QString& text : texts) {
            clock.advance(apart);
            pasteboard->copy(text);
        }
    }

    QVariantMap properties(bool dropTargeted = false) const {
        return {{QStringLiteral("shelf"), QVariant::fromValue(model.get())},
                {QStringLiteral("dropTargeted"), dropTargeted}};
    }

    TemporaryDirectory directory;
    ManualClock clock;
    DefaultsStore defaults{QString::fromStdString((directory.path() / "defaults.json").string()),
                           clock};
    std::shared_ptr<ScenePasteboard> pasteboard = std::make_shared<ScenePasteboard>();
    ClipboardHistory history{clock, defaults, pasteboard};
    FakeShelfFiles files;
    bool phoneReachable = false;
    QStringList removed;
    QStringList opened;
    std::vector<Menu> menus; ///< each context menu shown
    std::vector<bool> drags; ///< each start (true) and end (false) of a drag out
    QStringList shown;
    std::vector<QStringList> sent;
    int cleared = 0;
    int pruned = 0;
    std::unique_ptr<ShelfViewModel> model;
};

} // namespace orlet::test
