/*
 * Checks the drawing board's settings against a stream assembled by hand: the exact bytes written
 * for the defaults and for two changed styles, reading them back, parsing of the four-number
 * shadow text, and which folder the file is loaded from and saved to. StreamBuilder and
 * DefaultBytes give the expected bytes in the writer's own key order, so a reordered or renamed
 * key fails the byte comparison. The loading tests write files into a temporary data folder and
 * program folder. They expect defaults whenever the data-folder file has an unknown key or is cut
 * short.
 */
#include "settings/UTextBoardSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zc;

namespace {

// The stream built by hand, record by record, to compare the writer with.
struct StreamBuilder {
    // Accumulates the stream; the constructor writes the four-byte signature, the class name and
    // an empty component name, so the records follow straight on.
    QByteArray out;
    StreamBuilder() {
        out.append("TPF0");
        Short("TTextBoardSettings");
        out.append('\0'); // empty component name
    }
    // Length-prefixed string: one byte of length, then the bytes, with no terminator; used for
    // keys, identifiers and string values alike.
    void Short(const QByteArray& s) {
        out.append(char(s.size()));
        out.append(s);
    }
    // Each record is its key, then a tag byte; for a Boolean the tag alone carries the value, 0x09
    // for true and 0x08 for false, with no value byte after it.
    void Bool(const char* key, bool v) {
        Short(key);
        out.append(char(v ? 0x09 : 0x08));
    }
    // One value byte after the tag, so only values that fit in a signed byte can be expected this
    // way; every default used below does.
    void Int8(const char* key, int v) {
        Short(key);
        out.append(char(0x02));
        out.append(char(v));
    }
    // Identifiers and strings both carry their payload through Short and differ only in the tag
    // byte.
    void Ident(const char* key, const char* ident) {
        Short(key);
        out.append(char(0x07));
        Short(ident);
    }
    void Str(const char* key, const char* text) {
        Short(key);
        out.append(char(0x06));
        Short(text);
    }
    // Two zero bytes close the property list and the child list; the unknown-key test inserts its
    // record just before these two.
    QByteArray Finish() {
        out.append('\0'); // end of properties
        out.append('\0'); // end of children
        return out;
    }
};

// Expected bytes for default settings in the writer's key order; with changedText, TextAlign
// becomes 1 and FreeHandColor clBlue, the two fields the byte test changes.
QByteArray DefaultBytes(bool changedText) {
    StreamBuilder b;
    b.Bool("TextChkBackground", true);
    b.Ident("TextBorderColor", "clRed");
    b.Ident("TextBackgroundColor", "clWhite");
    b.Int8("TextWeight", 3);
    b.Bool("TextRoundCorner", false);
    b.Int8("TextTrans", 100);
    b.Bool("TextShadow", true);
    b.Str("TextShadowValue", "2,2,3,80");
    b.Int8("TextSpace", 0);
    b.Str("TextFontName", "Arial");
    b.Int8("TextSize", 14);
    b.Bool("TextBold", true);
    b.Bool("TextItalic", false);
    b.Bool("TextUnderline", false);
    b.Int8("TextAlign", changedText ? 1 : 0);
    b.Ident("TextColor", "clBlack");
    b.Ident("FreeHandColor", changedText ? "clBlue" : "clRed");
    b.Int8("FreeHandWeight", 3);
    b.Int8("FreeHandTrans", 100);
    b.Bool("FreeHandShadow", true);
    b.Str("FreehandShadowValue", "2,2,3,100");
    b.Ident("SLineColor", "clRed");
    b.Int8("SLineWeight", 3);
    b.Bool("SLineArrow", true);
    b.Int8("SLineTrans", 100);
    b.Bool("SLineShadow", true);
    b.Str("SlineShadowValue", "2,2,3,100");
    b.Ident("RectColor", "clRed");
    b.Int8("RectWeight", 3);
    b.Bool("RectRoundCorner", false);
    b.Int8("RectTrans", 100);
    b.Bool("RectShadow", true);
    b.Str("RectShadowValue", "2,2,3,100");
    b.Ident("Rect2FColor", "clRed");
    b.Ident("Rect2BColor", "clWhite");
    b.Int8("Rect2Weight", 3);
    b.Bool("Rect2RoundCorner", false);
    b.Int8("Rect2Trans", 100);
    b.Bool("Rect2Shadow", true);
    b.Str("Rect2ShadowValue", "2,2,3,80");
    b.Ident("EllipseColor", "clRed");
    b.Int8("EllipseWeight", 3);
    b.Int8("EllipseTrans", 100);
    b.Bool("EllipseShadow", true);
    b.Str("EllipseShadowValue", "2,2,3,100");
    b.Ident("Ellipse2FColor", "clRed");
    b.Ident("Ellipse2BColor", "clWhite");
    b.Int8("Ellipse2Weight", 3);
    b.Int8("Ellipse2Trans", 100);
    b.Bool("Ellipse2Shadow", true);
    b.Str("Ellipse2ShadowValue", "2,2,3,80");
    b.Ident("MarkerColor", "clYellow");
    b.Int8("MarkerTrans", 100);
    b.Bool("MarkerShadow", true);
    b.Str("MarkerShadowValue", "2,2,3,80");
    b.Bool("WatermarkBackground", false);
    b.Int8("WatermarkTrans", 100);
    b.Bool("WatermarkShadow", false);
    b.Str("WatermarkShadowValue", "2,2,3,80");
    b.Bool("AntiAlias", true);
    return b.Finish();
}

// An ASSERT failure here returns from this helper only, so the caller's next step still runs.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A missing or unreadable file reads as an empty array, which differs from any expected stream.
QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The table pins the parser's rules, with the text read in the order OffsetX, OffsetY, Radius,
// Intensity. Each of the first three fields counts only when a comma follows it, the fourth takes
// all the rest, and a field that isn't an integer becomes 3. Fields never reached keep Radius 4,
// OffsetX 3, OffsetY 3, Intensity 80. So "5,6" sets OffsetX 5 and leaves OffsetY 3, and
// "1,2,3,4,5" gets Intensity 3 from "4,5".
TEST(BoardSettings, ShadowTextParsing) {
    struct Case {
        const char* text;
        TShadowSpec want; // Radius, OffsetX, OffsetY, Intensity
    };
    const Case cases[] = {
        {"5,6", {4, 5, 3, 80}},      // the second number counts only with a comma after it
        {"1,2,3", {4, 1, 2, 80}},    //
        {"1,2,3,4", {3, 1, 2, 4}},   //
        {"1,2,3,4,5", {3, 1, 2, 3}}, // "4,5" is not an integer
        {"x,2,3,90", {3, 3, 2, 90}}, //
        {"7", {4, 3, 3, 80}},        // no comma at all
        {"", {4, 3, 3, 80}},         //
        {"-4,-5,0,100", {0, -4, -5, 100}},
        {",,,", {3, 3, 3, 3}},
    };
    for (const Case& c : cases) {
        const TShadowSpec got = TextToShadowSpec(QString::fromLatin1(c.text));
        // ADD_FAILURE lets the loop go on, so every failing case is reported, each with its parse
        // written back as text.
        if (!(got == c.want)) {
            ADD_FAILURE() << c.text << " -> " << ShadowSpecToText(got).toStdString();
        }
    }
}

// Text order is OffsetX, OffsetY, Radius, Intensity, so {7, -2, 30, 55} in spec order prints as
// -2,30,7,55 and parses back equal.
TEST(BoardSettings, ShadowTextRoundTrip) {
    const TShadowSpec s{7, -2, 30, 55};
    EXPECT_EQ(ShadowSpecToText(s), QStringLiteral("-2,30,7,55"));
    EXPECT_EQ(TextToShadowSpec(ShadowSpecToText(s)), s);
}

// FreeHandColor 0xFF0000 must be written as the identifier clBlue, so stored colours keep red in
// the low byte; reading the written stream must then equal the changed settings.
TEST(BoardSettings, WrittenBytesForDefaultsAndAChangedStyle) {
    TTextBoardSettings s;
    EXPECT_EQ(s.ToStream(), DefaultBytes(false));
    s.TextAlign = 1;
    s.FreeHandColor = 0xFF0000;
    EXPECT_EQ(s.ToStream(), DefaultBytes(true));

    auto back = TTextBoardSettings::FromStream(s.ToStream());
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == s);
}

