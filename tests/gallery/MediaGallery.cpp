/*
 * Builds the media gallery states for the artwork, waveform and lyric line views, and draws the
 * cover and app icon pictures they show. artwork() registers "artwork" and "app" image sources on
 * the harness before loading, so the view's image URLs are answered by cover() and appIcon() at
 * the requested size. mediaStates() lists its own states and then appends the media tab's.
 */
#include "Gallery.h"
#include "Style/views/ImageProvider.h"

#include <QLinearGradient>
#include <QPainter>

namespace orlet::gallery {

namespace {

// An application icon: a green rounded square.
QImage appIcon(QSize size) {
    // An empty requested size gives 64 × 64, and the corner radius is a fifth of the width: 12.8
    // at 64.
    QImage image(size.isEmpty() ? QSize(64, 64) : size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x1D, 0xB9, 0x54));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(image.rect()), image.width() * 0.2, image.width() * 0.2);
    return image;
}

State artwork(const char* state, QSizeF size, QVariantMap properties) {
    return {QStringLiteral("artwork"), QString::fromUtf8(state), size,
            [size, properties](test::ViewHarness& harness, std::vector<std::any>&) {
                auto& images = static_cast<ViewEngine&>(harness.engine()).images();
                // The source ignores the id after its name, such as "1" or "spotify", so every URL
                // of a source gives the same picture.
                images.addSource(
                    QStringLiteral("artwork"),
                    [](const QString&, const QSize& requested) { return cover(requested); });
                images.addSource(QStringLiteral("app"), [](const QString&, const QSize& requested) {
                    return appIcon(requested);
                });
                harness.load(QStringLiteral("Orlet.Media"), QStringLiteral("ArtworkView"),
                             properties, size);
            }};
}

// The waveform keeps nothing: its inputs are only the properties passed in.
State waveform(const char* state, QVariantMap properties) {
    return {QStringLiteral("waveform"), QString::fromUtf8(state), QSizeF(18, 14),
            [properties](test::ViewHarness& harness, std::vector<std::any>&) {
                harness.load(QStringLiteral("Orlet.Media"), QStringLiteral("WaveformView"),
                             properties, QSizeF(18, 14));
            }};
}

// The lyric line as the closed notch shows it under the wings.
State lyricLine(const char* state, const QString& stateText, const QString& line) {
    const QSizeF size(280, 20);
    return {QStringLiteral("lyric-line"), QString::fromUtf8(state), size,
            [size, stateText, line](test::ViewHarness& harness, std::vector<std::any>&) {
                // An empty line gives lineIndex -1, any other line index 7.
                harness.load(QStringLiteral("Orlet.Media"), QStringLiteral("LyricLineView"),
                             {{QStringLiteral("stateText"), stateText},
                              {QStringLiteral("line"), line},
                              {QStringLiteral("lineIndex"), line.isEmpty() ? -1 : 7},
                              {QStringLiteral("color"), QColor(0xF2, 0x8C, 0x5E)}},
                             size);
            }};
}

// Registered under the artwork source above, so it resolves to cover().
const QString artworkUrl = QStringLiteral("image://orlet/artwork/1");

} // namespace

QImage cover(QSize size) {
    // The image is not filled first; the gradient fillRect covers every pixel before anything else
    // is drawn.
    QImage image(size.isEmpty() ? QSize(300, 300) : size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, image.width(), image.height());
    gradient.setColorAt(0, QColor(0xE0, 0x4F, 0x2E));
    gradient.setColorAt(1, QColor(0x3A, 0x1C, 0x71));
    painter.fillRect(image.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(255, 230, 180));
    painter.setPen(Qt::NoPen);
    // The disc spans the middle two fifths in each direction: at 300 × 300 it sits at 90, 90 and
    // is 120 across.
    painter.drawEllipse(QRectF(image.width() * 0.3, image.height() * 0.3, image.width() * 0.4,
                               image.height() * 0.4));
    return image;
}

std::vector<State> mediaStates() {
    // The wing states are 22 × 22, the tab states 116 × 116 with a size property of 104; a state
    // without "artwork" or "appIcon" shows the view with no picture.
    std::vector<State> states{
        artwork("wing", {22, 22}, {{QStringLiteral("artwork"), QUrl(artworkUrl)}}),
        artwork("wing-without", {22, 22}, {}),
        artwork("tab-with-app-icon", {116, 116},
                {{QStringLiteral("artwork"), QUrl(artworkUrl)},
                 {QStringLiteral("appIcon"), QUrl(QStringLiteral("image://orlet/app/spotify"))},
                 {QStringLiteral("size"), 104}}),
        artwork("tab-without", {116, 116}, {{QStringLiteral("size"), 104}}),
        waveform("playing", {{QStringLiteral("animating"), true}}),
        waveform("paused", {}),
        waveform("tinted", {{QStringLiteral("animating"), true},
                            {QStringLiteral("color"), QColor(0xF2, 0x8C, 0x5E)}}),
        lyricLine("synced", {}, QStringLiteral("And I will always love you")),
        lyricLine("synced-long", {},
                  QStringLiteral("A line of lyrics much too long to fit into the width of the "
                                 "notch, even at three quarters of its size")),
        lyricLine("loading", QStringLiteral("Finding lyrics…"), {}),
        lyricLine("not-found", QStringLiteral("No lyrics for this song"), {}),
        lyricLine("unsynced", QStringLiteral("No synced lyrics for this song"), {}),
        lyricLine("failed", QStringLiteral("Couldn't load lyrics"), {}),
    };
    // The open notch's media tab.
    for (State& state : mediaTabStates()) {
        // Each tab state is moved out of the temporary vector, which lives until the loop ends.
        states.push_back(std::move(state));
    }
    return states;
}

} // namespace orlet::gallery
