// Windows metafiles: played at their own size, records drawn where they say, and damaged
// or absurd ones refused without a crash.
#include "codecs/ImageCodecs.h"

#include <QByteArray>
#include <QColor>
#include <QElapsedTimer>
#include <QImage>

#include <functional>
#include <random>

#include <gtest/gtest.h>

using namespace zc::codecs;

namespace {

void Le16(QByteArray& b, int v) {
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}
void Le32(QByteArray& b, uint32_t v) {
    Le16(b, int(v & 0xFFFF));
    Le16(b, int(v >> 16));
}
void Record(QByteArray& b, int function, std::initializer_list<int> words) {
    Le32(b, uint32_t(3 + words.size()));
    Le16(b, function);
    for (int w : words)
        Le16(b, w);
}

// A placeable metafile of `w` × `h` logical units at `unitsPerInch`, which paints a red
// rectangle (no outline) over `red` and nothing else.
QByteArray Metafile(int w, int h, int unitsPerInch, QRect red, uint32_t maxRecord = 8) {
    QByteArray records;
    Record(records, 0x020B, {0, 0});            // SETWINDOWORG y, x
    Record(records, 0x020C, {h, w});            // SETWINDOWEXT height, width
    Record(records, 0x02FA, {5, 0, 0, 0, 0});   // CREATEPENINDIRECT: PS_NULL
    Record(records, 0x012D, {0});               // SELECTOBJECT pen
    Record(records, 0x02FC, {0, 0x00FF, 0, 0}); // CREATEBRUSHINDIRECT: solid, RGB(255,0,0)
    Record(records, 0x012D, {1});               // SELECTOBJECT brush
    Record(records, 0x041B, {red.bottom() + 1, red.right() + 1, red.top(), red.left()}); // RECTANGLE
    Record(records, 0x0000, {});                                                         // EOF

    QByteArray head; // the placeable header, its checksum over the first ten words
    Le32(head, 0x9AC6CDD7);
    Le16(head, 0);
    Le16(head, 0);
    Le16(head, 0);
    Le16(head, w);
    Le16(head, h);
    Le16(head, unitsPerInch);
    Le32(head, 0);
    uint16_t sum = 0;
    for (int i = 0; i < 20; i += 2)
        sum ^= uint16_t(uchar(head[i]) | (uchar(head[i + 1]) << 8));
    Le16(head, sum);
    QByteArray file = head;
    Le16(file, 1);      // memory metafile
    Le16(file, 9);      // header words
    Le16(file, 0x0300); // version
    Le32(file, uint32_t(9 + records.size() / 2));
    Le16(file, 2); // objects
    Le32(file, maxRecord);
    Le16(file, 0);
    return file + records;
}

TEST(WmfReader, PlaysTheRecordsAtThePicturesOwnSize) {
    // 200 × 100 units at 192 units per inch: 100 × 50 pixels at 96 dpi; the rectangle
    // covers pixels 10..59 × 10..29.
    const QByteArray file = Metafile(200, 100, 192, QRect(20, 20, 100, 40));
    ImageParams p;
    QString error;
    const QImage image = ReadImage(file, &p, &error);
    ASSERT_FALSE(image.isNull()) << error.toStdString();
    EXPECT_EQ(image.size(), QSize(100, 50));
    EXPECT_EQ(p.fileType, FileType::Wmf);
    EXPECT_EQ(QColor(image.pixel(30, 20)), QColor(Qt::red));
    EXPECT_EQ(QColor(image.pixel(58, 28)), QColor(Qt::red));
    EXPECT_EQ(QColor(image.pixel(63, 33)), QColor(Qt::white)); // the page around it
    EXPECT_EQ(QColor(image.pixel(2, 2)), QColor(Qt::white));
}

TEST(WmfReader, DamagedAndAbsurdMetafilesAreRefused) {
    const QByteArray good = Metafile(200, 100, 192, QRect(20, 20, 100, 40));
    const QByteArray cases[] = {
        good.left(30), Metafile(32000, 32000, 1, QRect(0, 0, 10, 10)), // 3 million pixels a side
        Metafile(200, 100, 192, QRect(0, 0, 10, 10), 0x7F000000),      // announces a 4 GB record
    };
    for (const QByteArray& bad : cases) {
        QString error;
        EXPECT_TRUE(ReadImage(bad, nullptr, &error).isNull());
        EXPECT_FALSE(error.isEmpty());
    }
    ReadImage(Metafile(200, 100, 0, QRect(0, 0, 10, 10))); // no unit: any answer but a crash
    std::mt19937 rng(11);
    for (int i = 0; i < 200; ++i) {
        QByteArray bad = good.left(int(rng() % uint32_t(good.size() + 1)));
        for (int k = 0; k < 3 && !bad.isEmpty(); ++k)
            bad[int(rng() % uint32_t(bad.size()))] = char(rng());
        const QImage image = ReadImage(bad);
        if (!image.isNull()) {
            EXPECT_LE(qint64(image.width()) * image.height(), 64LL * 1024 * 1024);
        }
    }
}

// Records that ask the player for minutes of work: a pen 30,000 units wide, thousands of
// polygons far larger than the page, a font 32,000 units high. Each opens (the pen and the
// font cut to the picture's size) or is refused; none keeps the reader.
TEST(WmfReader, RecordsAskingForEndlessWorkAreBounded) {
    const auto planted = [](const std::function<void(QByteArray&)>& add) {
        QByteArray records;
        Record(records, 0x020B, {0, 0});
        Record(records, 0x020C, {100, 200});
        add(records);
        Record(records, 0x0000, {});
        QByteArray file;
        Le16(file, 1);
        Le16(file, 9);
        Le16(file, 0x0300);
        Le32(file, uint32_t(9 + records.size() / 2));
        Le16(file, 4);
        Le32(file, 64);
        Le16(file, 0);
        return file + records;
    };
    const struct {
        const char* what;
        QByteArray file;
    } cases[] = {
        {"a pen of 30,000", planted([](QByteArray& r) {
             Record(r, 0x02FA, {0, 30000, 0, 0x00FF, 0});
             Record(r, 0x012D, {0});
             Record(r, 0x041B, {60, 120, 20, 20});
             Record(r, 0x0214, {5, 5});
             Record(r, 0x0213, {95, 195});
         })},
        {"huge polygons", planted([](QByteArray& r) {
             Record(r, 0x02FC, {0, 0x7F00, 0, 0});
             Record(r, 0x012D, {0});
             for (int i = 0; i < 2000; ++i)
                 Record(r, 0x0324, {4, -32000, -32000, 32000, -32000, 32000, 32000, -32000, 32000});
         })},
        {"a huge text", planted([](QByteArray& r) {
             Record(r, 0x02FB,
                    {-32000, 0, 0, 0, 400, 0, 0, 0, 0, 0x7241, 0x6169, 0x006C, 0, 0, 0, 0}); // "Arial"
             Record(r, 0x012D, {0});
             Record(r, 0x0521, {5, 0x6548, 0x6C6C, 0x006F, 40, 10}); // "Hello" at (10, 40)
         })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QElapsedTimer clock;
        clock.start();
        QString error;
        const QImage image = ReadImage(c.file, nullptr, &error);
        // A hang guard, not a speed figure: the player's own limit is far below this.
        EXPECT_LT(clock.elapsed(), 30000);
        if (image.isNull())
            EXPECT_EQ(error, QString::fromUtf8(kUnknownFormatText));
        else
            EXPECT_FALSE(image.size().isEmpty());
    }
}

} // namespace
