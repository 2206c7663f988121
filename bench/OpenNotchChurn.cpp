// The open notch opened and closed many times through its model, in the real notch window on
// the real renderer, every tab visited on each opening, over the tabs' real models and
// services on fakes: PSS and private dirty memory after the first openings and after the
// last, and the longest frame of an opening next to a bare window growing one rectangle on the
// same spring, in the same process.
// usage: OpenNotchChurn [COUNT] [OPENINGS_TIMED]
#include "ActivityTabScene.h"
#include "Awake/KeepAwake.h"
#include "Awake/views/AwakeButtonModel.h"
#include "AwakeFakes.h"
#include "MediaTabScene.h"
#include "Notch/views/NotchPanel.h"
#include "NotchScene.h"
#include "Platform/NotchTab.h"
#include "Style/views/ViewEngine.h"
#include "SystemTabScene.h"
#include "TodayTabScene.h"
#include "WeatherTabScene.h"

#include <QAnimationDriver>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

struct Memory {
    double pss = 0; ///< MB, this process's share of every page it maps
    // MB, pages written by this process alone: what a leak grows. Clean private pages are left
    // out: they are library pages no other process happens to map at the moment, which on a
    // shared machine come and go by tens of megabytes with what else runs.
    double privateMB = 0;
};

// Freed heap pages go back to the system first: what stays is what is still held, not how the
// allocator happened to keep its free lists.
Memory memory() {
    malloc_trim(0);
    QFile file(QStringLiteral("/proc/self/smaps_rollup"));
    Memory result;
    if (!file.open(QIODevice::ReadOnly)) {
        return result;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        const double mb =
            line.mid(line.indexOf(':') + 1).trimmed().split(' ').front().toDouble() / 1024;
        if (line.startsWith("Pss:")) {
            result.pss = mb;
        } else if (line.startsWith("Private_Dirty:")) {
            result.privateMB += mb;
        }
    }
    return result;
}

// Animation time in fixed frames, as fast as the machine draws them: a thousand openings take
// minutes instead of an hour.
class SteppedAnimationDriver : public QAnimationDriver {
public:
    using QAnimationDriver::QAnimationDriver;
    void step(qint64 ms) {
        elapsed_ += ms;
        advance();
    }
    qint64 elapsed() const override { return elapsed_; }

private:
    qint64 elapsed_ = 0;
};

void wait(std::chrono::milliseconds span) {
    QEventLoop loop;
    QTimer::singleShot(span, &loop, &QEventLoop::quit);
    loop.exec();
}

// The frames a window draws from `start` on, in real time.
class FrameLog {
public:
    explicit FrameLog(QQuickWindow& window) {
        QObject::connect(&window, &QQuickWindow::frameSwapped, &window,
                         [this] { swaps_.push_back(clock_.nsecsElapsed()); });
        clock_.start();
    }
    void start() {
        swaps_.clear();
        from_ = clock_.nsecsElapsed();
    }
    // The longest gap in milliseconds between the start, or a frame, and the next frame.
    double longest() const {
        qint64 longest = 0;
        qint64 previous = from_;
        for (qint64 swap : swaps_) {
            longest = std::max(longest, swap - previous);
            previous = swap;
        }
        return static_cast<double>(longest) / 1e6;
    }
    // From the start to the first frame: what the opening made before it could draw.
    double first() const {
        return swaps_.empty() ? 0 : static_cast<double>(swaps_.front() - from_) / 1e6;
    }
    std::size_t frames() const { return swaps_.size(); }

private:
    QElapsedTimer clock_;
    qint64 from_ = 0;
    std::vector<qint64> swaps_;
};

struct Frames {
    double median = 0;
    double worst = 0;
    double firstMedian = 0;
    double firstOpening = 0; ///< the longest frame of the first of these openings

    std::size_t framesEach = 0;
};

// Opens (`open`) and closes (`close`) `times` times in real time; the longest frame of each
// opening, counted from the call that opened it.
Frames timeOpenings(FrameLog& log, int times, const std::function<void()>& open,
                    const std::function<void()>& close) {
    std::vector<double> longest;
    std::vector<double> first;
    std::size_t frames = 0;
    for (int i = 0; i < times; ++i) {
        log.start();
        open();
        wait(900ms);
        longest.push_back(log.longest());
        first.push_back(log.first());
        frames += log.frames();
        close();
        wait(700ms);
    }
    const double firstOpening = longest.front();
    std::sort(longest.begin(), longest.end());
    std::sort(first.begin(), first.end());
    return {longest[longest.size() / 2], longest.back(), first[first.size() / 2], firstOpening,
            frames / static_cast<std::size_t>(std::max(1, times))};
}

