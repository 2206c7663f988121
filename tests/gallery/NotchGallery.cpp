#include "Gallery.h"
#include "NotchScene.h"

#include <memory>

namespace orlet::gallery {

namespace {

using Look = NotchBackgroundStyle;
const QSizeF panel(648, 224);

// The notch over a plain desktop grey, so its outline and shadow show.
State notch(const char* state, std::function<void(test::NotchScene&)> prepare) {
    return {QStringLiteral("notch"), QString::fromUtf8(state), panel,
            [prepare](test::ViewHarness& harness, std::vector<std::any>& keep) {
                auto scene = std::make_shared<test::NotchScene>();
                harness.setBackground(QColor(92, 98, 110));
                harness.load(QStringLiteral("Orlet.Notch"), QStringLiteral("NotchView"),
                             scene->properties(), panel);
                prepare(*scene);
                harness.advance(std::chrono::milliseconds(1500));
                keep.emplace_back(scene);
            }};
}

void open(test::NotchScene& scene, Look::Surface surface, Look::Edge edge,
          QColor tint = QColor::fromRgbF(0.04f, 0.52f, 1.0f)) {
    scene.content.setLook(surface, edge, tint);
    scene.model.expand();
}

} // namespace

std::vector<State> notchStates() {
    return {
        notch("closed-empty", [](test::NotchScene&) {}),
        notch("open-black",
              [](test::NotchScene& s) { open(s, Look::Surface::Black, Look::Edge::None); }),
        notch("open-tinted-line",
              [](test::NotchScene& s) { open(s, Look::Surface::Tinted, Look::Edge::Line); }),
        notch("open-glass-glow",
              [](test::NotchScene& s) { open(s, Look::Surface::Glass, Look::Edge::Glow); }),
        notch("open-media-glow",
              [](test::NotchScene& s) {
                  open(s, Look::Surface::Music, Look::Edge::Line, QColor(230, 90, 40));
                  s.content.setMusicTint(QColor(230, 90, 40));
                  s.model.select(NotchTab::media);
              }),
    };
}

} // namespace orlet::gallery
