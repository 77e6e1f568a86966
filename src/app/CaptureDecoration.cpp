/*
 * Decorates one capture in the order the settings call for: AskCaptionText fills the look's
 * caption, ApplyEdgeEffects draws the edge effects on the bitmap, and ApplyCaption draws the
 * caption bar from the text the prompt left. AskCaptionText must run before ApplyCaption, because
 * ApplyCaption does nothing while the caption text is empty. Each step runs its work inside
 * Guarded. The Services can replace the prompt dialog and the clock, and they say where the
 * caption options open.
 */
#include "app/CaptureDecoration.h"

#include "effects/UCaptionBar.h"
#include "effects/UCommentSettings.h"
#include "effects/UEdgeEffects.h"
#include "effects/UMultilineInput.h"
#include "util/Guarded.h"
#include "util/OrvikUtils.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>

namespace zc {

CaptureDecoration::CaptureDecoration(TProgramSettings& settings, QWidget* panel, Services services)
    : settings_(settings), panel_(panel), sv_(std::move(services)) {}

void CaptureDecoration::AskCaptionText(CaptureLook& look, bool appWindow, bool force) {
    // Cleared first, so a skipped or cancelled prompt leaves no text from an earlier capture, and
    // ApplyCaption then draws nothing.
    look.CaptionText.clear();
    if (!settings_.UseCaption && !force)
        return;
    Guarded([&] {
        // A CaptionPrompt service replaces the dialog entirely, and its answer is stored as it
        // comes back.
        if (sv_.CaptionPrompt) {
            look.CaptionText = sv_.CaptionPrompt(panel_, appWindow);
            return;
        }
        TMyMultilineInput prompt(appWindow ? nullptr : QApplication::activeWindow());
        if (appWindow) {
            prompt.setWindowFlag(Qt::Dialog, true); // a window of its own in the taskbar
            // Asked while a capture overlay may still cover the screen.
            prompt.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        }
        // Application-modal, so exec blocks input to every window until the prompt closes.
        prompt.setWindowModality(Qt::ApplicationModal);
        // The options edit settings_ itself, so a change made there shapes the bar that
        // ApplyCaption draws; an empty rect is passed when there is no PanelMonitor.
        prompt.ShowOptions = [this](QWidget* owner) {
            ShowCommentSettings(owner, settings_, true, sv_.PanelMonitor ? sv_.PanelMonitor() : QRect());
        };
        prompt.exec();
        if (prompt.Accepted)
            look.CaptionText = prompt.CaptionValue();
    });
}

void CaptureDecoration::ApplyEdgeEffects(const CaptureLook& look, QImage& bitmap, bool force) {
    Guarded([&] {
        if (!EdgeEffectsWanted(settings_, force))
            return;
        // Example: BackColor 0x0000FF has its red byte low, so the key becomes qRgb(255, 0, 0);
        // the default 0xFFFFFF gives white.
        const TColor c = look.BackColor; // 0x00BBGGRR, as stored colours are
        const QRgb key = qRgb(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff);
        DrawEdgeEffects(bitmap, EdgeEffectsFromSettings(
                                    settings_, key, [](const QString& f) { return QFileInfo(f).isFile(); }));
    });
}

void CaptureDecoration::ApplyCaption(CaptureLook& look, QImage& bitmap, bool force) {
    Guarded([&] {
        // A "~" is not empty, so it gets past this test and is cleared below: the bar is still
        // drawn, with its info line and no caption text.
        if ((!settings_.UseCaption && !force) || look.CaptionText.isEmpty())
            return;
        if (look.CaptionText == QLatin1String("~"))
            look.CaptionText.clear();
        // Each line was stored ended by CR LF; the last break closes the text, it adds no line.
        QString text = look.CaptionText;
        // Example: "a\r\nb\r\n" becomes "a\nb\n" and then "a\nb", which gives two lines.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        // Converted as needed, so every bitmap reaches DrawCaptionBar as RGB32.
        if (bitmap.format() != QImage::Format_RGB32)
            bitmap = bitmap.convertToFormat(QImage::Format_RGB32);
        const TProgramSettings& s = settings_;
        const QDateTime now = sv_.Now ? sv_.Now() : QDateTime::currentDateTime();
        const QString info = CaptionInfoLine(s.CaptionComputerName, s.CaptionUsername, s.CaptionDateTime,
                                             GetComputerNameText(), GetUserNameText(), now);
        DrawCaptionBar(bitmap, info, text, CaptionStyleFromSettings(s));
    });
}

} // namespace zc
