// Images, comparisons and the ImageMagick helper shared by the codec tests.
#pragma once

#include "codecs/ImageCodecs.h"

#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstdlib>

namespace codectest {

// Window-like content: flat areas, hard edges, a gradient and fine "text" strokes.
inline QImage Screenshot(int w, int h, bool alpha = false) {
    // The top sixth is a gradient, red across x and blue down y. The lower-right quarter is white,
    // and dark strokes cover the left half below a quarter of the height. std::max(1, …) avoids
    // dividing by zero for w = 1 or h < 6.
    QImage im(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    im.fill(qRgb(240, 240, 240));
    for (int y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(im.scanLine(y));
        for (int x = 0; x < w; ++x) {
            if (y < h / 6)
                row[x] = qRgb(30 + 200 * x / std::max(1, w - 1), 60, 140 + 100 * y / std::max(1, h / 6));
            else if (x > w / 2 && y > h / 2)
                row[x] = qRgb(255, 255, 255);
            if ((x / 3 + y / 5) % 7 == 0 && y > h / 4 && x < w / 2)
                row[x] = qRgb(20, 20, 20);
            // With alpha the left eighth is affected: columns below w/16 become fully transparent
            // and the rest stay opaque. For w = 173 that is x < 10 transparent and 10 ≤ x < 21
            // opaque.
            if (alpha && x < w / 8)
                row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), x < w / 16 ? 0 : 255);
        }
    }
    return im;
}

// Exactly `n` distinct colours in vertical bands.
inline QImage Bands(int w, int h, int n) {
    QImage im(w, h, QImage::Format_RGB32);
    for (int x = 0; x < w; ++x) {
        // Band k covers the columns where x × n / w equals k. For w = 64 and n = 10, x = 0–6 is
        // band 0 and x = 7 starts band 1.
        const int k = x * n / w;
        const QRgb c = qRgb((k * 97) % 256, (k * 57 + 30) % 256, (k * 23 + 200) % 256);
        for (int y = 0; y < h; ++y)
            im.setPixel(x, y, c);
    }
    return im;
}

// Largest per-channel difference; colour of fully transparent pixels is ignored.
inline int MaxDiff(const QImage& a0, const QImage& b0) {
    // 9999 exceeds any channel difference, so a size mismatch fails every tolerance.
    if (a0.size() != b0.size())
        return 9999;
    const QImage a = a0.convertToFormat(QImage::Format_ARGB32), b = b0.convertToFormat(QImage::Format_ARGB32);
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max(worst, std::abs(qAlpha(p) - qAlpha(q)));
            // Alpha is always compared, but colour counts only when at least one of the two pixels
            // is visible.
            if (qAlpha(p) == 0 && qAlpha(q) == 0)
                continue;
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

inline double MeanDiff(const QImage& a0, const QImage& b0) {
    // Converting to RGB32 drops alpha. The result is the average absolute difference over the
    // three colour channels of every pixel.
    const QImage a = a0.convertToFormat(QImage::Format_RGB32), b = b0.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum +=
                std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

inline bool HaveTool(const char* name) {
    return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

// Runs a tool; returns its standard output, or a null array when it failed.
inline QByteArray RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    // A run that times out after 60 s, crashes or exits nonzero returns a null array.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    QByteArray out = p.readAllStandardOutput();
    // Empty output from a successful run becomes a non-null empty array, so callers can tell
    // success from failure by isNull().
    if (out.isNull())
        out = QByteArray("");
    return out;
}

// Returns a null array when the file cannot be opened.
inline QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace codectest
