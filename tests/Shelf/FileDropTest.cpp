/*
 * Checks how FileDrop turns dropped MIME data into local file paths, and how it builds drag data
 * from raw path bytes. Parameterised cases feed a text/uri-list through urlsFromUriList and
 * compare the bytes that localPath yields, covering percent escapes, bytes that are not UTF-8,
 * other hosts and comment lines. The other tests check three things: the uri-list is read before
 * the gnome copied-files format, mimeDataFor round trips through both FileDrop's reader and Qt's
 * own urls(), and only some URLs count as local.
 */
#include "Shelf/FileDrop.h"

#include "QtTestSupport.h"
#include "TestNames.h"

#include <QMimeData>
#include <gtest/gtest.h>

namespace orlet {
namespace {

// Maps each URL to its path bytes. A URL with no local path becomes a marker string in its place
// instead of being dropped, so a wrongly accepted URL shows up in the compared list.
QList<QByteArray> pathsOf(const QList<QUrl>& urls) {
    QList<QByteArray> paths;
    for (const QUrl& url : urls) {
        paths << FileDrop::localPath(url).value_or("<not a local file>");
    }
    return paths;
}

// sentence names the generated test through SentenceName, list holds the raw uri-list bytes, and
// paths holds the expected paths in order.
struct UriListCase {
    const char* sentence;
    QByteArray list;
    QList<QByteArray> paths;
};

class UriListTest : public testing::TestWithParam<UriListCase> {};

TEST_P(UriListTest, GivesTheLocalFilesAsBytes) {
    EXPECT_EQ(pathsOf(FileDrop::urlsFromUriList(GetParam().list)), GetParam().paths);
}

// Each escape is decoded exactly once to the byte it names, even when the result is not UTF-8. For
// example, "%2525" becomes "%25", not "%". Lines that are no local file are left out, and the rest
// of the list still counts.
INSTANTIATE_TEST_SUITE_P(
    Lines, UriListTest,
    testing::Values(
        UriListCase{"an empty list", "", {}},
        UriListCase{
            "two files with CRLF", "file:///a/one\r\nfile:///a/two\r\n", {"/a/one", "/a/two"}},
        UriListCase{"two files with LF and no final newline",
                    "file:///a/one\nfile:///a/two",
                    {"/a/one", "/a/two"}},
        UriListCase{"spaces encoded", "file:///a/my%20file.txt\r\n", {"/a/my file.txt"}},
        UriListCase{"a newline in a name", "file:///a/two%0Alines\r\n", {"/a/two\nlines"}},
        UriListCase{"a byte that is not UTF-8", "file:///a/caf%E9%FF\r\n", {"/a/caf\xe9\xff"}},
        UriListCase{"UTF-8 encoded", "file:///a/caf%C3%A9\r\n", {"/a/caf\xc3\xa9"}},
        UriListCase{"hash and percent in a name", "file:///a/%23tag%2525\r\n", {"/a/#tag%25"}},
        UriListCase{
            "a web link is left out", "https://example.com/a.txt\r\nfile:///a/b\r\n", {"/a/b"}},
        UriListCase{"a comment line is skipped", "# from somewhere\r\nfile:///a/b\r\n", {"/a/b"}},
        UriListCase{"a file on another host is left out", "file://elsewhere/a/b\r\n", {}},
        UriListCase{"localhost is this machine", "file://localhost/a/b\r\n", {"/a/b"}},
        UriListCase{"the short form without a host", "file:/a/b\r\n", {"/a/b"}},
        UriListCase{"a folder's trailing slash goes", "file:///a/folder/\r\n", {"/a/folder"}},
        UriListCase{"unencoded bytes from a sloppy source are kept",
                    "file:///a/raw name\xff\r\n",
                    {"/a/raw name\xff"}},
        UriListCase{
            "a percent that starts no escape stands for itself", "file:///a/100%\r\n", {"/a/100%"}},
        UriListCase{"an encoded NUL byte is no path", "file:///a/b%00c\r\n", {}},
        UriListCase{"a fragment is not part of the path", "file:///a/b#c\r\n", {"/a/b"}}),
    test::SentenceName());

// When both formats are present, only the uri-list is read. In the gnome format the first line is
// the action word, and the URLs follow it.
TEST(FileDropTest, ReadsTheUriListFirstAndGnomeCopiedFilesWithoutOne) {
    QMimeData both;
    both.setData(FileDrop::uriListType, "file:///a/from-list\r\n");
    both.setData(FileDrop::gnomeCopiedFilesType, "copy\nfile:///a/from-gnome");
    EXPECT_EQ(pathsOf(FileDrop::urlsFrom(both)), QList<QByteArray>{"/a/from-list"});

    // Either action word must give the same two paths, and the action line itself is not taken as
    // a URL.
    for (const QByteArray action : {"copy", "cut"}) {
        QMimeData gnome;
        gnome.setData(FileDrop::gnomeCopiedFilesType,
                      action + "\nfile:///a/one%0A\nfile:///a/two%FF");
        EXPECT_EQ(pathsOf(FileDrop::urlsFrom(gnome)), (QList<QByteArray>{"/a/one\n", "/a/two\xff"}))
            << action.constData();
    }

    // Plain text that looks like a path is not a drop of files.
    QMimeData text;
    text.setText("/a/not-a-drop-of-files");
    EXPECT_TRUE(FileDrop::urlsFrom(text).isEmpty());
}

// The path bytes go out percent-encoded: the space, '#', '%', the newline and the high bytes. The
// uri-list lines end in CRLF, while the gnome payload puts the action first and has no final
// newline.
TEST(FileDropTest, DraggedOutFilesCarryTheirExactBytes) {
    const QList<QByteArray> paths = {"/a/my file #1 100%", "/a/two\nlines\xff\xfe",
                                     "/a/caf\xc3\xa9"};
    const auto data = FileDrop::mimeDataFor(paths);

    EXPECT_EQ(data->data(FileDrop::uriListType), "file:///a/my%20file%20%231%20100%25\r\n"
                                                 "file:///a/two%0Alines%FF%FE\r\n"
                                                 "file:///a/caf%C3%A9\r\n");
    EXPECT_EQ(data->data(FileDrop::gnomeCopiedFilesType),
              "copy\nfile:///a/my%20file%20%231%20100%25\nfile:///a/two%0Alines%FF%FE\n"
              "file:///a/caf%C3%A9");
    EXPECT_EQ(pathsOf(FileDrop::urlsFrom(*data)), paths) << "read back by ourselves";
    // Qt's QMimeData::urls() must reach the same bytes, so drop targets that use Qt's reader get
    // the exact files.
    EXPECT_EQ(pathsOf(data->urls()), paths) << "read back as a Qt drop target reads it";
    // The gnome format alone must also round trip, for sources that offer only that one.
    QMimeData gnomeOnly;
    gnomeOnly.setData(FileDrop::gnomeCopiedFilesType, data->data(FileDrop::gnomeCopiedFilesType));
    EXPECT_EQ(pathsOf(FileDrop::urlsFrom(gnomeOnly)), paths);
}

TEST(FileDropTest, OnlyLocalFileUrlsHaveAPath) {
    EXPECT_EQ(FileDrop::localPath(QUrl::fromLocalFile("/a/b c")), "/a/b c");
    EXPECT_EQ(FileDrop::localPath(QUrl("file:///")), "/");
    EXPECT_EQ(FileDrop::localPath(QUrl("https://example.com/a")), std::nullopt);
    EXPECT_EQ(FileDrop::localPath(QUrl("file:relative")), std::nullopt);
    EXPECT_EQ(FileDrop::localPath(QUrl()), std::nullopt);
}

} // namespace
} // namespace orlet
