// Recognition of rendered screen text: Chinese, English, mixed, digits and addresses at 12–20
// pixels, dark on light and light on dark, in the desktop's CJK font. Each must come out at
// least 99 % right (edit distance, whitespace ignored) and never worse than the tesseract
// command on the same picture; a second table of other sentences checks that this holds
// beyond the sentences it was tuned on. The tables are printed. Also: missing models and
// pictures with nothing to read.
#include "ocr/TextRecognizer.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace zc::ocr;

namespace {

void EnsureGuiApp() {
    static int argc = 1;
    static char name[] = "ocr_test";
    static char* argv[] = {name, nullptr};
    if (!qApp)
        new QGuiApplication(argc, argv);
}

QImage Render(const QString& text, int pixelSize, bool lightOnDark) {
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(pixelSize);
    const QFontMetrics fm(font);
    QImage img(fm.horizontalAdvance(text) + 24, fm.height() + 16, QImage::Format_RGB32);
    img.fill(lightOnDark ? QColor(32, 33, 36) : QColor(255, 255, 255));
    QPainter p(&img);
    p.setFont(font);
    p.setPen(lightOnDark ? QColor(232, 234, 237) : QColor(20, 20, 20));
    p.drawText(12, 8 + fm.ascent(), text);
    return img;
}

std::vector<char32_t> Letters(const QString& s) {
    std::vector<char32_t> out;
    for (char32_t c : s.toUcs4())
        if (!QChar::isSpace(c))
            out.push_back(c);
    return out;
}

// Characters right: 1 − edit distance / reference length, whitespace ignored.
double CharactersRight(const QString& reference, const QString& got) {
    const auto a = Letters(reference), b = Letters(got);
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diag = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diag = up;
        }
    }
    return a.empty() ? 1.0 : 1.0 - double(row[b.size()]) / double(a.size());
}

// The tesseract command's reading of the same picture, or a null string without the command.
QString CommandReading(const QImage& img, const QTemporaryDir& dir) {
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("tesseract"));
    if (exe.isEmpty())
        return {};
    const QString file = dir.filePath(QStringLiteral("line.png"));
    img.save(file);
    QProcess p;
    p.start(exe, {file, QStringLiteral("stdout"), QStringLiteral("-l"), QStringLiteral("chi_sim+eng")});
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct TableResult {
    double mean = 0;
    double worst = 1;
    double commandMean = -1; // -1: no command
};

// Reads each text at 12–20 px, dark on light and light on dark, beside the command; prints
// the table and expects each picture at least `each` right and, when `eachAsCommand`, never
// below the command.
TableResult ReadTable(const QStringList& texts, double each, bool eachAsCommand) {
    QTemporaryDir dir;
    TableResult result;
    double sum = 0, commandSum = 0;
    int count = 0;
    bool haveCommand = true;
    for (const QString& text : texts)
        for (int size : {12, 14, 16, 20})
            for (bool lightOnDark : {false, true}) {
                const QImage img = Render(text, size, lightOnDark);
                const RecognitionOutcome r = Recognize(img);
                SCOPED_TRACE(QStringLiteral("%1 px%2: %3")
                                 .arg(size)
                                 .arg(lightOnDark ? " light on dark" : "")
                                 .arg(text)
                                 .toStdString());
                EXPECT_TRUE(r.ok) << r.error.toStdString();
                const QString got = r.text.Joined();
                const double ours = CharactersRight(text, got);
                sum += ours, ++count;
                result.worst = std::min(result.worst, ours);
                EXPECT_GE(ours, each) << got.toStdString();
                const QString theirs = CommandReading(img, dir);
                const double theirsRight = theirs.isNull() ? -1 : CharactersRight(text, theirs);
                haveCommand = haveCommand && !theirs.isNull();
                commandSum += theirsRight;
                if (eachAsCommand) {
                    EXPECT_GE(ours, theirsRight) << got.toStdString() << " / " << theirs.toStdString();
                }
                std::printf("%2d px %-13s ours %5.1f %%  command %5.1f %%  %s\n", size,
                            lightOnDark ? "light on dark" : "dark on light", 100 * ours, 100 * theirsRight,
                            qPrintable(text));
            }
    result.mean = count ? sum / count : 0;
    result.commandMean = count && haveCommand ? commandSum / count : -1;
    std::printf("mean: ours %.2f %%, command %.2f %% of characters right; our worst %.1f %%\n",
                100 * result.mean, 100 * result.commandMean, 100 * result.worst);
    return result;
}

} // namespace

TEST(RecognitionAccuracy, RenderedScreenTextReadsAsWellAsTheCommandAndAlmostAllRight) {
    EnsureGuiApp();
    if (FindModelFolder().isEmpty())
        GTEST_SKIP() << MissingModelsHint().toStdString();
    ASSERT_TRUE(QFontDatabase::families().contains(QStringLiteral("WenQuanYi Micro Hei")));
    const QStringList texts = {
        QStringLiteral("屏幕截图后可以直接识别中文内容"),
        QStringLiteral("The quick brown fox jumps over the lazy dog"),
        QStringLiteral("截图工具 Zembrite Capture 支持 OCR 识别"),
        QStringLiteral("电话 010-6552 7788 邮箱 mail@example.com 2026年12月14日"),
    };
    EXPECT_GE(ReadTable(texts, 0.99, true).mean, 0.99);
}