QImage artwork() {
    QImage image(640, 640, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 640, 640);
    gradient.setColorAt(0, QColor(0xe0, 0x4e, 0x8a));
    gradient.setColorAt(1, QColor(0x2a, 0x1b, 0x5e));
    painter.fillRect(image.rect(), gradient);
    return image;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
    QGuiApplication application(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int timed = argc > 2 ? std::atoi(argv[2]) : 20;
    using namespace orlet;

    // Each tab with something to show: a track playing with artwork, the machine sampled, the
    // day's meetings, a city's forecast, agents running and finished.
    test::MediaTabScene media;
    media.play({.artwork = artwork()});
    test::SystemTabScene system;
    system.open(test::SystemTabScene::machine(), {30, 12, 55, 8, 20, 3, 70, 41});
    test::WeatherTabScene weather({});
    weather.fetchCity(QStringLiteral("Berlin"));
    test::TodayTabScene today;
    today.add("Design review", "2026-01-12 09:05", "2026-01-12 09:45", QColor(0x34, 0xc7, 0x59),
              "https://meet.example.com/design");
    today.add("Lunch with the platform team", "2026-01-12 12:00", "2026-01-12 13:00",
              QColor(0xaf, 0x52, 0xde));
    test::ActivityTabScene activity;
    using Agents = test::AgentWingScene;
    activity.start(Agents::terminal, "agent",
                   R"("title":"Claude Code","subtitle":"orlet","step":"Editing )"
                   R"(Activity/views/ActivityRowsModel.cpp","progress":0.42)");
    activity.start(Agents::editor, "review",
                   R"("title":"Codex review","state":"waiting","step":"Approve the patch?")");
    activity.start(Agents::bare, "sync", R"("title":"Sync")");
    activity.clock.advance(45s);
    activity.end(Agents::bare, "sync", R"("result":"cancelled")");

    ManualClock awakeClock;
    KeepAwake keepAwake{{awakeClock, std::make_shared<test::FakePowerManagement>(),
                         std::make_shared<test::FakeProcessWatcher>(),
                         [] { return std::vector<RunningApp>{}; }}};
    AwakeButtonModel awakeButton{keepAwake};

    int shown = 0;
    test::NotchScene notch(test::NotchScene::laptop, NotchContent::Environment{
                                                         {},
                                                         {},
                                                         [&] {
                                                             ++shown;
                                                             system.monitor.acquire();
                                                         },
                                                         [&] { system.monitor.release(); },
                                                         {},
                                                         {},
                                                     });
    notch.content.setTabs(notch.settings.tabModel());
    notch.content.setOpenViews({.media = media.model.get(),
                                .system = &system.model,
                                .today = &today.model(),
                                .weather = weather.model.get(),
                                .activity = activity.tab.get(),
                                .awakeButton = &awakeButton});
    std::vector<NotchTab> tabs;
    for (NotchTab tab : allNotchTabs) {
        if (notch.preferences.isVisible(tab)) {
            tabs.push_back(tab);
        }
    }

    ViewEngine engine;
    // As the application's engine serves the artwork and the applications' icons.
    engine.images().addSource(QStringLiteral("artwork"), [&](const QString&, const QSize&) {
        return media.service->artworkImage();
    });
    engine.images().addSource(QStringLiteral("app"), activity.icons.source());
    NotchPanel panel(notch.model, nullptr, engine, &notch.content);
    panel.setPosition((1440 - panel.width()) / 2, 0);
    panel.show();
    FrameLog panelFrames(panel);
    wait(500ms);

    // The yardstick: a bare window of the same size growing a black rectangle from the closed
    // notch's size to the open one's on the open notch's spring.
    QQuickWindow bare;
    bare.setFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    bare.setColor(Qt::transparent);
    bare.resize(panel.size());
    bare.setPosition(panel.position() + QPoint(0, 300));
    QQmlComponent component(&engine);
    component.setData(R"(import QtQuick
import Orlet.Style
Rectangle {
    property bool open: false
    x: (648 - width) / 2
    color: "black"
    width: open ? 560 : 190
    height: open ? 196 : 24
    Behavior on width { SpringAnimation { spring: Springs.open.spring; damping: Springs.open.damping; epsilon: 0.25 } }
    Behavior on height { SpringAnimation { spring: Springs.open.spring; damping: Springs.open.damping; epsilon: 0.25 } }
})",
                      QUrl(QStringLiteral("qrc:/bench/BareSpring.qml")));
    auto* rectangle = qobject_cast<QQuickItem*>(component.create());
    if (rectangle == nullptr) {
        std::fprintf(stderr, "OpenNotchChurn: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    rectangle->setParentItem(bare.contentItem());
    bare.show();
    FrameLog bareFrames(bare);
    wait(500ms);

    // The first tab is the one shown on opening.
    const auto openNotch = [&] {
        notch.model.select(tabs.front());
        notch.model.expand();
    };
    const auto closeNotch = [&] { notch.model.collapse(); };
    const Frames bareBefore = timeOpenings(
        bareFrames, timed, [&] { rectangle->setProperty("open", true); },
        [&] { rectangle->setProperty("open", false); });
    const Frames openBefore = timeOpenings(panelFrames, timed, openNotch, closeNotch);

    SteppedAnimationDriver driver;
    driver.install();
    const auto run = [&](std::chrono::milliseconds span) {
        for (int t = 16; t <= span.count(); t += 16) {
            driver.step(16);
            if (t % 96 == 0) {
                QCoreApplication::processEvents();
            }
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        panel.grabWindow(); // drawn as the user sees it at rest
    };
    int cycles = 0;
    // Opens on one tab, visits each of the others, then closes; the opening tab takes turns.
    const auto cycle = [&] {
        const NotchTab first = tabs[static_cast<std::size_t>(cycles) % tabs.size()];
        notch.model.select(first);
        notch.model.expand();
        run(700ms);
        for (NotchTab tab : tabs) {
            if (tab != first) {
                notch.model.select(tab);
                run(400ms);
            }
        }
        system.pass({40, 10, 60, 5, 25, 2, 80, 35});
        notch.model.collapse();
        run(700ms);
        ++cycles;
    };

    cycle();
    engine.collectGarbage();
    const Memory first = memory();
    // The engine's, the fonts' and the images' caches fill during the first openings; growth
    // after that is a leak.
    constexpr int warmUp = 50;
    for (int i = 1; i < warmUp; ++i) {
        cycle();
    }
    engine.collectGarbage();
    QCoreApplication::processEvents();
    const Memory warm = memory();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        cycle();
    }
    const double perCycle = static_cast<double>(timer.nsecsElapsed()) / 1e6 / count;
    engine.collectGarbage();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    const Memory last = memory();
    driver.uninstall();

    const Frames openAfter = timeOpenings(panelFrames, timed, openNotch, closeNotch);
    const Frames bareAfter = timeOpenings(
        bareFrames, timed, [&] { rectangle->setProperty("open", true); },
        [&] { rectangle->setProperty("open", false); });

    std::printf(
        "open notch, %zu tabs each opening: PSS %.1f MB after 1, %.1f MB after %d, %.1f MB "
        "after %d more (%+.2f MB); private dirty memory %.1f, %.1f, %.1f MB (%+.2f MB over the "
        "last %d); %.1f ms per opening with every tab (stepped animation time); %d "
        "openings seen by the content\n",
        tabs.size(), first.pss, warm.pss, warmUp, last.pss, count, last.pss - warm.pss,
        first.privateMB, warm.privateMB, last.privateMB, last.privateMB - warm.privateMB, count,
        perCycle, shown);
    const auto frames = [](const char* name, const Frames& notchFrames, const Frames& bareFrames) {
        std::printf("longest frame of an opening %s: open notch median %.1f ms, worst %.1f ms "
                    "(%.1f ms in the first of them; first frame %.1f ms, %zu frames each); bare "
                    "window's spring median %.1f "
                    "ms, worst %.1f ms (first frame %.1f ms, %zu frames each): %.2f x the bare "
                    "window\n",
                    name, notchFrames.median, notchFrames.worst, notchFrames.firstOpening,
                    notchFrames.firstMedian, notchFrames.framesEach, bareFrames.median,
                    bareFrames.worst, bareFrames.firstMedian, bareFrames.framesEach,
                    bareFrames.median > 0 ? notchFrames.median / bareFrames.median : 0.0);
    };
    frames("before the churn", openBefore, bareBefore);
    frames("after it", openAfter, bareAfter);
    std::printf("renderer: %s\n", qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")
                                      ? "software (default)"
                                      : qgetenv("QT_QUICK_BACKEND").constData());
    return 0;
}
