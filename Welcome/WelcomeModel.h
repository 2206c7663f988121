#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace orlet {

class DefaultsStore;

// What the welcome window shows and does: three pages walked with "Back" and "Next", the texts
// of each, the state of the optional permissions, and the flag that shows it once per user. The
// window only draws this and forwards its buttons. Main thread only.
class WelcomeModel {
public:
    static constexpr int width = 520;
    static constexpr int height = 470;
    static constexpr int pageCount = 3;
    static constexpr int introPage = 0;
    static constexpr int permissionsPage = 1;
    static constexpr int finishPage = 2;

    // Whether the desktop's volume and brightness keys are Orlet's.
    enum class KeyGrab {
        taken,         ///< the keys are grabbed and Orlet shows the pop-up
        off,           ///< the keys could be taken, but replacing the desktop's pop-up is off
        heldByDesktop, ///< another client holds the keys, so they cannot be taken
    };

    // How a state line reads: as good news, as a plain note, or as a problem.
    enum class Tone { positive, secondary, negative };

    enum class RowAction { addCalendars };

    // What "Next" or "Start Using Orlet" did.
    enum class Step { moved, close };

    struct Feature {
        QString symbol;
        QString title;
        QString detail;

        bool operator==(const Feature&) const = default;
    };

    struct PermissionRow {
        QString symbol;
        QString title;
        QString detail;
        std::optional<QString> buttonTitle;
        std::optional<RowAction> action;
        // A line under the detail that follows a live state; absent when the row has none.
        std::optional<QString> state;
        Tone stateTone = Tone::secondary;

        bool operator==(const PermissionRow&) const = default;
    };

    struct PageText {
        QString heading;
        QString body;

        bool operator==(const PageText&) const = default;
    };

    struct Environment {
        DefaultsStore& defaults;
        // Brings up the settings window on the pane stored under "settings.pane".
        std::function<void()> openSettings;
    };

    explicit WelcomeModel(Environment environment);

    // True once per user: the first call writes "welcome.shown" before the window shows, so a
    // crash during the first welcome does not bring it back.
    static bool claimFirstRun(DefaultsStore& defaults);
    static KeyGrab keyGrab(bool replacingSystemHUD, bool trusted);

    int page() const { return page_; }
    bool showsBack() const { return page_ > introPage; }
    // "Next", or "Start Using Orlet" on the last page; it is the default button.
    QString forwardTitle() const;
    bool isCurrentDot(int dot) const { return dot == page_; }

    void back();
    Step forward();

    // Writes "connections" under "settings.pane", then opens the settings window.
    void openConnections();
    void run(RowAction action);

    static PageText pageText(int page);
    static const std::vector<Feature>& features();
    // The four rows of the permissions page; the media keys row shows `grab` when it is known.
    static std::vector<PermissionRow> permissionRows(std::optional<KeyGrab> grab);
    static QString privacyNote();
    static QString connectionsButton();
    static QString goodToKnowHeading();
    static QStringList goodToKnow();

private:
    Environment env_;
    int page_ = introPage;
};

} // namespace orlet