// Other sentences of the same kinds, not used to choose the sizes read or the voting: what
// is gained on the table above must hold here too, over the table (a confident misreading of
// a rare sign such as ¥ at every scaled size still costs a picture a character).
TEST(RecognitionAccuracy, OtherSentencesReadAlmostAllRightAndBetterThanTheCommand) {
    EnsureGuiApp();
    if (FindModelFolder().isEmpty())
        GTEST_SKIP() << MissingModelsHint().toStdString();
    ASSERT_TRUE(QFontDatabase::families().contains(QStringLiteral("WenQuanYi Micro Hei")));
    const QStringList texts = {
        QStringLiteral("请在设置中选择保存位置和文件格式"),
        QStringLiteral("今天下午三点在会议室讨论新版本的发布计划"),
        QStringLiteral("Please save your changes before closing the window"),
        QStringLiteral("Error: unable to open file, permission denied"),
        QStringLiteral("下载 Firefox 浏览器后打开 Settings 页面"),
        QStringLiteral("使用 Python 3.11 运行脚本并检查日志输出"),
        QStringLiteral("订单号 20261214-0835 金额 ¥1,299.00 联系 support@shop.cn"),
        QStringLiteral("版本 v2.4.1 发布于 2025-03-07 下载量 18,452 次"),
    };
    const TableResult r = ReadTable(texts, 0.95, false);
    EXPECT_GE(r.mean, 0.995);
    EXPECT_GE(r.mean, r.commandMean);
}

TEST(RecognitionAccuracy, LinesComeWithRectanglesInThePicturesPixels) {
    EnsureGuiApp();
    if (FindModelFolder().isEmpty())
        GTEST_SKIP() << MissingModelsHint().toStdString();
    QImage page(600, 200, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter p(&page);
        QFont font(QStringLiteral("WenQuanYi Micro Hei"));
        font.setPixelSize(16);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(20, 40, QStringLiteral("第一行文字 first line"));
        p.drawText(20, 140, QStringLiteral("第二行文字 second line"));
    }
    const RecognitionOutcome r = Recognize(page);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.text.lines.size(), 2) << r.text.Joined().toStdString();
    EXPECT_EQ(r.text.lines[0].text, QStringLiteral("第一行文字 first line"));
    EXPECT_EQ(r.text.lines[1].text, QStringLiteral("第二行文字 second line"));
    EXPECT_TRUE(QRect(15, 20, 300, 30).contains(r.text.lines[0].rect))
        << r.text.lines[0].rect.x() << "," << r.text.lines[0].rect.y();
    EXPECT_TRUE(QRect(15, 120, 300, 30).contains(r.text.lines[1].rect));
    EXPECT_GT(r.text.lines[0].confidence, 50.f);
}

TEST(RecognitionAccuracy, NothingToReadAndMissingModelsAreToldApart) {
    EnsureGuiApp();
    QImage blank(400, 300, QImage::Format_RGB32);
    blank.fill(Qt::white);
    QImage tiny(1, 1, QImage::Format_RGB32);
    tiny.fill(Qt::black);
    if (!FindModelFolder().isEmpty()) {
        for (const QImage& img : {blank, tiny, QImage()}) {
            const RecognitionOutcome r = Recognize(img);
            EXPECT_TRUE(r.ok);
            EXPECT_TRUE(r.text.lines.isEmpty());
        }
    }
    QTemporaryDir empty;
    qputenv("ZC_TESSDATA", QFile::encodeName(empty.path()));
    QString why;
    EXPECT_TRUE(FindModelFolder(&why).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("tesseract-ocr-chi-sim")));
    const RecognitionOutcome r = Recognize(Render(QStringLiteral("文字"), 16, false));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("tesseract-ocr-chi-sim")));
    // A damaged model file is refused with a message, not a crash.
    QFile broken(empty.filePath(QStringLiteral("chi_sim.traineddata")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a model");
    broken.close();
    QFile::copy(empty.filePath(QStringLiteral("chi_sim.traineddata")),
                empty.filePath(QStringLiteral("eng.traineddata")));
    const RecognitionOutcome damaged = Recognize(Render(QStringLiteral("文字"), 16, false));
    EXPECT_FALSE(damaged.ok);
    EXPECT_FALSE(damaged.error.isEmpty());
    qunsetenv("ZC_TESSDATA");
    if (!FindModelFolder().isEmpty()) {
        EXPECT_TRUE(Recognize(Render(QStringLiteral("文字"), 16, false)).ok);
    }
}

TEST(RecognitionAccuracy, ACancelledRecognitionSaysSo) {
    EnsureGuiApp();
    if (FindModelFolder().isEmpty())
        GTEST_SKIP() << MissingModelsHint().toStdString();
    const RecognitionOutcome r =
        Recognize(Render(QStringLiteral("取消识别"), 16, false), [] { return true; });
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.cancelled);
    // Cancelled while a small picture is being read at its several sizes: the rest is not read.
    int polls = 0;
    const RecognitionOutcome later =
        Recognize(Render(QStringLiteral("取消识别"), 16, false), [&polls] { return ++polls > 2; });
    EXPECT_FALSE(later.ok);
    EXPECT_TRUE(later.cancelled);
    EXPECT_TRUE(later.text.lines.isEmpty());
}
