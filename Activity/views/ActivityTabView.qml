pragma ComponentBehavior: Bound

import QtQuick
import Orlet.Style
import Orlet.Activity

// The activity tab: every running activity, then the finished ones, scrolling when they do not
// fit; a placeholder when there are none.
Item {
    id: root
    required property ActivityTabModel tab

    PlaceholderTab {
        anchors.verticalCenter: parent.verticalCenter
        visible: root.tab.empty
        symbol: "bolt.horizontal.circle"
        title: "No activity"
        detail: root.tab.placeholderDetail
    }

    Flickable {
        anchors.fill: parent
        visible: !root.tab.empty
        clip: true
        contentWidth: width
        contentHeight: rows.height
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: rows
            width: parent.width
            spacing: 5

            Repeater {
                model: root.tab.active
                ActivityRow {
                    width: rows.width
                    tab: root.tab
                }
            }
            Repeater {
                model: root.tab.recent
                ActivityRow {
                    width: rows.width
                    tab: root.tab
                }
            }
        }
    }
}
