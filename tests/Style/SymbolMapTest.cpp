/*
 * Checks the symbol map from two sides. Each entry's codepoint must have a drawable glyph in the
 * outlined or filled face it names, and every symbol name the project can hand to a view must be
 * in the map. For the second, the QML and C++ sources under ORLET_SOURCE_DIR are read and string
 * literals are pulled from where symbol names are written. Each unmapped name is reported with the
 * first file it came from. Weather tables, alert kinds and a hand-made list of rule outputs are
 * checked directly.
 */
#include "Style/SymbolMap.h"

#include "Platform/WeatherAlert.h"
#include "Style/SymbolFonts.h"
#include "Weather/WeatherCondition.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace orlet {
namespace {

// The UTF-8 bytes live in utf8 until the lookup returns, so the view handed to the map stays valid
// for the call.
std::optional<SymbolMap::Glyph> glyphOf(const QString& name) {
    const QByteArray utf8 = name.toUtf8();
    return SymbolMap::glyph(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

// Loads the outlined or filled face from the data SymbolFonts gives, at 48 pixels.
QRawFont face(bool filled) {
    return QRawFont(SymbolFonts::data(filled), 48);
}

TEST(SymbolMapTest, EveryEntryHasItsGlyphInItsFace) {
    const QRawFont faces[] = {face(false), face(true)};
    ASSERT_TRUE(faces[0].isValid());
    ASSERT_TRUE(faces[1].isValid());
    EXPECT_EQ(faces[0].familyName(), SymbolFonts::family(false));
    EXPECT_EQ(faces[1].familyName(), SymbolFonts::family(true));
    // More than 80 entries are required, so an empty table fails here instead of passing the loop
    // with nothing to check.
    ASSERT_GT(SymbolMap::entries().size(), 80u);
    for (const SymbolMap::Entry& entry : SymbolMap::entries()) {
        SCOPED_TRACE(entry.name);
        // The entry's filled flag picks the face: index 1 is the filled face, 0 the outlined one.
        const QRawFont& font = faces[entry.glyph.filled ? 1 : 0];
        EXPECT_TRUE(font.supportsCharacter(uint(entry.glyph.codepoint)));
        const char32_t codepoint = entry.glyph.codepoint;
        const QList<quint32> glyphs = font.glyphIndexesForString(QString::fromUcs4(&codepoint, 1));
        // One codepoint must map to exactly one glyph before its outline is checked.
        ASSERT_EQ(glyphs.size(), 1);
        EXPECT_FALSE(font.pathForGlyph(glyphs[0]).isEmpty()) << "an empty glyph draws a blank";
    }
}

// Ink of one glyph at 48 pixels: how much of its square it covers.
long ink(const QRawFont& font, char32_t codepoint) {
    // If the lookup finds nothing, glyphs.value(0) gives glyph 0, so the code still measures
    // something instead of indexing an empty list.
    const QList<quint32> glyphs = font.glyphIndexesForString(QString::fromUcs4(&codepoint, 1));
    QImage image(64, 64, QImage::Format_Grayscale8);
    image.fill(0);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline's baseline is placed at y 56, 8 pixels in from the left, so a 48 pixel glyph
    // sits inside the 64 pixel square.
    painter.fillPath(font.pathForGlyph(glyphs.value(0)).translated(8, 56), Qt::white);
    painter.end();
    // The sum of grey levels, 0 to 255 per pixel. A fully covered image would give 64 times 64
    // times 255.
    long sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            sum += line[x];
        }
    }
    return sum;
}

TEST(SymbolMapTest, TheFilledFaceDrawsFilledGlyphs) {
    const QRawFont outlined = face(false);
    const QRawFont filled = face(true);
    for (const char* name : {"play.circle.fill", "checkmark.circle.fill", "cloud.sun.fill",
                             "bell.fill", "cup.and.saucer.fill"}) {
        SCOPED_TRACE(name);
        const auto glyph = SymbolMap::glyph(name);
        ASSERT_TRUE(glyph);
        // The filled form must carry over 30 % more ink than the outlined form of the same
        // codepoint. In long integers, an outlined 1000 needs a filled count above 1300.
        EXPECT_GT(ink(filled, glyph->codepoint), ink(outlined, glyph->codepoint) * 13 / 10);
    }
}

TEST(SymbolMapTest, TheFaceFollowsTheName) {
    const struct {
        const char* name;
        bool filled;
    } cases[] = {
        {"cup.and.saucer", false},        {"cup.and.saucer.fill", true},
        {"checkmark.circle", false},      {"checkmark.circle.fill", true},
        {"speaker.wave.2", false},        {"speaker.wave.2.fill", true},
        {"battery.100percent", false},    {"battery.100percent.bolt", false},
        {"capsule.tophalf.filled", true},
    };
    for (const auto& c : cases) {
        const auto glyph = SymbolMap::glyph(c.name);
        ASSERT_TRUE(glyph) << c.name;
        EXPECT_EQ(glyph->filled, c.filled) << c.name;
    }
}

TEST(SymbolMapTest, AnOutlinedNameAndItsFillFormShareTheirIcon) {
    int pairs = 0;
    for (const SymbolMap::Entry& entry : SymbolMap::entries()) {
        if (!entry.name.ends_with(".fill")) {
            continue;
        }
        // Drops the five characters of .fill, so bell.fill is looked up as bell.
        const std::string_view outlined = entry.name.substr(0, entry.name.size() - 5);
        if (const auto other = SymbolMap::glyph(outlined)) {
            EXPECT_EQ(other->codepoint, entry.glyph.codepoint) << entry.name;
            ++pairs;
        }
    }
    // At least five pairs are required, so the check cannot pass by finding none.
    EXPECT_GE(pairs, 5);
}

TEST(SymbolMapTest, OnlyExactNamesAreKnown) {
    // Lookups are exact and case-sensitive. A wrong case, a trailing space, a cut-off suffix, a
    // .fill form the map lacks and the empty name all miss.
    for (const char* name : {"", "Timer", "timer.fill", "timer ", "cloud.sun.fil", "zzz"}) {
        EXPECT_FALSE(SymbolMap::glyph(name)) << '"' << name << '"';
    }
    EXPECT_TRUE(SymbolMap::glyph("timer"));
    EXPECT_TRUE(SymbolMap::glyph("airpods"));            // the first entry
    EXPECT_TRUE(SymbolMap::glyph("xmark.octagon.fill")); // the last
}

TEST(SymbolMapTest, OnlySunsHaveTheirOwnColour) {
    for (const SymbolMap::Entry& entry : SymbolMap::entries()) {
        const bool sun = entry.name.starts_with("sun");
        // A tint must be present when the name begins with sun, and absent otherwise.
        EXPECT_EQ(entry.glyph.tint.has_value(), sun) << entry.name;
    }
}

// Every symbol name the project draws, found where the names are written: views, the C++ that
// hands names to views, and the tables and rules behind them.
class ProjectSymbolsTest : public ::testing::Test {
protected:
    // Folders whose files never hand a symbol name to a view.
    static bool skipped(const QString& relative) {
        // Only the first path component decides: anything starting with build, the listed folders,
        // or a name starting with a dot. The (/|$) ending keeps testsuite/a.qml from matching
        // tests.
        static const QRegularExpression skip(
            QStringLiteral("^(build[^/]*|tests|fuzz|bench|scripts|cmake|OrletKit|\\.[^/]*)(/|$)"));
        return skip.match(relative).hasMatch();
    }

