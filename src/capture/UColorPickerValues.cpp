/*
 * Computes the screen colour picker's values without any window. It takes the 40 × 30 block round
 * the pointer, enlarges it 7 × into the 280 × 210 zoom box and flips a cross into it by
 * exclusive-or. It also places the information panel as the pointer nears it and converts colours
 * to texts and back. ZoomBoxImage builds on ZoomSourceRect and ZoomCrossArea; the other functions
 * stand alone.
 */
#include "capture/UColorPickerValues.h"

#include "settings/UProgramSettings.h"
#include "util/OrvikUtils.h"

#include <cstdint>

namespace zc::picker {

QRect ZoomSourceRect(QPoint center) {
    // The centre lies at (20,15) in the block, so centre (100,50) gives the block
    // (80,35)–(119,64).
    return QRect(center - kZoomPointerInSource, kZoomSourceSize);
}

QRegion ZoomCrossArea() {
    // The enlarged pointer pixel covers (140,105)–(146,111); the strokes stop short of it.
    QRegion area;
    // The pointer pixel (20,15) enlarges to x 140–146 and y 105–111, whose middle is (143,108).
    area += QRect(QPoint(123, 108), QPoint(139, 108));
    area += QRect(QPoint(147, 108), QPoint(162, 108));
    area += QRect(QPoint(143, 88), QPoint(143, 104));
    area += QRect(QPoint(143, 112), QPoint(143, 127));
    // The frame of the pixel, one pixel wide.
    const QRect frame(QPoint(140, 105), QPoint(146, 111));
    // Subtracting the 5 × 5 inside leaves only the one-pixel ring.
    area += QRegion(frame) - QRegion(frame.adjusted(1, 1, -1, -1));
    return area;
}

QImage ZoomBoxImage(const QImage& frozen, QPoint center) {
    QImage box(kZoomBoxSize, QImage::Format_RGB32);
    if (box.isNull())
        return box;
    // Opaque black stays wherever the block lies beyond the picture.
    box.fill(0xFF000000u);
    const QRect source = ZoomSourceRect(center);
    // Other formats are converted so each scan line can be read as QRgb.
    const QImage picture = frozen.format() == QImage::Format_RGB32 ||
                                   frozen.format() == QImage::Format_ARGB32 ||
                                   frozen.format() == QImage::Format_ARGB32_Premultiplied
                               ? frozen
                               : frozen.convertToFormat(QImage::Format_RGB32);
    // With centre (5,5) the block's left is −15, so source column 0 lands at box x = 15 × 7 = 105.
    const QRect inside = source.intersected(picture.rect());
    for (int sy = inside.top(); sy <= inside.bottom(); ++sy) {
        const auto* in = reinterpret_cast<const QRgb*>(picture.constScanLine(sy));
        for (int dy = 0; dy < kZoom; ++dy) {
            auto* out = reinterpret_cast<QRgb*>(box.scanLine((sy - source.top()) * kZoom + dy));
            for (int sx = inside.left(); sx <= inside.right(); ++sx) {
                const QRgb c = in[sx] | 0xFF000000u;
                QRgb* block = out + (sx - source.left()) * kZoom;
                for (int dx = 0; dx < kZoom; ++dx)
                    block[dx] = c;
            }
        }
    }
    // A QRegion's rectangles do not overlap, so each pixel is flipped once; the mask flips green
    // and blue.
    for (const QRect& r : ZoomCrossArea())
        for (int y = r.top(); y <= r.bottom(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(box.scanLine(y));
            for (int x = r.left(); x <= r.right(); ++x)
                row[x] ^= 0x0000FFFFu;
        }
    return box;
}

InfoPanelPlace PlaceInfoPanel(QPoint pointer, const QRect& panel, bool visible, const QRect& monitor) {
    const QRect topLeft(monitor.topLeft(), panel.size());
    const bool near = panel.adjusted(-kInfoPanelMargin, -kInfoPanelMargin, kInfoPanelMargin, kInfoPanelMargin)
                          .contains(pointer);
    if (!near)
        return visible ? InfoPanelPlace{panel, true, false} : InfoPanelPlace{topLeft, true, false};
    // Only a panel at the monitor's top moves to the bottom-right; any other place sends it to the
    // top-left.
    if (panel.top() == monitor.top()) {
        QRect bottomRight(QPoint(0, 0), panel.size());
        bottomRight.moveBottomRight(monitor.bottomRight());
        return {bottomRight, true, true};
    }
    return {topLeft, true, true};
}

QString ReadoutText(QPoint p) {
    return QStringLiteral("X,Y=(%1,%2)").arg(p.x()).arg(p.y());
}

QString DecimalText(QRgb colour) {
    // Red 1, green 2, blue 3 gives 1 + 512 + 196608 = 197121.
    return QString::number(qint64(qRed(colour)) + 256 * qint64(qGreen(colour)) +
                           65536 * qint64(qBlue(colour)));
}

QString HexText(QRgb colour) {
    return ColorToHexRGB(TColor(qRed(colour) | qGreen(colour) << 8 | qBlue(colour) << 16));
}

int ChannelFromText(const QString& text) {
    const QString t = text.trimmed();
    bool ok = false;
    int value = t.toInt(&ok);
    // "$1FF" reads as 511, and the mask then gives 255.
    if (!ok && t.startsWith(QLatin1Char('$')) && t.size() > 1)
        value = int(t.mid(1).toUInt(&ok, 16));
    return ok ? value & 0xFF : 255;
}

} // namespace zc::picker