// 70000 and -5 don't fit the one-byte form the builder uses, so the writer must pick a wider one;
// text outside Latin-1 must survive both ways.
TEST(BoardSettings, WideValuesAndEmptyStringsRoundTrip) {
    TTextBoardSettings s;
    s.TextSize = 70000; // kept as read: only the controls clamp
    s.TextWeight = -5;
    s.MarkerColor = 0x123456; // no name: stored as an integer
    s.TextFontName.clear();   // left out of the file, so reading it keeps the default
    s.TextShadowValue = QStringLiteral("文字");
    auto back = TTextBoardSettings::FromStream(s.ToStream());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->TextSize, 70000);
    EXPECT_EQ(back->TextWeight, -5);
    EXPECT_EQ(back->MarkerColor, 0x123456);
    EXPECT_EQ(back->TextFontName, QStringLiteral("Arial"));
    EXPECT_EQ(back->TextShadowValue, QStringLiteral("文字"));
}

// All four cases must load plain defaults rather than part of the file: the unknown key, the
// signature alone, an empty file and a stream cut at 40 bytes. TextAlign 2 from the changed stream
// must not survive.
TEST(BoardSettings, UnknownKeyOrDamagedFileGivesDefaults) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString data = dir.path() + "/data/", prog = dir.path() + "/prog/";
    QDir().mkpath(data);
    QDir().mkpath(prog);
    const SettingsFolders folders{prog, data};

    TTextBoardSettings changed;
    changed.TextAlign = 2;
    // The nine inserted bytes form a Boolean record as StreamBuilder::Bool writes one: length 7,
    // the key NoSuchK, tag 0x09.
    QByteArray withUnknown = changed.ToStream();
    // An extra record before the end markers.
    withUnknown.insert(withUnknown.size() - 2, QByteArray("\x07NoSuchK\x09", 9));

    const QByteArray cases[] = {withUnknown, QByteArray("TPF0"), QByteArray(), changed.ToStream().left(40)};
    for (const QByteArray& bytes : cases) {
        WriteFile(data + kBoardSettingsFileName, bytes);
        auto s = LoadBoardSettings(folders);
        ASSERT_TRUE(s);
        EXPECT_TRUE(*s == TTextBoardSettings()) << bytes.toHex().left(40).toStdString();
    }
}

