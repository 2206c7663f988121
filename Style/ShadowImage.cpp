/*
 * Renders a blurred, coloured copy of a path into an image: of() pads the shape's bounds by
 * reach(), paints the shape into an 8-bit alpha mask at the given scale, blurs the mask with three
 * box passes sized by boxRadii, and then uses it to cut out a solid fill of the colour.
 */
#include "Style/ShadowImage.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace orlet {

namespace {

// Three box blurs in a row come within a few percent of a Gaussian; the widths follow the
// usual fit for a standard deviation (W. Jarosz, "Fast image convolutions").
std::array<int, 3> boxRadii(double sigma) {
    constexpr int passes = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / passes + 1);
    int lower = static_cast<int>(std::floor(ideal));
    // Box widths must be odd to centre on a pixel; for sigma 2, ideal is √17 ≈ 4.12, so lower is 3
    // and upper 5.
    if (lower % 2 == 0) {
        --lower;
    }
    const int upper = lower + 2;
    // m counts the passes that take the lower width; for sigma 2 it rounds 1.5 to 2, giving radii
    // {1, 1, 2}.
    const double m =
        std::round((12 * sigma * sigma - passes * lower * lower - 4 * passes * lower - 3 * passes) /
                   (-4 * lower - 4));
    std::array<int, 3> radii{};
    for (int i = 0; i < passes; ++i) {
        radii[static_cast<std::size_t>(i)] = ((i < m ? lower : upper) - 1) / 2;
    }
    return radii;
}

// One box pass along a line of `count` values `stride` apart, into `out`.
void boxLine(const uchar* in, uchar* out, int count, int stride, int radius) {
    if (radius <= 0) {
        for (int i = 0; i < count; ++i) {
            out[i * stride] = in[i * stride];
        }
        return;
    }
    // Values past either end count as zero while the divisor stays the full width, so edges fade
    // toward transparent.
    const int width = 2 * radius + 1;
    int sum = 0;
    for (int i = 0; i <= radius && i < count; ++i) {
        sum += in[i * stride];
    }
    for (int i = 0; i < count; ++i) {
        out[i * stride] = static_cast<uchar>((sum + width / 2) / width);
        const int add = i + radius + 1;
        const int drop = i - radius;
        if (add < count) {
            sum += in[add * stride];
        }
        if (drop >= 0) {
            sum -= in[drop * stride];
        }
    }
}

void blur(QImage& alpha, double sigma) {
    const int w = alpha.width();
    const int h = alpha.height();
    const qsizetype bpl = alpha.bytesPerLine();
    std::vector<uchar> scratch(static_cast<std::size_t>(bpl) * static_cast<std::size_t>(h));
    uchar* image = alpha.bits();
    // Each radius blurs rows into scratch, then columns back into the image; rows lie bpl bytes
    // apart, so scratch shares that layout.
    for (const int radius : boxRadii(sigma)) {
        for (int y = 0; y < h; ++y) {
            boxLine(image + y * bpl, scratch.data() + y * bpl, w, 1, radius);
        }
        for (int x = 0; x < w; ++x) {
            boxLine(scratch.data() + x, image + x, h, static_cast<int>(bpl), radius);
        }
    }
}

} // namespace

double ShadowImage::reach(double radius) {
    // Three standard deviations: what lies further is below one step of 8-bit alpha.
    return std::ceil(1.5 * std::max(0.0, radius));
}

ShadowImage::Drawn ShadowImage::of(const QPainterPath& shape, const QColor& color, double radius,
                                   double scale) {
    const double margin = reach(radius);
    const QRectF area = shape.boundingRect().adjusted(-margin, -margin, margin, margin);
    const QSize pixels(static_cast<int>(std::ceil(area.width() * scale)),
                       static_cast<int>(std::ceil(area.height() * scale)));
    // With zero width or height after padding, a null image comes back.
    if (pixels.isEmpty()) {
        return {};
    }
    QImage alpha(pixels, QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter painter(&alpha);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        painter.translate(-area.topLeft());
        painter.fillPath(shape, Qt::black);
    }
    blur(alpha, radius / 2 * scale);

    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.fillRect(image.rect(), color);
        // DestinationIn keeps the colour only where the mask covers, weighted by its alpha.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(0, 0, alpha);
    }
    image.setDevicePixelRatio(scale);
    return {image, area.topLeft()};
}

} // namespace orlet
