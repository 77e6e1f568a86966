/*
 * Tests the reader and writer of a binary property stream: a "TPF0" signature, a length-prefixed
 * class name and an empty component name, then records of a length-prefixed key, a one-byte type
 * tag and its payload, closed by two zero bytes. Bytes builds the expected bytes by hand and Slice
 * finds one record inside the writer's output. The writer tests check the exact bytes of the
 * settings file and of each value kind. The reader tests check which variations are accepted and
 * which broken inputs, every truncation included, are refused, and a last test round-trips
 * TProgramSettings through both.
 */
#include "settings/UProgramSettings.h"
#include "util/UAnsiText.h"
#include "util/UPropertyStream.h"

#include <gtest/gtest.h>

using namespace zc;

namespace {

// Builds stream bytes by hand, so the tests do not lean on the writer.
struct Bytes {
    // Accumulates the stream; each method returns *this so that calls chain.
    QByteArray b;
    Bytes& raw(QByteArrayView v) {
        b.append(v.data(), v.size());
        return *this;
    }
    Bytes& u8(int v) {
        b.append(char(v));
        return *this;
    }
    // Little-endian, low byte first: 0xC8C8C8 becomes C8 C8 C8 00.
    Bytes& le32(quint32 v) {
        for (int i = 0; i < 4; ++i)
            b.append(char(v >> (8 * i)));
        return *this;
    }
    // The length goes into a single byte, so this builder is only used for strings shorter than
    // 256 bytes.
    Bytes& str(QByteArrayView s) { return u8(int(s.size())).raw(s); }
    // The trailing zero byte is the empty component name.
    Bytes& header(QByteArrayView cls = "TProgramSettings") { return raw("TPF0").str(cls).u8(0); }
    Bytes& end() { return u8(0).u8(0); }
};

// Searches for the length byte together with the key, so "lastX" is not found as the start of a
// longer name such as "lastXY" (whose length byte is 6). Returns everything from the record to the
// end, or empty when the key is absent, which the writer tests use to show a record was left out.
QByteArray Slice(const QByteArray& all, QByteArrayView key) {
    const qsizetype at = all.indexOf(QByteArray(1, char(key.size())) + key.toByteArray());
    return at < 0 ? QByteArray() : all.mid(at);
}

// A record's index in the reader's results is its position here: Count 0, Flag 1, Tint 2, Name 3,
// Style 4.
const PropSpec kSpecs[] = {
    {"Count", PropKind::Integer}, {"Flag", PropKind::Boolean},     {"Tint", PropKind::Colour},
    {"Name", PropKind::String},   {"Style", PropKind::FontStyles},
};

} // namespace

TEST(PropertyStream, WriterBytesOfTheSettingsFile) {
    TProgramSettings s(96);
    s.SkinNO = 3;
    const QByteArray bytes = s.ToStream();
    // The writer keeps a fixed key order: SkinNO comes first with tag 0x02 and the single byte 3,
    // then MinimizeAtStartUp with tag 0x08 and no payload bytes, then the next key name.
    const QByteArray start = Bytes()
                                 .raw("TPF0")
                                 .str("TProgramSettings")
                                 .u8(0)
                                 .str("SkinNO")
                                 .u8(0x02)
                                 .u8(3)
                                 .str("MinimizeAtStartUp")
                                 .u8(0x08)
                                 .str("DisplayMouseCursor")
                                 .b;
    EXPECT_EQ(bytes.left(start.size()), start);
    EXPECT_TRUE(bytes.endsWith(QByteArray("\x00\x00", 2)));

    // Defaults: a named colour as identifier, an unnamed one as integer, the set, the font name.
    EXPECT_TRUE(Slice(bytes, "CaptionBorderColor")
                    .startsWith(Bytes().str("CaptionBorderColor").u8(7).str("clRed").b));
    // A colour without a name goes out as tag 4 with four little-endian bytes.
    EXPECT_TRUE(Slice(bytes, "EditorBackgroundColor")
                    .startsWith(Bytes().str("EditorBackgroundColor").u8(4).le32(0xC8C8C8).b));
    // A set is tag 0x0B followed by its member names, ended by a zero-length name.
    EXPECT_TRUE(Slice(bytes, "CaptionFontStyle")
                    .startsWith(Bytes().str("CaptionFontStyle").u8(0x0B).str("fsBold").u8(0).b));
    EXPECT_TRUE(
        Slice(bytes, "CaptionFontName").startsWith(Bytes().str("CaptionFontName").u8(6).str("Arial").b));
    // Empty texts are not written at all.
    EXPECT_TRUE(Slice(bytes, "WatermarkFile").isEmpty());
    // Slice matches letter case exactly, so these checks also prove the keys keep their spelling.
    EXPECT_TRUE(Slice(bytes, "lastSaveAsPath").isEmpty());
    // Keys keep their exact letter case.
    EXPECT_FALSE(Slice(bytes, "lastX").isEmpty());
    EXPECT_FALSE(Slice(bytes, "Print_Bottem").isEmpty());
    EXPECT_FALSE(Slice(bytes, "ShowMinizeTip").isEmpty());
}

