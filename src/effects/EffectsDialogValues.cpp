/*
 * Reads numbers from text, repairs stored settings and places windows and the watermark. It also
 * builds the font's description and paints the caption bar preview. Each function stands alone
 * apart from PaintCaptionPreview, which measures text with the caption helpers before painting the
 * border, background, information line and caption text.
 */
#include "effects/EffectsDialogValues.h"
#include "effects/UCaptionBar.h"

#include "effects/UEdgeEffects.h"
#include "util/UPropertyStream.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>

namespace zc {
namespace {

// Out-of-range values are replaced by a fixed default, not clamped: a shadow size of 25 becomes 3,
// not 10.
void RepairRange(int& value, int lo, int hi, int replacement) {
    if (value < lo || value > hi)
        value = replacement;
}

} // namespace

int ClampedNumber(const QString& text, int def, int lo, int hi) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // The default is clamped too. So " 12 " with 1..10 gives 10, and "abc" with default 3 gives 3.
    return std::clamp(ok ? value : def, lo, hi);
}

QPoint CentredOnMonitor(const QRect& monitor, QSize size) {
    // For example, a 1920-wide monitor and an 801-wide window give 559.5, which rounds to even
    // 560.
    return {monitor.left() + RoundHalfEven((monitor.width() - size.width()) / 2.0L),
            monitor.top() + RoundHalfEven((monitor.height() - size.height()) / 2.0L)};
}

void RepairEdgeSettings(TProgramSettings& s) {
    RepairRange(s.DropShadowSize, 1, 10, 3);
    RepairRange(s.DropShadowBlur, 1, 10, 3);
    RepairRange(s.DropShadowDark, 1, 10, 7);
    RepairRange(s.TornEdgeSize, 1, 30, 10);
    RepairRange(s.TornEdgeBorder, 0, 2, 2);
    RepairRange(s.WatermarkPos, 0, 6, 6);
    RepairRange(s.WatermarkX, -1000, 1000, 0);
    RepairRange(s.WatermarkY, -1000, 1000, 0);
    // 0 passes here: the opacity edit shows it as its lowest value.
    RepairRange(s.WatermarkTrans, 0, 10, 9);
}

int EdgePreviewMargin(bool shadow, bool torn, int size, int blur) {
    // A shadow takes precedence over a tear. Blur 3 and size 3 give 5·3 + 2·3 = 21.
    if (shadow)
        return 5 * blur + 2 * size;
    return torn ? 7 : 0;
}

QPoint PreviewWatermarkOrigin(QSize view, QSize mark, int pos) {
    return WatermarkOrigin(QSize(view.width() - 10, view.height() - 10), mark, pos);
}

QString WatermarkOffsetText(int x, int y) {
    return QStringLiteral("(X, Y= %1, %2)").arg(x).arg(y);
}

QString FontDescription(const QString& name, int size, int styles) {
    QString text = QStringLiteral(" %1 , %2").arg(name).arg(size);
    if (styles & fsBold)
        text += QStringLiteral(" , 粗体");
    if (styles & fsItalic)
        text += QStringLiteral(" , 斜体");
    if (styles & fsUnderline)
        text += QStringLiteral(" , 下划线");
    if (styles & fsStrikeOut)
        text += QStringLiteral(" , 删除线");
    return text;
}

int CaptionAlignFromButtons(bool left, bool centre) {
    return left ? 0 : centre ? 1 : 2;
}

void PaintCaptionPreview(QImage& sample, const QString& infoLine, const QString& text,
                         const CaptionBarStyle& style) {
    if (sample.isNull() || (infoLine.isEmpty() && text.isEmpty()))
        return;
    // Border width 0..10, and the content starts 3 pixels inside the border. With a border of 2,
    // the text starts 5 pixels in from each edge.
    const int b = std::clamp(style.BorderSize, 0, 10);
    const int pad = b + 3;
    const int W = sample.width();
    QFont measureFont = CaptionInfoFont();
    // This font is used only for measuring the information line's height. The line is drawn below
    // in CaptionInfoFont()'s own size.
    measureFont.setPixelSize(16); // 12 pt at 96 pixels per inch
    const int infoH = infoLine.isEmpty() ? 0 : QFontMetrics(measureFont).height();
    const QFontMetrics textMetrics(style.Font);
    // Kept at least 1 so a sample narrower than the padding still gets a valid wrapping width.
    const int textWidth = std::max(1, W - 2 * pad);
    const QString shown = text.isEmpty() ? QString() : EllipsizeLongWords(text, textMetrics, textWidth);
    const int flags = int(CaptionHorizontalAlign(style.Align)) | Qt::TextWordWrap;
    const int textH =
        shown.isEmpty() ? 0 : textMetrics.boundingRect(QRect(pad, 0, textWidth, 10), flags, shown).height();
    // The extra 10 is 5 above and 5 below the caption text. For example, pad 5, info 19 and text
    // 30 give 10 + 19 + 30 + 10 = 69.
    const int barH = 2 * pad + infoH + textH + (textH > 0 ? 10 : 0);
    const int barTop = style.Bottom ? sample.height() - barH : 0;

    QPainter p(&sample);
    if (b > 0)
        p.fillRect(QRect(0, barTop, W, barH), style.Border);
    p.fillRect(QRect(b, barTop + b, W - 2 * b, barH - 2 * b), style.Background);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    if (infoH > 0) {
        p.setFont(CaptionInfoFont());
        p.setPen(Qt::black);
        p.drawText(QRect(pad, barTop + pad, W - 2 * pad, infoH), Qt::AlignLeft | Qt::TextWordWrap, infoLine);
    }
    if (textH > 0) {
        p.setFont(style.Font);
        p.setPen(style.FontColor);
        p.drawText(QRect(pad, barTop + pad + infoH + 5, textWidth, textH), flags, shown);
    }
}

} // namespace zc