    static std::map<QString, QString> sources(const QStringList& patterns) {
        std::map<QString, QString> files;
        const QString root = QStringLiteral(ORLET_SOURCE_DIR);
        QDirIterator it(root, patterns, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Dropping the root and the separator after it leaves paths such as Style/Spring.h.
            const QString relative = path.mid(root.size() + 1);
            if (skipped(relative)) {
                continue;
            }
            QFile file(path);
            // A file that cannot be opened is left out without failing. The map keeps files
            // ordered by relative path.
            if (file.open(QIODevice::ReadOnly)) {
                files[relative] = QString::fromUtf8(file.readAll());
            }
        }
        return files;
    }

    static QStringList literals(QStringView text) {
        // Captures what lies between double quotes on one line, with a backslash escaping any
        // character. The escape stays as written in the capture.
        static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\\n]|\\.)*)")re"));
        QStringList found;
        for (auto it = literal.globalMatch(text); it.hasNext();) {
            found.append(it.next().captured(1));
        }
        return found;
    }

    // The span from `open` (a "{") to its matching "}".
    static qsizetype blockEnd(const QString& text, qsizetype open) {
        // Counts depth from the opening brace and returns the index of the brace that brings it
        // back to 0, or the text's size if none does.
        int depth = 0;
        for (qsizetype i = open; i < text.size(); ++i) {
            if (text[i] == u'{') {
                ++depth;
            } else if (text[i] == u'}' && --depth == 0) {
                return i;
            }
        }
        return text.size();
    }

    // `Symbol { name: … }` and every `symbol: …` / `icon: …` property: whatever string the
    // binding can give is a symbol name.
    static void fromQml(const QString& file, const QString& text, std::set<QString>& names,
                        std::map<QString, QString>& where) {
        static const QRegularExpression block(QStringLiteral(R"(\bSymbol\s*\{)"));
        // name must follow whitespace, a semicolon or an opening brace, so fileName: is not taken.
        // The capture runs to the end of the line or the next semicolon.
        static const QRegularExpression nameBinding(
            QStringLiteral(R"((?:^|[\s;{])name\s*:([^\n;]*))"));
        // The word symbol, any word ending in Symbol, or icon, followed by a colon. The capture
        // again stops at a newline or semicolon.
        static const QRegularExpression symbolBinding(
            QStringLiteral(R"(\b(?:symbol|\w*Symbol|icon)\s*:([^\n;]*))"));
        const auto add = [&](const QString& expression) {
            // Every literal in the bound expression counts, so a conditional choosing between two
            // names gives both. An empty literal is skipped, and emplace keeps the first file a
            // name was seen in.
            for (const QString& literal : literals(expression)) {
                if (!literal.isEmpty()) {
                    names.insert(literal);
                    where.emplace(literal, file);
                }
            }
        };
        for (auto it = block.globalMatch(text); it.hasNext();) {
            const auto match = it.next();
            // capturedEnd minus one is the opening brace the pattern ends on. The body runs from
            // it to just before its matching brace, so only name bindings inside this block are
            // read.
            const qsizetype open = match.capturedEnd() - 1;
            const QString body = text.mid(open, blockEnd(text, open) - open);
            for (auto binding = nameBinding.globalMatch(body); binding.hasNext();) {
                add(binding.next().captured(1));
            }
        }
        // symbol and icon bindings are taken anywhere in the file, inside a Symbol block or not.
        for (auto binding = symbolBinding.globalMatch(text); binding.hasNext();) {
            add(binding.next().captured(1));
        }
    }

    // One left-to-right pass finds line comments, block comments, character literals and string
    // literals. A quote inside a comment or a // inside a string is never taken for the other.
    static QString withoutComments(const QString& text) {
        // Character literals go too: a '"' would open a string that is not there.
        static const QRegularExpression comments(
            QStringLiteral(R"re(//[^\n]*|/\*.*?\*/|'(?:[^'\\\n]|\\.)+'|("(?:[^"\\\n]|\\.)*"))re"),
            QRegularExpression::DotMatchesEverythingOption);
        QString out;
        qsizetype last = 0;
        for (auto it = comments.globalMatch(text); it.hasNext();) {
            const auto match = it.next();
            out += text.mid(last, match.capturedStart() - last);
            out += match.captured(1); // a string literal stays, a comment goes
            last = match.capturedEnd();
        }
        // The text after the last match is kept as well.
        return out + text.mid(last);
    }

    // Symbol-shaped literals (lowercase words joined by dots) that C++ hands on as a symbol:
    // after a word naming a symbol (`symbol`, `sunSymbol`, `icon`), `::alert(` or `::app(` in
    // the same statement; anywhere in a function whose name says it answers a symbol or an
    // icon; and any literal ending in ".fill", which nothing but a symbol does. A literal that
    // says "symbol" or "icon" itself names a property or a role, not a symbol.
    static void fromCpp(const QString& file, const QString& source, std::set<QString>& names,
                        std::map<QString, QString>& where) {
        // Only lowercase letters and digits joined by single dots count, such as
        // battery.25percent. Timer, a..b and text with spaces do not.
        static const QRegularExpression shape(QStringLiteral(R"(^[a-z0-9]+(\.[a-z0-9]+)*$)"));
        static const QRegularExpression context(
            QStringLiteral(R"(\b\w*[Ss]ymbol\w*\b|\bicon\b|::(?:alert|app)\s*\()"));
        static const QRegularExpression function(QStringLiteral(
            R"(\b\w*(?:[Ss]ymbol|[Ii]con)\w*\s*\([^;{}()]*\)\s*(?:const\s*)?(?:->\s*[\w:<> ]+)?\{)"));
        static const QRegularExpression filled(QStringLiteral(R"(\.fill(ed)?$)"));
        // The pattern is unanchored, so a literal containing symbol or icon anywhere is dropped.
        static const QRegularExpression word(QStringLiteral("symbol|icon"));
        const QString text = withoutComments(source);
        const auto add = [&](QStringView span, bool all) {
            for (const QString& literal : literals(span)) {
                if (shape.match(literal).hasMatch() && !word.match(literal).hasMatch() &&
                    (all || filled.match(literal).hasMatch())) {
                    names.insert(literal);
                    where.emplace(literal, file);
                }
            }
        };
        // The first pass runs over the whole file and takes only literals ending in .fill or
        // .filled.
        add(text, false);
        // Statements end at ";" and "}", so a braced initialiser stays with its statement.
        static const QRegularExpression boundary(QStringLiteral(R"([;}])"));
        qsizetype start = 0;
        while (start < text.size()) {
            // When no semicolon or closing brace remains, the last statement runs to the end of
            // the text.
            qsizetype end = text.indexOf(boundary, start);
            if (end < 0) {
                end = text.size();
            }
            const QString statement = text.mid(start, end - start);
            // Only literals after the first context word in a statement count. In make("a.b",
            // symbol, "timer"), timer is taken and a.b is not.
            if (const auto match = context.match(statement); match.hasMatch()) {
                add(QStringView(statement).mid(match.capturedEnd()), true);
            }
            // Skips the semicolon or brace that ended the statement.
            start = end + 1;
        }
        // The name must contain Symbol or Icon, with either case of the first letter. Then comes a
        // parameter list without nested parentheses, an optional const and trailing return type,
        // then an opening brace. Every shaped literal in the body counts.
        for (auto it = function.globalMatch(text); it.hasNext();) {
            const auto match = it.next();
            const qsizetype open = match.capturedEnd() - 1;
            add(QStringView(text).mid(open, blockEnd(text, open) - open), true);
        }
    }

    // where.at finds every name, because each caller fills where with every name it puts into
    // names.
    static void expectAllKnown(const std::set<QString>& names,
                               const std::map<QString, QString>& where) {
        for (const QString& name : names) {
            EXPECT_TRUE(glyphOf(name))
                << '"' << name.toStdString() << "\" (from " << where.at(name).toStdString()
                << ") is not in the symbol map";
        }
    }
};

