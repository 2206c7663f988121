/*
 * Renders every gallery state to a PNG under the output directory and writes an index page that
 * shows them all. The states of all subsystems are gathered into one list; each is drawn either by
 * its own render function or by loading it into a fresh harness, advancing two seconds and
 * grabbing the result. A state that fails is counted and skipped so the rest still render, and the
 * exit code is 1 when any state failed or the index could not be written.
 */
#include "Gallery.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QQuickWindow>
#include <cstdio>

// Renders every view state to <out>/<view>-<state>.png, with an index page to look at them all.
int main(int argc, char** argv) {
    // Set before QApplication is built, since Qt reads this variable when the application starts;
    // with the software scene graph this renders without a display or GPU.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication application(argc, argv);
    // Without an argument the pictures go to "gallery" under the working directory.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery");
    QDir().mkpath(out);

    std::vector<orlet::gallery::State> states;
    // mediaTabStates is absent here because mediaStates already appends the media tab's states.
    for (auto&& group : {orlet::gallery::notchStates(), orlet::gallery::closedNotchStates(),
                         orlet::gallery::weatherStates(), orlet::gallery::mediaStates(),
                         orlet::gallery::awakeStates(), orlet::gallery::timerStates(),
                         orlet::gallery::todayTabStates(), orlet::gallery::cpuStates(),
                         orlet::gallery::systemTabStates(), orlet::gallery::activityStates(),
                         orlet::gallery::activityTabStates(), orlet::gallery::transientStates(),
                         orlet::gallery::shelfTabStates(), orlet::gallery::welcomeStates(),
                         orlet::gallery::settingsStates(), orlet::gallery::settingsPaneStates()}) {
        states.insert(states.end(), group.begin(), group.end());
    }

    QString index = QStringLiteral(
        "<!doctype html><meta charset=utf-8><title>Orlet views</title>"
        "<style>body{background:#333;color:#eee;font:14px sans-serif}"
        "figure{display:inline-block;margin:12px}img{border:1px solid #555}</style>\n");
    int failures = 0;
    for (const orlet::gallery::State& state : states) {
        const QString name = state.view + QLatin1Char('-') + state.state + QStringLiteral(".png");
        if (state.render) {
            if (!state.render().save(out + QLatin1Char('/') + name)) {
                std::fprintf(stderr, "gallery: cannot write %s\n", qPrintable(name));
                ++failures;
                continue;
            }
            index += QStringLiteral("<figure><img src=\"%1\"><figcaption>%2 · %3</figcaption>"
                                    "</figure>\n")
                         .arg(name, state.view, state.state);
            continue;
        }
        // keep is declared before the harness, so the harness and its view are destroyed first and
        // the models they use outlive them.
        std::vector<std::any> keep;
        orlet::test::ViewHarness harness;
        state.show(harness, keep);
        // A null root means the view failed to load; nothing is grabbed for it.
        if (harness.root() == nullptr) {
            std::fprintf(stderr, "gallery: %s-%s did not load\n", qPrintable(state.view),
                         qPrintable(state.state));
            ++failures;
            continue;
        }
        // Entrances and springs come to rest.
        harness.advance(std::chrono::milliseconds(2000));
        if (!harness.grab().save(out + QLatin1Char('/') + name)) {
            std::fprintf(stderr, "gallery: cannot write %s\n", qPrintable(name));
            ++failures;
            continue;
        }
        index += QStringLiteral("<figure><img src=\"%1\"><figcaption>%2 · %3</figcaption>"
                                "</figure>\n")
                     .arg(name, state.view, state.state);
    }
    QFile page(out + QStringLiteral("/index.html"));
    if (!page.open(QIODevice::WriteOnly) || page.write(index.toUtf8()) < 0) {
        std::fprintf(stderr, "gallery: cannot write the index\n");
        return 1;
    }
    // The count includes states that failed, so it can be higher than the number of pictures on
    // the page.
    std::printf("gallery: %zu states in %s/index.html\n", states.size(), qPrintable(out));
    return failures == 0 ? 0 : 1;
}
