/*
 * Maps a request's destination onto the program's five and delivers the picture. A named file goes
 * through SaveCaptureToPath and everything else through DeliverCapture. The services are rewired
 * so that messages land in a local string, and the caller's answer passes through a once-only
 * guard. The wrapped ShowInEditor answers before it opens the editor, so the answer goes out
 * first.
 */
#include "app/RequestDelivery.h"

#include "output/SaveRoutine.h"
#include "output/SaveToPath.h"

namespace zc {

CaptureDestination RequestedDestination(const CaptureRequest& request,
                                        CaptureDestination settingsDestination) {
    switch (request.Destination) {
    case RequestDestination::Settings:
        return settingsDestination;
    case RequestDestination::Clipboard:
        return CaptureDestination::Clipboard;
    case RequestDestination::AutoSave:
        return CaptureDestination::AutoSave;
    case RequestDestination::Printer:
        return CaptureDestination::Printer;
    case RequestDestination::Text:
        return CaptureDestination::Text;
    case RequestDestination::Editor:
    case RequestDestination::File:
        break;
    }
    // Editor and File both end here, as does any value the switch does not name.
    return CaptureDestination::Editor;
}

DeliveryOutcome DeliverRequested(QImage picture, const CaptureRequest& request,
                                 CaptureDestination settingsDestination, TProgramSettings& settings,
                                 DeliveryServices sv, const RequestAnswer& answer) {
    bool answered = false;
    // std::exchange sets answered and returns its old value, so only the first outcome reaches
    // answer and later ones are dropped.
    const auto once = [&](ExitCode code, const QString& text) {
        if (!std::exchange(answered, true) && answer)
            answer(code, text);
    };
    const bool toFile = request.Destination == RequestDestination::File;
    const CaptureDestination destination = RequestedDestination(request, settingsDestination);
    // The caller reads why; no box waits for a click before it is told.
    QString why;
    sv.Inform = [&why](const QString& text) { why = text; };
    sv.ShowError = [&why](const QString& text) { why = text; };
    sv.ShowSettings = nullptr;
    const std::function<void(QImage)> showEditor = sv.ShowInEditor;
    // The editor counts as delivery only when it is the destination and no file was named. For any
    // other destination, reaching the editor means the delivery failed, and the collected reason,
    // or a generic one, becomes the Failed answer.
    sv.ShowInEditor = [&](QImage shown) {
        if (!toFile && destination == CaptureDestination::Editor) {
            once(ExitCode::Delivered, QString());
        } else {
            QString text = why;
            if (text.isEmpty())
                text = destination == CaptureDestination::Printer && !toFile ? QStringLiteral("未能打印")
                                                                             : QStringLiteral("未能送达");
            if (showEditor)
                text += QStringLiteral("（图像已在编辑器中打开）");
            once(ExitCode::Failed, text);
        }
        if (showEditor)
            showEditor(std::move(shown));
    };

    DeliveryOutcome out;
    if (toFile) {
        const PathSaveResult saved = SaveCaptureToPath(picture, request.File, request.Overwrite, settings);
        if (saved.ok) {
            out.SavedFile = saved.file;
            once(ExitCode::Delivered, saved.file);
            return out;
        }
        // The path's error becomes the reason, and the picture goes to the editor so that it is
        // not lost.
        why = saved.error;
        sv.ShowInEditor(std::move(picture));
        out.ShownInEditor = bool(showEditor);
        return out;
    }
    // Setting the reason before delivering makes a missing output folder answer Failed with that
    // text rather than Cancelled.
    if (destination == CaptureDestination::AutoSave &&
        (settings.AutoOutputFolder.isEmpty() || !sv.Names.DirExists ||
         !sv.Names.DirExists(settings.AutoOutputFolder)))
        why = QString::fromUtf8(kNoOutputFolderText);
    out = DeliverCapture(std::move(picture), destination, settings, sv);
    // The checks run in this order: a saved file, then recognised text, then a copy or a print.
    // Next comes a failure with its reason, unless the editor already answered. Anything left
    // counts as the save dialog's Cancel.
    if (!out.SavedFile.isEmpty())
        once(ExitCode::Delivered, out.SavedFile);
    else if (!out.CopiedText.isEmpty())
        once(ExitCode::Delivered, out.CopiedText); // printed for the caller as well
    else if (out.Copied || out.Printed)
        once(ExitCode::Delivered, QString());
    else if (!out.ShownInEditor && !why.isEmpty())
        once(ExitCode::Failed, why);
    else
        once(ExitCode::Cancelled, QStringLiteral("已取消"));
    return out;
}

} // namespace zc
