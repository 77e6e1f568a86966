#pragma once
// Offline recognition of Simplified Chinese and English, mixed in one line. The models are
// loaded once per process, on the first recognition (which runs off the GUI thread), and
// kept; one recognition runs at a time.
#include "RecognizedText.h"

#include <QImage>
#include <QString>

#include <functional>

namespace zc::ocr {

// Where the models lie, or empty with `why` (naming the packages) when they are missing.
// The folder in ZC_TESSDATA, when set, replaces the usual places.
QString FindModelFolder(QString* why = nullptr);
// The hint for a command that cannot run without the models.
QString MissingModelsHint();

struct RecognitionOutcome {
    bool ok = false;
    bool cancelled = false;
    QString error; // a sentence for the user when !ok and !cancelled
    RecognizedText text;
};

// Recognises `picture` (any size; see OcrPrepare for what is read of a huge one). Blocks;
// `cancelled` is polled while it runs. Thread-safe: calls from several threads take turns.
RecognitionOutcome Recognize(const QImage& picture, const std::function<bool()>& cancelled = {});

// Loads the models now (blocking) unless they are loaded; false with `why` when they cannot be.
bool LoadModels(QString* why = nullptr);

} // namespace zc::ocr
