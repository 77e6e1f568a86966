/*
 * Drives LoadImageForEditor, which takes a path and optionally bytes already in memory, and
 * EditorCanHold, the size limit behind it. Loading goes by the content rather than the file name,
 * keeps an alpha source as ARGB32 and returns an opaque one as RGB32. On failure it returns a null
 * image and fills the error text with a Chinese message that depends on the cause. Each failing
 * byte sequence is tried twice, once from disk and once from memory, and both must give the same
 * message.
 */
#include "editor/EditorImageLoader.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace zc;

namespace {

// Encodes the image as PNG into a byte array through a QBuffer. The result is written to disk or
// passed directly as in-memory input.
QByteArray Png(const QImage& img) {
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// A BMP header that claims a size and carries almost no pixels.
QByteArray BmpHeader(int w, int h) {
    // 54 bytes hold the 14-byte BMP file header followed by the 40-byte info header.
    QByteArray b(54, '\0');
    auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, b.data() + at); };
    b[0] = 'B';
    b[1] = 'M';
    // The file size field claims only 16 bytes past the headers.
    put32(2, 54 + 16);
    put32(10, 54);
    put32(14, 40);
    put32(18, quint32(w));
    put32(22, quint32(h));
    // One colour plane at 24 bits per pixel. A 30000×30000 picture would need about 2.7 GB of
    // pixel data, against the 16 bytes that are appended.
    qToLittleEndian<quint16>(1, b.data() + 26);
    qToLittleEndian<quint16>(24, b.data() + 28);
    // Because the pixels are missing, the loader has to refuse the file from the header's size
    // before it reads any pixels.
    return b + QByteArray(16, '\x7f');
}

TEST(EditorImageLoader, ReadsByContentFromFileOrMemory) {
    QTemporaryDir dir;
    QImage src(3, 2, QImage::Format_ARGB32);
    src.fill(qRgba(10, 20, 30, 128));
    // A PNG under a misleading name: the content decides.
    const QString path = dir.filePath("picture.jpg");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Png(src));
    f.close();
    QString error;
    QImage img = LoadImageForEditor(path, &error);
    ASSERT_FALSE(img.isNull()) << error.toStdString();
    // The half-transparent fill survives, so an alpha PNG stays ARGB32 even though the file is
    // named .jpg.
    EXPECT_EQ(img.format(), QImage::Format_ARGB32);
    EXPECT_EQ(img.pixel(2, 1), qRgba(10, 20, 30, 128));

    QImage opaque(4, 4, QImage::Format_RGB888);
    opaque.fill(Qt::red);
    const QByteArray bytes = Png(opaque);
    // The path does not exist, so the image can only come from the bytes given, and an opaque
    // RGB888 source comes back as RGB32.
    img = LoadImageForEditor("/nonexistent/dropped.png", &error, &bytes);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.format(), QImage::Format_RGB32);
}

// An empty file, plain text and a PNG cut to 60 bytes all count as an unknown format. Only the
// forged BMP gets the too-large message.
TEST(EditorImageLoader, FailuresTellTheUserInChinese) {
    QTemporaryDir dir;
    const QString unknown = QStringLiteral("无法识别的格式!");
    const QString tooLarge = QStringLiteral("图象太大，无法打开。");
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"empty.png", {}, unknown},
        {"text.png", "not an image at all", unknown},
        {"truncated.png", Png(QImage(50, 50, QImage::Format_RGB32)).left(60), unknown},
        {"huge.bmp", BmpHeader(30000, 30000), tooLarge},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(c.name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        QString error;
        EXPECT_TRUE(LoadImageForEditor(path, &error).isNull()) << c.name;
        EXPECT_EQ(error, c.text) << c.name;
        // The same bytes held in memory (a dropped file) say the same.
        error.clear();
        // The same check with the bytes passed in, as for a dropped file.
        EXPECT_TRUE(LoadImageForEditor(path, &error, &c.bytes).isNull()) << c.name;
        EXPECT_EQ(error, c.text) << c.name << " from memory";
    }
    QString error;
    EXPECT_TRUE(LoadImageForEditor(dir.filePath("missing.png"), &error).isNull());
    // The message names only the file, not its folder.
    EXPECT_EQ(error, QStringLiteral("找不到文件“missing.png”。"));
    // A folder that carries an image name cannot be read and gets the unreadable message rather
    // than the not-found one.
    QDir().mkpath(dir.filePath("folder.png"));
    EXPECT_TRUE(LoadImageForEditor(dir.filePath("folder.png"), &error).isNull());
    EXPECT_EQ(error, QStringLiteral("无法读取文件“folder.png”，它可能没有读取权限或正被其他程序使用。"));
    // The refusal puts the size into the message, and a null error pointer is accepted when the
    // size fits.
    EXPECT_FALSE(EditorCanHold(QSize(30000, 30000), &error));
    EXPECT_TRUE(error.contains("30000"));
    EXPECT_TRUE(EditorCanHold(QSize(1, 1), nullptr));
}

} // namespace
