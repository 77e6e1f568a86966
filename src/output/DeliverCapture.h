#pragma once
// Delivery of a finished capture to its destination: the editor, the clipboard, a file
// chosen in the save dialog, a file named from the template, the printer, or its text to the
// clipboard. The editor is one destination among them, and the one every failed write, print
// or reading falls back to,
// so a capture is never lost. The windows involved come in as services; no widgets here.
#include "ocr/TextRecognizer.h"
#include "output/CaptureDestination.h"
#include "output/PrintOutcome.h"
#include "output/SaveDialogRequest.h"
#include "output/UFileTemplate.h"
#include "settings/UProgramSettings.h"

#include <QImage>
#include <QStringList>

#include <functional>

namespace zc {

struct TextReading {
    bool ok = false;
    bool cancelled = false;
    QString text;
    QString error; // for the user, when not ok and not cancelled
};

// A reading's outcome as the delivery takes it.
TextReading ToTextReading(const ocr::RecognitionOutcome& outcome);

struct DeliveryServices {
    // Shows the capture in a new editor window and returns when that closes.
    std::function<void(QImage)> ShowInEditor;
    std::function<void(const QImage&)> SetClipboardImage;
    // The save dialog; false on Cancel.
    std::function<bool(SaveDialogRequest&)> SaveDialog;
    // The print window for a capture (its own taskbar entry, as no editor stands behind it).
    // It tells the user itself when there is no printer or the job fails.
    std::function<PrintOutcome(const QImage&)> Print;
    // Message boxes with OK: information and error.
    std::function<void(const QString&)> Inform;
    std::function<void(const QString&)> ShowError;
    // The settings dialog (its output folder) and the desktop's file browser.
    std::function<void()> ShowSettings;
    std::function<void(const QString&)> OpenFolder;
    // Reads the capture's text (with a busy cursor and a way to cancel) and puts it on the
    // clipboard.
    std::function<TextReading(const QImage&)> RecognizeText;
    std::function<void(const QString&)> SetClipboardText;
    FileNameEnvironment Names;
    QStringList ImageExtensions;
};

struct DeliveryOutcome {
    bool ShownInEditor = false;
    // Auto-save opened the output folder: that window stays in front.
    bool KeepForeground = false;
    // The file written (destinations SaveAs and AutoSave).
    QString SavedFile;
    // On the clipboard, or sent to the printer.
    bool Copied = false;
    bool Printed = false;
    // The recognised text put on the clipboard (destination Text).
    QString CopiedText;
};

// Delivers `capture` (already at its output format and resolution). A destination of
// AutoSave without an existing folder turns into Editor, as the menus do.
DeliveryOutcome DeliverCapture(QImage capture, CaptureDestination destination, TProgramSettings& settings,
                               const DeliveryServices& services);

// A capture as every destination takes it: true colour without alpha (the picture is what
// the screen showed) at the output resolution. Copies no pixels when it already is.
QImage PrepareCaptureImage(QImage bitmap, int outputDpi);

} // namespace zc
