#pragma once

#include <QObject>
#include <QStringList>
#include <memory>

namespace orlet {

class Services;

// Starts and stops everything: defaults, updater, the notch coordinator; hands "orlet:" URLs to
// the coordinator. Every service is built with the delegate and goes with it.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    explicit AppDelegate(QObject* parent = nullptr);
    ~AppDelegate() override;

    void applicationDidFinishLaunching();
    void applicationWillTerminate();
    // Each URL in order; only the scheme "orlet", compared exactly, is handled.
    void open(const QStringList& urls);
    // Orlet started again while running, with no URL: where no tray icon offers the menu, the
    // settings are the way in.
    void startedAgain();

    Services& services() { return *services_; }

signals:
    void firstFrame();

private:
    std::unique_ptr<Services> services_;
};

} // namespace orlet
