#pragma once

#include "Platform/ListModel.h"
#include "Platform/NotchTab.h"

#include <QtQmlIntegration/qqmlintegration.h>
#include <vector>

namespace orlet {

// The tabs the tab bar shows, in the user's order. Hiding or showing a tab removes or inserts
// its row; a new order resets the list.
class TabListModel : public ListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The settings' visible tabs")

public:
    enum Role {
        TabRole = Qt::UserRole + 1, ///< int: a QmlNotch::Tab (`Notch.Media`)
        NameRole,                   ///< QString: the raw name, "media"
        TitleRole,                  ///< QString: "Media", also the accessibility label
        SymbolRole,                 ///< QString: the icon's symbol name, "play.circle.fill"
    };

    explicit TabListModel(QObject* parent = nullptr) : ListModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const std::vector<NotchTab>& tabs() const { return tabs_; }
    void setTabs(std::vector<NotchTab> tabs);

    static QString title(NotchTab tab);
    static QString symbol(NotchTab tab);

private:
    std::vector<NotchTab> tabs_;
};

} // namespace orlet
