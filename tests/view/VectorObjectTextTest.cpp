// The board's objects as text: every property survives, and text that is not ours, too new,
// or too large is refused without building anything.
#include "view/VectorObjectText.h"
#include "common/VectorObjectCompare.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextBlock>

#include <gtest/gtest.h>

using namespace zc;

namespace {

TEST(VectorObjectText, EveryPropertyOfEveryKindSurvives) {
    const std::vector<VectorObject> objects = test::EveryKindOfObject();
    std::vector<VectorObject> back;
    QString why;
    // why receives the reason when reading fails.
    ASSERT_TRUE(VectorObjectsFromText(VectorObjectsToText(objects), &back, &why)) << why.toStdString();
    ASSERT_EQ(back.size(), objects.size());
    for (size_t i = 0; i < objects.size(); ++i)
        EXPECT_TRUE(test::SameObject(objects[i], back[i])) << "object " << i;
    // Written again, the text is the same: nothing drifts from one save to the next.
    EXPECT_EQ(VectorObjectsToText(back), VectorObjectsToText(objects));
}

// Builds a document with the expected format name, a version (1 is accepted) and `copies` copies
// of one object.
QByteArray WithObject(const QJsonObject& object, int version = 1, int copies = 1) {
    QJsonArray list;
    for (int i = 0; i < copies; ++i)
        list.append(object);
    return QJsonDocument(
               QJsonObject{{"format", "zembrite-annotations"}, {"version", version}, {"objects", list}})
        .toJson();
}

TEST(VectorObjectText, ForeignOrHostileTextIsRefused) {
    const QJsonObject box{{"kind", "box"}};
    QJsonArray manyPoints;
    // Using <= yields kMaxPolylinePoints + 1 points, one over the limit.
    for (int i = 0; i <= kMaxPolylinePoints; ++i)
        manyPoints.append(QJsonArray{0, 0});
    const struct {
        const char* name;
        QByteArray text;
    } cases[] = {
        {"not JSON", "\x89PNG garbage"},
        {"another format", R"({"format":"other","version":1,"objects":[]})"},
        {"a newer version", WithObject(box, 2)},
        {"version missing", R"({"format":"zembrite-annotations","objects":[]})"},
        {"an unknown kind", WithObject(QJsonObject{{"kind", "star"}})},
        {"too many objects", WithObject(box, 1, kMaxVectorObjects + 1)},
        {"too many points", WithObject(QJsonObject{{"kind", "polyline"}, {"points", manyPoints}})},
        {"a picture that is not PNG", WithObject(QJsonObject{{"kind", "picture"}, {"picture", "AAAA"}})},
        {"a picture claiming 100000 columns",
         WithObject(QJsonObject{
             {"kind", "picture"},
             {"picture",
              QString::fromLatin1(
                  QByteArray("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\x01\x86\xa0\0\0\0\x01", 24).toBase64())}})},
    };
    // Each refusal must give a reason and leave out empty, so no object is built from bad input.
    for (const auto& c : cases) {
        std::vector<VectorObject> out;
        QString why;
        EXPECT_FALSE(VectorObjectsFromText(c.text, &out, &why)) << c.name;
        EXPECT_FALSE(why.isEmpty()) << c.name;
        EXPECT_TRUE(out.empty()) << c.name;
    }
}

TEST(VectorObjectText, OddValuesAreKeptInRangeAndTextLoadsNothing) {
    // Every field is out of range or hostile: a huge left edge, a negative width, a colour written
    // as a name, a transparency above 255, an uninstalled font, and HTML that points at files.
    const QByteArray text = WithObject(QJsonObject{
        {"kind", "text"},
        {"left", 1e300},
        {"right", -5},
        {"pen", QJsonObject{{"width", -7}, {"color", "red"}}},
        {"transparency", 999},
        {"textDefaults", QJsonObject{{"font", "Font That Does Not Exist,11,-1,5,400,0,0,0,0,0"}}},
        {"text", "<p style=\"background-image:url(/etc/passwd)\">a<img src=\"/dev/zero\">b</p>"},
    });
    std::vector<VectorObject> out;
    QString why;
    ASSERT_TRUE(VectorObjectsFromText(text, &out, &why)) << why.toStdString();
    const VectorObject& o = out.at(0);
    // 1e300 is clamped to 1 << 24 (16777216), and the swap that puts the smaller edge on the left
    // moves it to Right while -5 becomes Left.
    EXPECT_LE(o.Left, 1 << 24);
    EXPECT_EQ(o.Right, 1 << 24); // the box is normalised
    // A negative width becomes 0, and the colour "red" falls back to the default-constructed
    // object's PenColor.
    EXPECT_EQ(o.PenWidth, 0);
    EXPECT_EQ(o.PenColor, VectorObject().PenColor);
    // 999 is capped at 255.
    EXPECT_EQ(o.Transparency, 255);
    // The family name is kept even though no such font is installed.
    EXPECT_EQ(o.TextFont.family(), QStringLiteral("Font That Does Not Exist"));
    // The img element is dropped and only the text "ab" remains.
    EXPECT_EQ(o.PlainText(), QStringLiteral("ab"));
    // The background-image style is gone from the block, so no URL it named is kept.
    EXPECT_FALSE(o.Text->begin().blockFormat().hasProperty(QTextFormat::BackgroundImageUrl));
}

} // namespace