// The program folder's file is read only while the data folder has none. Saving writes only the
// data folder, and once a data file exists it wins whole, with no merge, so TextAlign goes back to
// 0. A damaged data file gives defaults, and saving to a missing folder or an empty path fails.
TEST(BoardSettings, FolderRules) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString data = dir.path() + "/data/", prog = dir.path() + "/prog/";
    QDir().mkpath(data);
    QDir().mkpath(prog);
    const SettingsFolders folders{prog, data};

    TTextBoardSettings inProgram;
    inProgram.TextAlign = 2;
    WriteFile(prog + kBoardSettingsFileName, inProgram.ToStream());
    EXPECT_EQ(LoadBoardSettings(folders)->TextAlign, 2); // no data-folder file yet

    TTextBoardSettings saved;
    saved.RectWeight = 9;
    ASSERT_TRUE(SaveBoardSettings(saved, data));
    EXPECT_EQ(ReadFile(data + kBoardSettingsFileName), saved.ToStream());
    EXPECT_EQ(ReadFile(prog + kBoardSettingsFileName), inProgram.ToStream()); // never written there
    auto loaded = LoadBoardSettings(folders);
    EXPECT_EQ(loaded->RectWeight, 9);
    EXPECT_EQ(loaded->TextAlign, 0);

    // A damaged data-folder file does not fall back to the program folder's.
    WriteFile(data + kBoardSettingsFileName, "garbage");
    EXPECT_TRUE(*LoadBoardSettings(folders) == TTextBoardSettings());

    EXPECT_FALSE(SaveBoardSettings(saved, dir.path() + "/missing/folder/"));
    EXPECT_FALSE(SaveBoardSettings(saved, QString()));
}