TEST(PropertyStream, WriterValueEncodings) {
    struct Case {
        const char* what;
        PropKind kind;
        PropValue value;
        QByteArray payload; // bytes after the key name; empty = record left out
    } cases[] = {
        {"int8 low", PropKind::Integer, -128, Bytes().u8(2).u8(0x80).b},
        {"int16", PropKind::Integer, 128, Bytes().u8(3).u8(0x80).u8(0).b},
        {"int16 low", PropKind::Integer, -32768, Bytes().u8(3).u8(0).u8(0x80).b},
        {"int32", PropKind::Integer, -32769, Bytes().u8(4).le32(quint32(-32769)).b},
        {"true", PropKind::Boolean, true, Bytes().u8(9).b},
        {"clRed", PropKind::Colour, 0x0000FF, Bytes().u8(7).str("clRed").b},
        {"system colour", PropKind::Colour, std::int32_t(0x8000000F), Bytes().u8(7).str("clBtnFace").b},
        {"plain colour", PropKind::Colour, 0xC8C8C8, Bytes().u8(4).le32(0xC8C8C8).b},
        {"empty set", PropKind::FontStyles, 0, Bytes().u8(0x0B).u8(0).b},
        {"set order", PropKind::FontStyles, fsStrikeOut | fsItalic,
         Bytes().u8(0x0B).str("fsItalic").str("fsStrikeOut").u8(0).b},
        {"ascii path", PropKind::String, QStringLiteral("/home/a"), Bytes().u8(6).str("/home/a").b},
        {"long ascii", PropKind::String, QString(300, 'x'),
         Bytes().u8(0x0C).le32(300).raw(QByteArray(300, 'x')).b},
        {"chinese only", PropKind::String, QStringLiteral("截图"),
         Bytes().u8(0x12).le32(2).raw(QByteArrayView("\x2A\x62\xFE\x56", 4)).b},
        {"mixed", PropKind::String, QStringLiteral("C:/截图"),
         Bytes().u8(0x14).le32(9).raw(QStringLiteral("C:/截图").toUtf8()).b},
        {"empty text", PropKind::String, QString(), QByteArray()},
    };
    // Each case writes a one-key stream and compares it with header, optional record and end.
    // Integers take the smallest tag that fits: -128 uses tag 2, 128 exceeds the int8 maximum of
    // 127 and uses tag 3 (80 00), and -32769 needs tag 4. Text uses tag 6 with a one-byte length
    // up to 255 bytes, tag 0x0C for 300 characters, tag 0x12 with a count of 16-bit units (2 for
    // two characters), and tag 0x14 with a UTF-8 byte count (9 for "C:/" plus two three-byte
    // characters).
    for (const Case& c : cases) {
        const PropSpec spec[] = {{"K", c.kind}};
        const PropValue values[] = {c.value};
        const QByteArray bytes = WritePropertyStream("TX", spec, values);
        const QByteArray expected =
            Bytes()
                .raw("TPF0")
                .str("TX")
                .u8(0)
                .raw(c.payload.isEmpty() ? QByteArray() : Bytes().str("K").raw(c.payload).b)
                .end()
                .b;
        // Comparing hex with spaces makes a failure show exactly which bytes differ.
        EXPECT_EQ(bytes.toHex(' '), expected.toHex(' ')) << c.what;
    }
}

