// The agent wings left thinking on the display, next to a bare Qt Quick window animating one dot
// the same way, both at once so both see the same machine: CPU time of each over the same
// interval, and how many frames the wings drew. Both windows are transparent, frameless and
// 648 × 224, on the software renderer unless QT_QUICK_BACKEND says otherwise.
// usage: AgentWingsCpu [SECONDS [STATE]]             (on $DISPLAY; agent-wings-cpu.sh starts one)
//        AgentWingsCpu --wings WARMUP SECONDS STATE (the wings alone, reporting their frames)
// STATE: "thinking" (the default) or "waiting" (the pulse and "Needs you").
#include "AgentWingScene.h"
#include "Style/views/ImageProvider.h"
#include "Style/views/ViewEngine.h"

#include <QGuiApplication>
#include <QQuickView>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int warmUpSeconds = 3;

int showWings(int argc, char** argv, int warmUp, int seconds, const std::string& state) {
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
    QGuiApplication application(argc, argv);
    orlet::test::AgentWingScene scene;
    scene.start(orlet::test::AgentWingScene::terminal, "agent",
                state == "waiting" ? R"("title":"Claude Code","state":"waiting")"
                                   : R"("title":"Claude Code")");
    orlet::ViewEngine engine;
    engine.images().addSource(QStringLiteral("app"), scene.icons.source());

    QQuickView view(&engine, nullptr);
    view.setFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    view.setColor(Qt::transparent);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setInitialProperties(scene.properties());
    view.setSource(QUrl(QStringLiteral("qrc:/bench/AgentWings.qml")));
    if (view.status() != QQuickView::Ready) {
        for (const QQmlError& error : view.errors()) {
            std::fprintf(stderr, "AgentWingsCpu: %s\n", qPrintable(error.toString()));
        }
        return 1;
    }
    view.resize(648, 224);
    view.show();

    long frames = 0;
    QObject::connect(&view, &QQuickWindow::frameSwapped, [&frames] { ++frames; });
    QTimer::singleShot(std::chrono::seconds(warmUp), [&frames] { frames = 0; });
    QTimer::singleShot(std::chrono::seconds(warmUp + seconds), [&frames, seconds] {
        std::printf("agent wings drew %ld frames in %d s (%.1f a second)\n", frames, seconds,
                    static_cast<double>(frames) / seconds);
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    return QGuiApplication::exec();
}

pid_t launch(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "AgentWingsCpu: cannot start %s\n", argv[0]);
        std::exit(1);
    }
    return pid;
}

// User and system time of a process so far, in clock ticks.
long cpuTicks(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The name in parentheses may hold blanks: count fields from its end (state is field 3).
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long utime = 0;
    long stime = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14) {
            utime = std::stol(field);
        } else if (index == 15) {
            stime = std::stol(field);
            break;
        }
    }
    return utime + stime;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 4 && std::strcmp(argv[1], "--wings") == 0) {
        return showWings(argc, argv, std::atoi(argv[2]), std::atoi(argv[3]), argv[4]);
    }
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    const std::string state = argc > 2 ? argv[2] : "thinking";
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    const std::string folder = self.parent_path().string();

    const pid_t wings = launch(
        {self.string(), "--wings", std::to_string(warmUpSeconds), std::to_string(seconds), state});
    const pid_t bare = launch({folder + "/BareQuickWindow", "BareThinkingDot.qml"});
    std::this_thread::sleep_for(std::chrono::seconds(warmUpSeconds));
    const long wingsBefore = cpuTicks(wings);
    const long bareBefore = cpuTicks(bare);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const long wingsTicks = cpuTicks(wings) - wingsBefore;
    const long bareTicks = cpuTicks(bare) - bareBefore;
    kill(bare, SIGTERM);
    waitpid(bare, nullptr, 0);
    // The wings report their frames and leave just after the interval.
    waitpid(wings, nullptr, 0);

    const double perTick = 100.0 / static_cast<double>(sysconf(_SC_CLK_TCK)) / seconds;
    const double wingsPercent = static_cast<double>(wingsTicks) * perTick;
    const double barePercent = static_cast<double>(bareTicks) * perTick;
    std::printf("agent wings %-9s          CPU %.2f %% of one core over %d s\n",
                (state + ":").c_str(), wingsPercent, seconds);
    std::printf("bare window, one dot the same: CPU %.2f %% of one core over %d s\n", barePercent,
                seconds);
    if (bareTicks > 0) {
        std::printf("ratio %.2f (at most 1.5 wanted)\n", wingsPercent / barePercent);
    }
    return 0;
}
