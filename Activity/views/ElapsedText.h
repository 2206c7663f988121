#pragma once

#include "Style/views/TabularText.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace orlet {

class ActivityTabModel;

// How long an activity has run, "12:05", redrawn on the tab's minute beat while shown; hidden,
// it costs no wake-ups.
class ElapsedText : public orlet::TabularText {
    Q_OBJECT
    QML_ELEMENT
    // clang-format off
    Q_PROPERTY(orlet::ActivityTabModel* tab READ tab WRITE setTab NOTIFY tabChanged REQUIRED) ///< whose beat it follows
    Q_PROPERTY(double startedAt READ startedAtMs WRITE setStartedAtMs NOTIFY startedAtChanged REQUIRED) ///< milliseconds on the injected clock
    // clang-format on

public:
    explicit ElapsedText(QQuickItem* parent = nullptr);
    ~ElapsedText() override;

    ActivityTabModel* tab() const { return tab_; }
    void setTab(ActivityTabModel* tab);
    qint64 startedAt() const { return startedAt_; }
    void setStartedAt(qint64 startedAt);
    // As QML carries it: a number, exact for any time on the clock.
    double startedAtMs() const { return double(startedAt_); }
    void setStartedAtMs(double startedAt) { setStartedAt(qint64(startedAt)); }

    // The whole seconds from `startedAt` to `now` as a timer shows them; never negative.
    static QString textAt(qint64 startedAtMs, qint64 nowMs);

signals:
    void tabChanged();
    void startedAtChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    void updateWatch(const QQuickWindow* shownIn);
    void refresh();

    QPointer<ActivityTabModel> tab_;
    qint64 startedAt_ = 0;
    bool watching_ = false;
};

} // namespace orlet