TEST(PropertyStream, ReaderAcceptsWhatTheRulesAllow) {
    // Tag 6 text is given in these bytes and is expected to read back as the same two characters.
    const QByteArray gbk = UnicodeToAnsi(QStringLiteral("截图"));
    struct Case {
        const char* what;
        QByteArray bytes;
        // Expected records in stream order, each holding its kSpecs index and decoded value.
        std::vector<PropRecord> expect;
    } cases[] = {
        {"nothing but header", Bytes().header("TY").end().b, {}},
        {"any order, subset",
         Bytes().header("TY").str("Name").u8(6).str("n").str("Count").u8(2).u8(5).end().b,
         {{3, QStringLiteral("n")}, {0, 5}}},
        {"named component",
         Bytes().raw("TPF0").str("TY").str("Obj_1").str("Count").u8(3).raw("\x01\x01").end().b,
         {{0, 0x0101}}},
        {"key name any case", Bytes().header("TY").str("count").u8(4).le32(70000).end().b, {{0, 70000}}},
        {"boolean identifiers",
         Bytes().header("TY").str("Flag").u8(7).str("True").str("Flag").u8(7).str("False").end().b,
         {{1, true}, {1, false}}},
        {"colour as name or integer",
         Bytes().header("TY").str("Tint").u8(7).str("clWhite").str("Tint").u8(2).u8(0xFF).end().b,
         {{2, 0xFFFFFF}, {2, -1}}},
        {"texts of every tag",
         Bytes()
             .header("TY")
             .str("Name")
             .u8(0x0C)
             .le32(2)
             .raw("ab")
             .str("Name")
             .u8(0x12)
             .le32(1)
             .raw(QByteArrayView("\x2A\x62", 2))
             .str("Name")
             .u8(0x14)
             .le32(3)
             .raw("\xE5\x9B\xBE")
             .str("Name")
             .u8(6)
             .str(gbk)
             .end()
             .b,
         {{3, QStringLiteral("ab")},
          {3, QStringLiteral("截")},
          {3, QStringLiteral("图")},
          {3, QStringLiteral("截图")}}},
        {"unknown set members skipped",
         Bytes()
             .header("TY")
             .str("Style")
             .u8(0x0B)
             .str("fsBold")
             .str("fsShiny")
             .str("fsUnderline")
             .u8(0)
             .end()
             .b,
         {{4, fsBold | fsUnderline}}},
        {"filer flags prefix", Bytes().raw("TPF0").u8(0xF1).str("TY").u8(0).end().b, {}},
    };
    // Records come back in stream order with duplicates kept, as Flag twice and Name four times
    // show. Tag 3 bytes 01 01 give 0x0101, a lowercase "count" matches Count, the int8 byte 0xFF
    // as a colour reads as -1, and a named component or a 0xF1 flags byte before the class name is
    // also accepted.
    for (const Case& c : cases) {
        auto got = ReadPropertyStream(c.bytes, "TY", kSpecs);
        ASSERT_TRUE(got.has_value()) << c.what;
        // Asserted so that the loop below can index both vectors.
        ASSERT_EQ(got->size(), c.expect.size()) << c.what;
        for (size_t i = 0; i < got->size(); ++i) {
            EXPECT_EQ((*got)[i].index, c.expect[i].index) << c.what;
            EXPECT_EQ((*got)[i].value, c.expect[i].value) << c.what << " #" << i;
        }
    }
}

