/*
 * Tests how the image provider sends a request path to a named source, scales the result to a
 * requested size, and answers unknown sources, missing images and empty paths. A fixture registers
 * two sources and calls the provider as an image request would, keeping the size it reports in
 * size_.
 */
#include "Style/views/ImageProvider.h"

#include "QtTestSupport.h"

#include <gtest/gtest.h>

namespace orlet {
namespace {

QImage filled(QSize size, QColor colour) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Two sources, one recording what it was asked for.
class Images : public testing::Test {
protected:
    Images() {
        provider_.addSource(QStringLiteral("artwork"), [this](const QString& id, const QSize&) {
            asked_.append(id);
            // The id gone stands for an image the source cannot find. Any other id gets a 640 by
            // 320 red image, wide enough that scaling shows whether the shape is kept.
            return id == QStringLiteral("gone") ? QImage() : filled({640, 320}, Qt::red);
        });
        provider_.addSource(QStringLiteral("app"), [](const QString&, const QSize&) {
            return filled({32, 32}, Qt::blue);
        });
    }

    QImage request(const QString& id, QSize requested = {}) {
        return provider_.requestImage(id, &size_, requested);
    }

    ImageProvider provider_;
    QStringList asked_;
    QSize size_{-1, -1};
};

TEST_F(Images, TheFirstPathPartNamesTheSourceAndTheRestIsItsId) {
    const QImage image = request(QStringLiteral("artwork/ab12/cover"));
    EXPECT_EQ(asked_, QStringList{QStringLiteral("ab12/cover")});
    EXPECT_EQ(image.size(), QSize(640, 320));
    EXPECT_EQ(size_, QSize(640, 320));
    EXPECT_EQ(request(QStringLiteral("app/firefox")).pixelColor(0, 0), QColor(Qt::blue));
}

TEST_F(Images, ARequestedSizeScalesKeepingTheShape) {
    // The 640 by 320 image fits a 100 by 100 box as 100 by 50: the width limits it and the 2:1
    // ratio holds.
    EXPECT_EQ(request(QStringLiteral("artwork/x"), {100, 100}).size(), QSize(100, 50));
    EXPECT_EQ(size_, QSize(100, 50));
}

TEST_F(Images, AnUnknownSourceOrAMissingImageGivesNothing) {
    EXPECT_TRUE(request(QStringLiteral("wallpaper/1")).isNull());
    EXPECT_TRUE(size_.isEmpty());
    EXPECT_TRUE(request(QStringLiteral("artwork/gone"), {100, 100}).isNull());
    EXPECT_TRUE(request(QString()).isNull());
}

} // namespace
} // namespace orlet
