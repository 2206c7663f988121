#pragma once

#include <QString>
#include <functional>

namespace orlet {

// What the About pane says: the build's version and revision, the line about Orlet, the
// outside projects it stands on, and the way back to the welcome window.
class AboutPaneModel {
public:
    explicit AboutPaneModel(std::function<void()> showWelcome);

    // "Version 0.1.0 (3f2a9c1)"; "dev" for whichever part the build does not know.
    static QString versionText(const QString& version, const QString& revision);
    // This build's.
    static QString versionText();
    static QString tagline();
    static QString credits();

    void showWelcome() const;

private:
    std::function<void()> showWelcome_;
};

} // namespace orlet
