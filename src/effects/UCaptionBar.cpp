/*
 * Measures and paints the caption band added to a capture image. CaptionStyleFromSettings turns
 * stored colours, border size and font into a CaptionBarStyle, with font sizes converted from
 * points to pixels at 96 per inch. CaptionInfoLine joins the enabled name and date parts.
 * DrawCaptionBar measures both texts, builds a larger RGB32 image, copies the capture into it and
 * paints the frame, background and text. It replaces the bitmap only when all of this succeeds.
 */
#include "effects/UCaptionBar.h"

#include "util/Guarded.h"
#include "util/UPropertyStream.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace zc {
namespace {

QColor FromTColor(TColor c) {
    // TColor keeps red in the low byte: 0x0000FF00 gives QColor(0, 255, 0).
    return QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff);
}

int PixelsForPoints(int points) {
    // 12 pt gives 12*96/72 = 16 px; the result is never below 1.
    return std::max(1, int(std::lround(points * 96.0 / 72.0)));
}

} // namespace

Qt::Alignment CaptionHorizontalAlign(int align) {
    // Any value other than 1 or 2 aligns left.
    switch (align) {
    case 1:
        return Qt::AlignHCenter;
    case 2:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

QString EllipsizeLongWords(const QString& text, const QFontMetrics& fm, int width) {
    QString out;
    // Matches alternate runs of non-space and whitespace, so joining the parts rebuilds the text
    // with its spacing. Every match holds at least one character.
    static const QRegularExpression word(QStringLiteral("[^\\s]+|\\s+"));
    auto it = word.globalMatch(text);
    while (it.hasNext()) {
        const QString part = it.next().captured();
        if (!part.at(0).isSpace() && fm.horizontalAdvance(part) > width)
            out += fm.elidedText(part, Qt::ElideRight, width);
        else
            out += part;
    }
    return out;
}

CaptionBarStyle CaptionStyleFromSettings(const TProgramSettings& s) {
    CaptionBarStyle style;
    style.Border = FromTColor(s.CaptionBorderColor);
    style.Background = FromTColor(s.CaptionBKColor);
    style.BorderSize = std::clamp(s.CaptionBorderSize, 0, 10);
    style.Bottom = s.CaptionBottom;
    QFont f(s.CaptionFontName.isEmpty() ? QStringLiteral("Arial") : s.CaptionFontName);
    // Points are clamped to 1..400 before conversion; 400 pt becomes 533 px.
    f.setPixelSize(PixelsForPoints(std::clamp(s.CaptionFontSize, 1, 400)));
    f.setBold(s.CaptionFontStyle & fsBold);
    f.setItalic(s.CaptionFontStyle & fsItalic);
    f.setUnderline(s.CaptionFontStyle & fsUnderline);
    f.setStrikeOut(s.CaptionFontStyle & fsStrikeOut);
    f.setStyleStrategy(QFont::PreferAntialias);
    style.Font = f;
    style.FontColor = FromTColor(s.CaptionFontColor);
    style.Align = s.CaptionAlign;
    return style;
}

QString CaptionDateTimeText(const QDateTime& when) {
    // The short date and long time formats of the language the program speaks, not of the
    // desktop's locale, which would put English month names into a Chinese caption.
    const QLocale locale(QLocale::Chinese, QLocale::China);
    QString text = locale.toString(when.date(), QLocale::ShortFormat);
    // At exactly midnight only the date is shown.
    if (when.time() != QTime(0, 0)) {
        // The long time format without the time zone.
        QString format = locale.timeFormat(QLocale::LongFormat);
        // Drops each run of 't' with its surrounding spaces and collapses a double space into one.
        format.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*")))
            .replace(QStringLiteral("  "), QStringLiteral(" "));
        text += QLatin1Char(' ') + when.time().toString(format.trimmed());
    }
    return text;
}

QString CaptionInfoLine(bool computer, bool user, bool dateTime, const QString& computerName,
                        const QString& userName, const QDateTime& now) {
    QStringList parts;
    if (computer)
        parts << computerName;
    if (user)
        parts << userName;
    if (dateTime)
        parts << CaptionDateTimeText(now);
    return parts.join(QStringLiteral("  ,  "));
}

QFont CaptionInfoFont() {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(PixelsForPoints(10));
    f.setBold(true);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

void DrawCaptionBar(QImage& bitmap, const QString& infoLine, const QString& text,
                    const CaptionBarStyle& style) {
    if (infoLine.isEmpty() && text.isEmpty())
        return;
    try {
        const int b = std::clamp(style.BorderSize, 0, 10);
        // Text keeps 3 px clear of the frame; a border of 3 gives a pad of 6.
        const int pad = b + 3;
        int W = bitmap.width();
        const QFont infoFont = CaptionInfoFont();
        const QFontMetrics infoMetrics(infoFont);
        int infoH = 0;
        if (!infoLine.isEmpty()) {
            infoH = infoMetrics.height();
            // The bar widens to fit the info line, which is never cut. The caption text wraps
            // instead.
            W = std::max(W, infoMetrics.horizontalAdvance(infoLine) + 2 * pad);
        }
        W = std::max(W, 200);
        const QFontMetrics textMetrics(style.Font);
        const int textWidth = std::max(1, W - 2 * pad);
        const QString shown = text.isEmpty() ? QString() : EllipsizeLongWords(text, textMetrics, textWidth);
        const int flags = int(CaptionHorizontalAlign(style.Align)) | Qt::TextWordWrap;
        int textH = 0;
        if (!shown.isEmpty())
            textH = textMetrics.boundingRect(QRect(pad, 0, textWidth, 10), flags, shown).height();
        // The 10 px gives 5 px above the text and 5 below. Example: b=3 gives pad 6; with infoH 16
        // and textH 40, barH = 12+16+40+10 = 78.
        const int barH = 2 * pad + infoH + textH + (textH > 0 ? 10 : 0);

        QImage out(W, bitmap.height() + barH, QImage::Format_RGB32);
        if (out.isNull())
            return;
        // White shows on both sides when the capture is narrower than the bar.
        out.fill(Qt::white);
        out.setDotsPerMeterX(bitmap.dotsPerMeterX());
        out.setDotsPerMeterY(bitmap.dotsPerMeterY());
        const int barTop = style.Bottom ? out.height() - barH : 0;
        {
            QPainter p(&out);
            // Centred horizontally; the image goes below the bar when the bar is on top.
            p.drawImage(QPoint((W - bitmap.width()) / 2, style.Bottom ? 0 : barH), bitmap);
            if (b > 0)
                p.fillRect(QRect(0, barTop, W, barH), style.Border);
            // The background is inset by the border width, so the border shows as a frame of width
            // b.
            p.fillRect(QRect(b, barTop + b, W - 2 * b, barH - 2 * b), style.Background);
            p.setRenderHint(QPainter::TextAntialiasing, true);
            if (infoH > 0) {
                p.setFont(infoFont);
                p.setPen(Qt::black);
                p.drawText(QRect(pad, barTop + pad, W - 2 * pad, infoH), Qt::AlignLeft | Qt::TextWordWrap,
                           infoLine);
            }
            if (textH > 0) {
                p.setFont(style.Font);
                p.setPen(style.FontColor);
                p.drawText(QRect(pad, barTop + pad + infoH + 5, textWidth, textH), flags, shown);
            }
        }
        // Reached only after painting succeeds. On an exception the original bitmap stays and the
        // error is logged.
        bitmap = out;
    } catch (...) {
        LogCaught();
    }
}

} // namespace zc
