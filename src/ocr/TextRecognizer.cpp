#include "TextRecognizer.h"

#include "OcrPrepare.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <cmath>
#include <memory>
#include <mutex>

Q_LOGGING_CATEGORY(lcOcr, "zc.ocr")

namespace zc::ocr {

namespace {

constexpr const char* kLanguages = "chi_sim+eng";

struct Engine {
    std::mutex mutex; // one recognition at a time; guards everything below
    std::unique_ptr<tesseract::TessBaseAPI> api;
    QString loadedFrom;
};

Engine& TheEngine() {
    static Engine* engine = new Engine; // kept to the end of the process, like the models
    return *engine;
}

bool HasModels(const QString& folder) {
    return QFileInfo(folder + QStringLiteral("/chi_sim.traineddata")).isFile() &&
           QFileInfo(folder + QStringLiteral("/eng.traineddata")).isFile();
}

bool LoadLocked(Engine& e, QString* why) {
    QString reason;
    const QString folder = FindModelFolder(&reason);
    if (folder.isEmpty()) {
        if (why)
            *why = reason;
        return false;
    }
    if (e.api && e.loadedFrom == folder)
        return true;
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    const QByteArray path = QFile::encodeName(folder);
    if (api->Init(path.constData(), kLanguages, tesseract::OEM_LSTM_ONLY) != 0) {
        qCWarning(lcOcr) << "the recognition models in" << folder << "could not be loaded";
        if (why)
            *why = QStringLiteral(
                       "无法载入文字识别模型（%1），请重新安装 tesseract-ocr-chi-sim 和 tesseract-ocr-eng。")
                       .arg(folder);
        return false;
    }
    // Screen text comes in blocks and lines; keep the spaces between Latin words as they stand.
    api->SetPageSegMode(tesseract::PSM_AUTO);
    api->SetVariable("preserve_interword_spaces", "1");
    api->SetVariable("user_defined_dpi", "300");
    e.api = std::move(api);
    e.loadedFrom = folder;
    return true;
}

struct CancelState {
    const std::function<bool()>* cancelled;
};

bool PollCancel(void* state, int /*words*/) {
    const auto* s = static_cast<const CancelState*>(state);
    return s->cancelled && *s->cancelled && (*s->cancelled)();
}

constexpr int kCancelled = -100;
constexpr qint64 kTwoReadingsPixels = 600 * 400;

// Reads `prepared` line by line into `text`, rectangles in the source picture's pixels.
int ReadLines(tesseract::TessBaseAPI& api, const PreparedPicture& prepared, QRect sourceRect,
              const std::function<bool()>& cancelled, RecognizedText* text) {
    api.SetImage(prepared.grey.constBits(), prepared.grey.width(), prepared.grey.height(), 1,
                 int(prepared.grey.bytesPerLine()));
    tesseract::ETEXT_DESC monitor;
    CancelState state{&cancelled};
    monitor.cancel = &PollCancel;
    monitor.cancel_this = &state;
    const int rc = api.Recognize(&monitor);
    if (cancelled && cancelled()) {
        api.Clear();
        return kCancelled;
    }
    if (rc != 0) {
        api.Clear();
        return rc;
    }
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    const auto level = tesseract::RIL_TEXTLINE;
    if (it && !it->Empty(level)) {
        do {
            std::unique_ptr<char[]> utf8(it->GetUTF8Text(level));
            if (!utf8)
                continue;
            RecognizedLine line;
            line.text = TidyLineText(QString::fromUtf8(utf8.get()));
            if (line.text.isEmpty())
                continue;
            int l = 0, t = 0, r = 0, b = 0;
            it->BoundingBox(level, &l, &t, &r, &b);
            const double s = prepared.scale;
            line.rect = QRect(QPoint(int(std::floor(l / s)), int(std::floor(t / s))),
                              QPoint(int(std::ceil(r / s)) - 1, int(std::ceil(b / s)) - 1))
                            .intersected(sourceRect);
            line.confidence = it->Confidence(level);
            text->lines.push_back(line);
        } while (it->Next(level));
    }
    it.reset();
    api.Clear();
    return 0;
}

// The confidence of a reading, weighed by the characters of each line.
double Sureness(const RecognizedText& text) {
    double sum = 0, count = 0;
    for (const RecognizedLine& l : text.lines)
        sum += double(l.confidence) * double(l.text.size()), count += double(l.text.size());
    return count > 0 ? sum / count : -1;
}

} // namespace

QString MissingModelsHint() {
    return QStringLiteral("文字识别需要 tesseract-ocr-chi-sim 和 tesseract-ocr-eng 软件包");
}

QString FindModelFolder(QString* why) {
    QStringList places;
    const QByteArray own = qgetenv("ZC_TESSDATA");
    if (!own.isEmpty()) {
        places << QFile::decodeName(own);
    } else {
        const QByteArray prefix = qgetenv("TESSDATA_PREFIX");
        if (!prefix.isEmpty())
            places << QFile::decodeName(prefix) << QFile::decodeName(prefix) + QStringLiteral("/tessdata");
        places << QStringLiteral("/usr/share/tesseract-ocr/5/tessdata")
               << QStringLiteral("/usr/share/tesseract-ocr/4.00/tessdata")
               << QStringLiteral("/usr/share/tessdata");
    }
    for (const QString& p : places)
        if (HasModels(p))
            return QDir(p).absolutePath();
    if (why)
        *why = MissingModelsHint();
    return {};
}

bool LoadModels(QString* why) {
    Engine& e = TheEngine();
    std::lock_guard lock(e.mutex);
    return LoadLocked(e, why);
}

RecognitionOutcome Recognize(const QImage& picture, const std::function<bool()>& cancelled) {
    RecognitionOutcome out;
    if (picture.isNull() || picture.width() < 2 || picture.height() < 2) {
        out.ok = true; // nothing there to read
        return out;
    }
    Engine& e = TheEngine();
    std::lock_guard lock(e.mutex);
    if (!LoadLocked(e, &out.error))
        return out;
    if (cancelled && cancelled()) {
        out.cancelled = true;
        return out;
    }
    // A small picture (a selection, a few lines) is read at two sizes and the surer reading
    // kept: which size reads best differs from font to font, and two readings of a few lines
    // cost little.
    const bool twice = qint64(picture.width()) * picture.height() <= kTwoReadingsPixels;
    PreparedPicture prepared;
    for (int target : {kTargetTextHeight, 0}) {
        if (target == 0 && !twice)
            break;
        const PreparedPicture candidate = PrepareForRecognition(picture, target);
        if (candidate.grey.isNull()) {
            out.error = QStringLiteral("内存不足，无法识别文字。");
            return out;
        }
        if (target == 0 && candidate.scale == prepared.scale)
            break; // the same picture as before
        RecognizedText reading;
        const int rc = ReadLines(*e.api, candidate, picture.rect(), cancelled, &reading);
        if (rc == kCancelled) {
            out.cancelled = true;
            return out;
        }
        if (rc != 0) {
            qCWarning(lcOcr) << "recognition failed on a" << picture.size() << "picture";
            out.error = QStringLiteral("文字识别失败。");
            return out;
        }
        if (prepared.grey.isNull() || Sureness(reading) > Sureness(out.text)) {
            out.text = reading;
            prepared = candidate;
        }
    }
    out.text.truncated = prepared.rowsUsed < picture.height();
    out.text.rowsRead = prepared.rowsUsed;
    out.ok = true;
    return out;
}

} // namespace zc::ocr
