/*
 * Routes a finished capture to one destination and reports what happened in a DeliveryOutcome.
 * DeliverCapture first turns an AutoSave without a usable folder into Editor, refuses a null
 * image, then dispatches to one helper per destination. Each helper that can fail (auto-save, save
 * dialog, print, text reading) ends in InEditor on failure, so the user still gets the picture.
 * Every window, clipboard and file-name lookup comes through a DeliveryServices callback, and any
 * of them may be empty. TProgramSettings receives the format of the last save.
 */
#include "output/DeliverCapture.h"

#include "output/SaveRoutine.h"
#include "util/Guarded.h"

#include <QFileInfo>

#include <cmath>

namespace zc {
namespace {

// Shows a message through an optional callback; an empty std::function is skipped, so every
// message service may be left unset.
void Call(const std::function<void(const QString&)>& f, const char* text) {
    if (f)
        f(QString::fromUtf8(text));
}

// The common fallback returns an outcome with only ShownInEditor set, and only when the service
// exists; otherwise all flags stay false.
DeliveryOutcome InEditor(QImage capture, const DeliveryServices& sv) {
    DeliveryOutcome out;
    if (sv.ShowInEditor) {
        sv.ShowInEditor(std::move(capture));
        out.ShownInEditor = true;
    }
    return out;
}

DeliveryOutcome AutoSave(QImage capture, TProgramSettings& s, const DeliveryServices& sv) {
    QString file;
    // AutoSaveImage checks the folder again, so NoFolder can still arrive here after
    // DeliverCapture's own check; file is filled even when the write fails.
    switch (AutoSaveImage(capture, s, sv.Names, &file)) {
    case AutoSaveResult::NoFolder:
        Call(sv.Inform, kNoOutputFolderText);
        Guarded([&] {
            if (sv.ShowSettings)
                sv.ShowSettings();
        });
        return InEditor(std::move(capture), sv);
    case AutoSaveResult::WriteFailed:
        Call(sv.ShowError, kCannotSaveText);
        return InEditor(std::move(capture), sv);
    case AutoSaveResult::Saved:
        break;
    }
    DeliveryOutcome out;
    out.SavedFile = file;
    // Replaces the format AutoSaveImage stored with the saved file's own extension, or ".jpg" when
    // that extension isn't in ImageExtensions.
    s.NewImageSaveFormat = SaveFormatOf(file, sv.ImageExtensions);
    if (s.AutoOutputOpen && sv.Names.DirExists(s.AutoOutputFolder)) {
        Guarded([&] {
            if (sv.OpenFolder)
                sv.OpenFolder(s.AutoOutputFolder);
        });
        out.KeepForeground = true;
    }
    return out;
}

DeliveryOutcome SaveAs(QImage capture, TProgramSettings& s, const DeliveryServices& sv) {
    SaveDialogRequest r;
    PrepareSaveRequest(r, QStringLiteral("另存为"), capture, s);
    r.FileName = ProposeNewFileName(s, sv.ImageExtensions, sv.Names);
    // For a PNG proposal, PNG16M picks three samples per pixel, else one.
    if (QFileInfo(r.FileName).suffix().toUpper() == QLatin1String("PNG"))
        r.Params.samplesPerPixel = s.PNG16M ? 3 : 1;
    // A Cancel, or no dialog service, gives an empty outcome: the capture goes nowhere.
    if (!sv.SaveDialog || !sv.SaveDialog(r))
        return {};
    r.Image = QImage(); // the dialog's preview copy is done with
    const ChosenSave saved = SaveChosenFile(capture, r, s);
    if (!saved.ok) {
        // The picture exists nowhere else: hand it to the user to save elsewhere.
        Call(sv.ShowError, kCannotSaveText);
        return InEditor(std::move(capture), sv);
    }
    s.NewImageSaveFormat = SaveFormatOf(saved.file, sv.ImageExtensions);
    DeliveryOutcome out;
    out.SavedFile = saved.file;
    return out;
}

DeliveryOutcome Print(QImage capture, const DeliveryServices& sv) {
    // Starts as Failed, so a missing Print service or a throwing one both lead to the editor
    // below.
    PrintOutcome printed = PrintOutcome::Failed;
    try {
        if (sv.Print)
            printed = sv.Print(capture);
    } catch (...) {
        LogCaught();
        printed = PrintOutcome::Failed;
    }
    if (printed == PrintOutcome::Printed) {
        DeliveryOutcome out;
        out.Printed = true;
        return out;
    }
    // Not on paper (no printer, Cancel, a broken job): the editor keeps it.
    return InEditor(std::move(capture), sv);
}

// The capture's text to the clipboard. No text, no models, a failure or a cancel: the editor
// keeps the capture, so nothing is lost.
DeliveryOutcome CopyText(QImage capture, const DeliveryServices& sv) {
    TextReading r;
    if (sv.RecognizeText) {
        try {
            r = sv.RecognizeText(capture);
        } catch (...) {
            LogCaught();
            r = TextReading{};
        }
    }
    if (r.ok && !r.text.isEmpty() && sv.SetClipboardText) {
        DeliveryOutcome out;
        // CopiedText is set only after SetClipboardText returns, so it stays empty when that call
        // does not complete, and the editor takes the capture instead.
        Guarded([&] {
            sv.SetClipboardText(r.text);
            out.CopiedText = r.text;
        });
        if (!out.CopiedText.isEmpty())
            return out;
    }
    // A successful but empty reading gets an information note, and a failure without a cancel gets
    // its error or a default text; a cancel shows nothing. All three end in the editor.
    if (r.ok && r.text.isEmpty() && sv.Inform)
        sv.Inform(QStringLiteral("捕捉的图片中没有找到文字，图片已在编辑器中打开。"));
    else if (!r.ok && !r.cancelled && sv.ShowError)
        sv.ShowError(r.error.isEmpty() ? QStringLiteral("文字识别失败。") : r.error);
    return InEditor(std::move(capture), sv);
}

} // namespace

TextReading ToTextReading(const ocr::RecognitionOutcome& r) {
    TextReading out;
    out.ok = r.ok;
    out.cancelled = r.cancelled;
    out.error = r.error;
    out.text = r.text.Joined();
    return out;
}

DeliveryOutcome DeliverCapture(QImage capture, CaptureDestination destination, TProgramSettings& s,
                               const DeliveryServices& sv) {
    // Checked before the null test, so an empty capture reports the empty-image message whatever
    // the destination.
    if (destination == CaptureDestination::AutoSave &&
        (s.AutoOutputFolder.isEmpty() || !sv.Names.DirExists || !sv.Names.DirExists(s.AutoOutputFolder)))
        destination = CaptureDestination::Editor;
    if (capture.isNull()) {
        Call(sv.Inform, kSaveEmptyImageText);
        return {};
    }
    switch (destination) {
    case CaptureDestination::Editor:
        return InEditor(std::move(capture), sv);
    case CaptureDestination::Clipboard: {
        // A clipboard held by another program loses the copy without a message.
        DeliveryOutcome out;
        Guarded([&] {
            if (sv.SetClipboardImage) {
                sv.SetClipboardImage(capture);
                out.Copied = true;
            }
        });
        return out;
    }
    case CaptureDestination::SaveAs:
        return SaveAs(std::move(capture), s, sv);
    case CaptureDestination::AutoSave:
        return AutoSave(std::move(capture), s, sv);
    case CaptureDestination::Printer:
        return Print(std::move(capture), sv);
    case CaptureDestination::Text:
        return CopyText(std::move(capture), sv);
    }
    // Reached only for a value outside the enumerators.
    return {};
}

QImage PrepareCaptureImage(QImage bitmap, int outputDpi) {
    if (bitmap.format() != QImage::Format_RGB32)
        bitmap = std::move(bitmap).convertToFormat(QImage::Format_RGB32);
    if (outputDpi > 0) {
        // Set while this is the picture's only reference, so nothing has to copy its pixels.
        const int dpm = int(std::lround(outputDpi / 0.0254));
        if (bitmap.dotsPerMeterX() != dpm)
            bitmap.setDotsPerMeterX(dpm);
        if (bitmap.dotsPerMeterY() != dpm)
            bitmap.setDotsPerMeterY(dpm);
    }
    return bitmap;
}

} // namespace zc
