/*
 * Does the text and arithmetic behind the size dialogs without widgets. It lists and parses the
 * standard sizes, scales one side to keep an aspect ratio and fits a box to it. It also reads
 * typed numbers, maps the nine anchor buttons to an alignment pair and places a new selection
 * inside the image.
 */
#include "effects/GeometryDialogValues.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace zc {

QStringList StandardSizeItems() {
    return {QStringLiteral("<挑选一个标准尺寸>"), QStringLiteral("120 x 90"),   QStringLiteral("160 x 120"),
            QStringLiteral("200 x 150"),          QStringLiteral("320 x 240"),  QStringLiteral("640 x 480"),
            QStringLiteral("800 x 600"),          QStringLiteral("1024 x 768"), QStringLiteral("1200 x 900"),
            QStringLiteral("1280 x 1024"),        QStringLiteral("1600 x 1200")};
}

QSize ParseStandardSize(QString text) {
    // The first item, "<挑选一个标准尺寸>", has no 'x', so it reads as 800 × 600. "640 x 480 (Last Use)"
    // reads as 640 × 480.
    text.remove(QLatin1String(kLastUseSuffix), Qt::CaseInsensitive);
    // Only a lowercase 'x' separates the sides.
    const qsizetype x = text.indexOf(QLatin1Char('x'));
    bool okW = false, okH = false;
    int w = 0, h = 0;
    if (x >= 0) {
        w = text.left(x).trimmed().toInt(&okW);
        h = text.mid(x + 1, 10).trimmed().toInt(&okH);
    }
    return {okW ? w : 800, okH ? h : 600};
}

QSize FitToAspect(int w, int h, int sourceW, int sourceH) {
    const double sw = std::max(sourceW, 2), sh = std::max(sourceH, 2);
    // The side that would overflow follows the other. For 800 × 800 and a 1600 × 1200 source, 0.5
    // < 0.667, so the height becomes round(800 · 1200 / 1600) = 600.
    if (w / sw > h / sh)
        w = int(std::lround(h * sw / sh));
    else
        h = int(std::lround(w * sh / sw));
    return {std::max(w, 1), std::max(h, 1)};
}

int KeepAspect(int typed, int from, int to) {
    if (from == 0)
        return 0;
    // For example, typing 400 with from 800 and to 600 gives 300.
    return int(std::lround(double(typed) * to / from));
}

std::optional<int> ReadWholeNumber(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

std::pair<imaging::HAlign, imaging::VAlign> AnchorAlignment(int button) {
    if (button < 1 || button > 9)
        button = 5;
    // Button 6 gives column 2 and row 1. Out-of-range buttons become 5, so column 1 and row 1.
    const int col = (button - 1) % 3, row = (button - 1) / 3;
    return {imaging::HAlign(col), imaging::VAlign(row)};
}

QRect PlaceSelection(QSize image, std::optional<QPoint> currentTopLeft, int w, int h) {
    int left, top;
    if (currentTopLeft) {
        // The far edges are capped at the image's edges, then the corner slides back. With an 800
        // × 600 image, a corner at (700, 500) and 200 × 150, it moves to (600, 450).
        const int right = std::min(w + currentTopLeft->x(), image.width());
        const int bottom = std::min(h + currentTopLeft->y(), image.height());
        left = std::max(0, right - w);
        top = std::max(0, bottom - h);
    } else {
        // The centre uses integer division, so an odd leftover space puts the extra pixel on the
        // right or bottom.
        left = (image.width() - w) / 2;
        top = (image.height() - h) / 2;
    }
    return {left, top, w, h};
}

QString TooLargeMessage() {
    return QStringLiteral("图像太大! 结果最多 268435456 个像素, 每边最多 65535 个像素。");
}

} // namespace zc
