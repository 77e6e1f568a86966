/*
 * Applies the edge effects from the settings to an image open in the editor, in one of three ways.
 * A picture with its own alpha that wants a shadow and no tear is shadowed directly. A watermark
 * then goes onto an opaque copy of its colours, and the original alpha is copied back. With a
 * shape, the picture is first painted onto a key-coloured image, clipped to the shape. Otherwise
 * the image goes straight to DrawEdgeEffects. ColourPlane and RestoreAlpha only split and rejoin
 * colour and alpha for the first path.
 */
#include "effects/EdgeEffectsCommand.h"

#include "effects/UEdgeEffects.h"
#include "util/Guarded.h"

#include <QPainter>

#include <algorithm>

namespace zc {
namespace {

// The colour plane alone, every pixel opaque (not blended onto anything).
QImage ColourPlane(const QImage& argb) {
    // Setting the top byte of every pixel, then relabelling the format without converting, drops
    // the alpha while leaving each colour's stored bytes as they are.
    QImage out = argb.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            o[x] |= 0xff000000u;
    }
    out.reinterpretAsFormat(QImage::Format_RGB32);
    return out;
}

// The picture's own alpha put back over colours that came back opaque.
void RestoreAlpha(QImage& rgb, const QImage& alphaSource) {
    QImage out = rgb.convertToFormat(QImage::Format_ARGB32);
    // Both loops stop at the smaller of the two images' sizes, so alphaSource is never read past
    // its edge. Pixels beyond it keep the opaque alpha the conversion gave them.
    for (int y = 0; y < out.height() && y < alphaSource.height(); ++y) {
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        const auto* a = reinterpret_cast<const QRgb*>(alphaSource.constScanLine(y));
        for (int x = 0; x < out.width() && x < alphaSource.width(); ++x)
            o[x] = (o[x] & 0x00ffffffu) | (a[x] & 0xff000000u);
    }
    rgb = out;
}

} // namespace

void ApplyEditorEdgeEffects(QImage& image, const TProgramSettings& s, const QRegion& shape,
                            const std::function<bool(const QString&)>& fileExists) {
    // Each later path assigns to `image` only after its step has finished. An exception anywhere
    // below therefore leaves the last finished result in place.
    if (image.isNull() || !EdgeEffectsWanted(s, true))
        return;
    try {
        // Only this path keeps the picture's own transparency. With a tear, or without alpha, the
        // picture takes one of the paths further down.
        if (image.hasAlphaChannel() && s.UseDropShadow && !s.UseTornEdge) {
            // Each stored value is clamped to 1..10 here. The clamped size is passed twice, and
            // the clamped darkness is scaled by ten, so 7 becomes 70.
            const int size = std::clamp(s.DropShadowSize, 1, 10);
            QImage shadowed = AddSoftShadow(image.convertToFormat(QImage::Format_ARGB32),
                                            std::clamp(s.DropShadowBlur, 1, 10), size, size, true,
                                            qRgb(0, 0, 0), std::clamp(s.DropShadowDark, 1, 10) * 10);
            // Stored before the watermark step, so the shadow stays when there is no watermark
            // file or the watermark step throws.
            image = shadowed;
            EdgeEffectsArgs mark = EdgeEffectsFromSettings(s, kCaptureKeyColor, fileExists);
            if (mark.WatermarkFile.isEmpty())
                return;
            // Shadow and tear are zeroed so the second pass through DrawEdgeEffects does not
            // shadow or tear the already-shadowed picture again.
            mark.ShadowSize = mark.ShadowBlur = mark.ShadowDark = 0;
            mark.TornSize = mark.TornBorder = 0;
            // The watermark goes into the colours; the picture's own alpha stays as it was.
            QImage colours = ColourPlane(shadowed);
            DrawEdgeEffects(colours, mark);
            RestoreAlpha(colours, shadowed);
            image = colours;
            return;
        }
        if (!shape.isEmpty()) {
            // Outside the outline the key colour, which the effects make transparent.
            QImage keyed(image.size(), QImage::Format_RGB32);
            // If the key-coloured image could not be allocated, the function returns with the
            // picture unchanged.
            if (keyed.isNull())
                return;
            keyed.fill(kCaptureKeyColor);
            // The resolution is carried over, because `image` is replaced by this new buffer.
            keyed.setDotsPerMeterX(image.dotsPerMeterX());
            keyed.setDotsPerMeterY(image.dotsPerMeterY());
            {
                QPainter p(&keyed);
                p.setClipRegion(shape);
                p.drawImage(0, 0, image);
            }
            DrawEdgeEffects(keyed, EdgeEffectsFromSettings(s, kCaptureKeyColor, fileExists));
            image = keyed;
            return;
        }
        DrawEdgeEffects(image, EdgeEffectsFromSettings(s, kCaptureKeyColor, fileExists));
    } catch (...) {
        LogCaught();
    }
}

} // namespace zc