TEST_F(ProjectSymbolsTest, EveryNameTheViewsWriteIsMapped) {
    std::set<QString> names;
    std::map<QString, QString> where;
    for (const auto& [file, text] : sources({QStringLiteral("*.qml")})) {
        fromQml(file, text, names, where);
    }
    expectAllKnown(names, where);
}

TEST_F(ProjectSymbolsTest, EveryNameTheServicesHandOnIsMapped) {
    std::set<QString> names;
    std::map<QString, QString> where;
    for (const auto& [file, text] : sources({QStringLiteral("*.cpp"), QStringLiteral("*.h")})) {
        if (!file.startsWith(QLatin1String("Style/"))) { // the map itself
            fromCpp(file, text, names, where);
        }
    }
    // The producers the scan must see; if one moves out of reach of the rules, this says so.
    for (const char* name :
         {"flame.fill", "internaldrive.fill", "battery.25percent", "calendar", "timer", "bell.fill",
          "exclamationmark.bubble.fill", "cup.and.saucer.fill", "moon.zzz.fill", "questionmark"}) {
        EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name << " was not found";
    }
    // disk has a symbol's shape, so this checks that shape alone does not get a literal taken.
    EXPECT_FALSE(names.contains(QStringLiteral("disk"))) << "an alert's key is not its symbol";
    expectAllKnown(names, where);
}