TEST(PropertyStream, ReaderRejectsBrokenStreams) {
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"signature", Bytes().raw("TPF1").str("TY").u8(0).end().b},
        {"other class", Bytes().header("TProgramSettingz").end().b},
        {"bad component name", Bytes().raw("TPF0").str("TY").str("1abc").end().b},
        {"unknown key", Bytes().header("TY").str("Extra").u8(2).u8(1).end().b},
        {"boolean as integer", Bytes().header("TY").str("Flag").u8(2).u8(1).end().b},
        {"boolean other identifier", Bytes().header("TY").str("Flag").u8(7).str("Yes").end().b},
        {"integer as identifier", Bytes().header("TY").str("Count").u8(7).str("clRed").end().b},
        {"unknown colour name", Bytes().header("TY").str("Tint").u8(7).str("clPink").end().b},
        {"string as integer", Bytes().header("TY").str("Name").u8(2).u8(1).end().b},
        {"set as text", Bytes().header("TY").str("Style").u8(6).str("fsBold").end().b},
        {"int64 tag", Bytes().header("TY").str("Count").u8(0x13).raw(QByteArray(8, 0)).end().b},
        {"owned component", Bytes().header("TY").u8(0).u8(1).b},
        {"huge text length", Bytes().header("TY").str("Name").u8(0x0C).le32(0xFFFFFFF0).b},
        {"empty file", QByteArray()},
    };
    // Each case must give no value at all. This covers a wrong signature or class, a component
    // name that starts with a digit, a key missing from kSpecs, a tag that does not suit the key's
    // kind (int64 included), and a text length reaching past the data.
    for (const Case& c : cases)
        EXPECT_FALSE(ReadPropertyStream(c.bytes, "TY", kSpecs).has_value()) << c.what;
}

TEST(PropertyStream, EveryTruncationOfARealFileIsRejected) {
    TProgramSettings s(96);
    // Non-ASCII texts make the file hold multi-byte text records whose length fields a cut can
    // split.
    s.AutoOutputFolder = QStringLiteral("/home/用户/截图");
    s.TemplateList = QStringLiteral("屏幕截图#####");
    const QByteArray full = s.ToStream();
    // The full file must load, so any refusal inside the loop is caused by the cut alone.
    ASSERT_NE(TProgramSettings::FromStream(full, 96), nullptr);
    // Every prefix from 0 bytes up to one short of the whole is tried, and FromStream signals
    // refusal by returning nullptr.
    for (qsizetype n = 0; n < full.size(); ++n)
        ASSERT_EQ(TProgramSettings::FromStream(full.left(n), 96), nullptr) << "accepted a file cut at " << n;
}

TEST(PropertyStream, SettingsRoundTripKeepsEveryValue) {
    // The values reach the different encodings: a negative integer, one needing two bytes (600), a
    // system colour, a two-member set, mixed and long text, and a character the test notes lies
    // outside code page 936.
    TProgramSettings s(120);
    s.SkinNO = -5;
    s.DelayBeforeCapture = 600;
    s.EditorBackgroundColor = std::int32_t(0x80000005);
    s.CaptionFontStyle = fsItalic | fsStrikeOut;
    s.lastSaveAsPath = QStringLiteral("C:/截图");
    s.FilenameTemplate = QStringLiteral("屏幕截图#####");
    s.AutoOutputFolder = QString(400, 'a');
    s.WatermarkFile = QStringLiteral("😀 outside code page 936");
    s.Maximized = false;
    auto back = TProgramSettings::FromStream(s.ToStream(), 120);
    ASSERT_NE(back, nullptr);
    // Relies on TProgramSettings's operator== covering every field.
    EXPECT_TRUE(*back == s);
}
