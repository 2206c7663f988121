#pragma once

#include "Platform/Clock.h"

#include <QIdentityProxyModel>
#include <QLocale>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace orlet {

class ClipboardEntryModel;

// The clipboard history's entries as the shelf's rows: each entry's roles plus how long ago it
// was copied and whether it is the row just copied back.
class ClipboardRowModel : public QIdentityProxyModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The shelf's clipboard rows")

public:
    enum Role {
        TimeRole = Qt::UserRole + 100, ///< QString: "now", "2m ago", ...
        CopiedRole,                    ///< bool: shows "Copied" instead of the time
        StampRole,                     ///< QString: "Copied" when copied, else the time
        LineRole,                      ///< QString: the text on one line
        EntryIdRole,                   ///< QString: the entry's id, under a name QML can bind
    };

    ClipboardRowModel(ClipboardEntryModel& entries, Clock& clock, QLocale locale,
                      QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // How long ago a copy was, numeric and narrow: "now" under a minute, then "2m ago", "3h ago",
    // "2d ago", "5w ago"; a date in the future (the wall clock was set back) reads "now".
    static QString timeText(Clock::Duration age, const QLocale& locale);
    // How long until timeText(age) reads differently.
    static Clock::Duration untilNextText(Clock::Duration age);

    // The row showing "Copied", by entry id; "" for none.
    QString copiedId() const { return copiedId_; }
    // Marks the row with that id as just copied, until `markTime` passes or another is marked.
    void markCopied(const QString& id);

    // Relative times follow the clock only while the rows are on screen.
    void watch(bool watching);
    bool isWatching() const { return watching_; }

    static constexpr Clock::Duration markTime = std::chrono::milliseconds(1500);

private:
    Clock::Duration ageOf(int row) const;
    void refreshTimes();
    void scheduleTimes();
    void setCopiedId(const QString& id);

    Clock& clock_;
    QLocale locale_;
    QString copiedId_;
    bool watching_ = false;
    DelayedJob nextTime_;
    DelayedJob unmark_;
};

} // namespace orlet