TEST_F(ProjectSymbolsTest, TheWeatherTablesAreMapped) {
    // Every code from -1 to 120, by day and by night, must give a mapped name.
    for (int code = -1; code <= 120; ++code) {
        for (const bool isDay : {true, false}) {
            const QString name = WeatherCondition(code).symbol(isDay);
            EXPECT_TRUE(glyphOf(name)) << "code " << code << ": " << name.toStdString();
        }
    }
    for (const WeatherAlert::Kind kind : WeatherAlert::allKinds) {
        const QString name = WeatherAlert::symbol(kind);
        EXPECT_TRUE(glyphOf(name)) << name.toStdString();
    }
}

TEST_F(ProjectSymbolsTest, EveryNameARuleCanFormIsMapped) {
    const std::set<QString> ruled = {
        // the level icon: brightness, then volume muted or by level
        "sun.min.fill", "sun.max.fill", "speaker.slash.fill", "speaker.wave.1.fill",
        "speaker.wave.2.fill", "speaker.wave.3.fill",
        // the battery label: charging, then by level
        "battery.100percent.bolt", "battery.0percent", "battery.25percent", "battery.50percent",
        "battery.75percent", "battery.100percent",
        // headphones by name; the tab bar
        "airpods", "headphones", "play.circle.fill", "cpu", "tray.full.fill", "calendar",
        "cloud.sun.fill", "sparkles",
        // the welcome window and settings panes
        "music.note", "tray", "cloud.sun", "speaker.wave.2", "location", "checkmark.circle",
        "gearshape", "gearshape.fill", "paintpalette", "rectangle.3.group",
        "point.3.connected.trianglepath.dotted", "lock.shield", "info.circle", "line.3.horizontal",
        "terminal", "trash", "checkmark.circle.fill", "capsule.tophalf.filled"};
    // The hand-made list has no file to report, so each name's source is given as a rule of the
    // views.
    std::map<QString, QString> where;
    for (const QString& name : ruled) {
        where.emplace(name, QStringLiteral("a rule of the views"));
    }
    expectAllKnown(ruled, where);
}

} // namespace
} // namespace orlet
