/*
 * Checks how FileIcon picks an icon-theme name, and how it detects the MIME type of real files.
 * name gets a predicate saying which icons the theme has, and falls back from the type's own icon
 * to its generic one, then to text-x-generic. mimeType gets raw path bytes, including names that
 * are not UTF-8.
 */
#include "Shelf/FileIcon.h"

#include "TemporaryDirectory.h"

#include <QMimeDatabase>
#include <QSet>
#include <fstream>
#include <gtest/gtest.h>

namespace orlet {
namespace {

TEST(FileIconTest, TakesTheTypesIconThenItsGenericOneThenThePlainDocument) {
    const QMimeType pdf = QMimeDatabase().mimeTypeForName("application/pdf");
    ASSERT_TRUE(pdf.isValid());
    // Builds a theme predicate that answers true for exactly the given icon names.
    const auto themeWith = [](QSet<QString> icons) {
        return [icons](const QString& name) { return icons.contains(name); };
    };
    EXPECT_EQ(FileIcon::name(pdf, themeWith({pdf.iconName(), pdf.genericIconName()})),
              pdf.iconName());
    EXPECT_EQ(FileIcon::name(pdf, themeWith({pdf.genericIconName()})), pdf.genericIconName());
    EXPECT_EQ(FileIcon::name(pdf, themeWith({})), "text-x-generic");
}

TEST(FileIconTest, KnowsFoldersAndFilesWhoseNamesAreNotUtf8) {
    test::TemporaryDirectory directory;
    const std::string base = directory.path().string();
    std::filesystem::create_directory(base + "/folder");
    std::filesystem::create_directory(base + "/fold\xff");
    // The content is not a real image, so image/png is expected from the name's ending alone.
    std::ofstream(base + "/picture\xff.png") << "not really a picture";
    std::ofstream(base + "/notes.txt") << "text";

    const auto typeOf = [&base](const std::string& name) {
        return FileIcon::mimeType(QByteArray::fromStdString(base + name)).name();
    };
    EXPECT_EQ(typeOf("/folder"), "inode/directory");
    EXPECT_EQ(typeOf("/fold\xff"), "inode/directory");
    EXPECT_EQ(typeOf("/picture\xff.png"), "image/png");
    EXPECT_EQ(typeOf("/notes.txt"), "text/plain");
}

} // namespace
} // namespace orlet
