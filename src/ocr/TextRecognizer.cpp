#include "TextRecognizer.h"

#include "OcrPrepare.h"
#include "ReadingVote.h"

#include "TextReader.h"

#include "util/ProgramFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

Q_LOGGING_CATEGORY(lcOcr, "zc.ocr")

namespace zc::ocr {

namespace {

constexpr const char* kLanguages = "chi_sim+eng";

// Two readers, so that a large picture is read in two bands on two cores; the second is
// loaded only when a large picture first needs it.
constexpr int kReaders = 2;

struct Engine {
    std::mutex mutex; // one recognition at a time; guards everything below
    CreateTextReaderFunction create = nullptr;
    std::unique_ptr<ITextReader> api[kReaders];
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

// The recogniser's module: ZC_OCR_MODULE when set, else beside the program or in the
// installed module folder. Loaded once and kept.
bool LoadModuleLocked(Engine& e, QString* why) {
    if (e.create)
        return true;
    QString file = qEnvironmentVariable("ZC_OCR_MODULE");
    if (file.isEmpty())
        file = FindProgramFile(QLatin1String(kOcrModuleFileName), ProgramFileKind::Module);
    QLibrary module(file.isEmpty() ? QLatin1String(kOcrModuleFileName) : file);
    e.create = reinterpret_cast<CreateTextReaderFunction>(module.resolve(kCreateTextReaderSymbol));
    if (!e.create) {
        qCWarning(lcOcr, "no text recognition: %s", qUtf8Printable(module.errorString()));
        if (why)
            *why = QStringLiteral("找不到文字识别模块 %1，请重新安装本程序。")
                       .arg(QLatin1String(kOcrModuleFileName));
        return false;
    }
    return true;
}

bool LoadLocked(Engine& e, QString* why, int readers = 1) {
    if (!LoadModuleLocked(e, why))
        return false;
    QString reason;
    const QString folder = FindModelFolder(&reason);
    if (folder.isEmpty()) {
        if (why)
            *why = reason;
        return false;
    }
    if (e.loadedFrom != folder) {
        for (auto& api : e.api)
            api.reset();
        e.loadedFrom = folder;
    }
    const QByteArray path = QFile::encodeName(folder);
    for (int k = 0; k < std::min(readers, kReaders); ++k) {
        if (e.api[k])
            continue;
        std::unique_ptr<ITextReader> api(e.create());
        if (!api || !api->Init(path.constData(), kLanguages)) {
            qCWarning(lcOcr) << "the recognition models in" << folder << "could not be loaded";
            if (why)
                *why =
                    QStringLiteral(
                        "无法载入文字识别模型（%1），请重新安装 tesseract-ocr-chi-sim 和 tesseract-ocr-eng。")
                        .arg(folder);
            return false;
        }
        e.api[k] = std::move(api);
        static const bool cleanedAtExit = [] {
            // Let go of the models before the library's own caches go, which would otherwise
            // complain of models still held.
            std::atexit([] {
                Engine& engine = TheEngine();
                if (engine.mutex.try_lock()) {
                    for (auto& reader : engine.api)
                        reader.reset();
                    engine.mutex.unlock();
                }
            });
            return true;
        }();
        (void)cleanedAtExit;
    }
    return true;
}

constexpr int kCancelled = -100;
// A picture of at most this many pixels is read at each of these text heights (0: as it is).
constexpr qint64 kSmallPicturePixels = 600 * 400;
constexpr int kSmallPictureTextHeights[] = {kTargetTextHeight, 40, 0};

// Reads rows [y0, y1) of `prepared` line by line into `text`, rectangles in the source
// picture's pixels; and, when `symbols` is given, its characters one by one with the index
// of their line in `text` and a " " before each word but a line's first.
int ReadLines(ITextReader& api, const PreparedPicture& prepared, int y0, int y1, QRect sourceRect,
              const std::function<bool()>& cancelled, RecognizedText* text,
              SymbolReading* symbols = nullptr) {
    std::vector<RawLine> lines;
    std::vector<RawSymbol> rawSymbols;
    const int rc =
        api.Read(prepared.grey.constScanLine(y0), prepared.grey.width(), y1 - y0,
                 int(prepared.grey.bytesPerLine()), cancelled, &lines, symbols ? &rawSymbols : nullptr);
    if (cancelled && cancelled())
        return kCancelled;
    if (rc != 0)
        return rc;
    std::vector<int> kept; // for each line the recogniser found, its index in text->lines (-1: none)
    for (const RawLine& raw : lines) {
        kept.push_back(-1);
        RecognizedLine line;
        line.text = TidyLineText(raw.text);
        if (line.text.isEmpty())
            continue;
        kept.back() = int(text->lines.size());
        const double s = prepared.scale;
        line.rect =
            QRect(QPoint(int(std::floor(raw.left / s)), int(std::floor((raw.top + y0) / s))),
                  QPoint(int(std::ceil(raw.right / s)) - 1, int(std::ceil((raw.bottom + y0) / s)) - 1))
                .intersected(sourceRect);
        line.confidence = raw.confidence;
        text->lines.push_back(line);
    }
    if (symbols) {
        for (const RawSymbol& raw : rawSymbols) {
            if (raw.line < 0 || raw.line >= int(kept.size()) || kept[size_t(raw.line)] < 0)
                continue;
            const int line = kept[size_t(raw.line)];
            if (!raw.lineStart && raw.wordStart)
                symbols->push_back({QStringLiteral(" "), raw.confidence, line});
            symbols->push_back({raw.text, raw.confidence, line});
        }
    }
    return 0;
}

// The confidence of a reading, weighed by the characters of each line.
double Sureness(const RecognizedText& text) {
    double sum = 0, count = 0;
    for (const RecognizedLine& l : text.lines)
        sum += double(l.confidence) * double(l.text.size()), count += double(l.text.size());
    return count > 0 ? sum / count : -1;
}

// The pivot reading's lines (their rectangles and confidences) with the voted characters.
RecognizedText WithVotedText(const RecognizedText& pivot, const SymbolReading& voted) {
    RecognizedText out = pivot;
    out.lines.clear();
    for (qsizetype l = 0; l < pivot.lines.size(); ++l) {
        RecognizedLine line = pivot.lines[l];
        QString text;
        for (const ReadSymbol& s : voted)
            if (s.line == int(l))
                text += s.text;
        line.text = TidyLineText(text);
        if (!line.text.isEmpty())
            out.lines.push_back(line);
    }
    return out;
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
    const bool small = qint64(picture.width()) * picture.height() <= kSmallPicturePixels;
    // A large picture is read in bands on the cores there are.
    const int readers =
        small ? 1 : int(std::clamp(std::thread::hardware_concurrency(), 1u, unsigned(kReaders)));
    if (!LoadLocked(e, &out.error, readers))
        return out;
    if (cancelled && cancelled()) {
        out.cancelled = true;
        return out;
    }
    // A few lines (a selection) are read as one block of text: the page layout analysis
    // otherwise takes the gap between two scaled-up lines for a line of its own now and then.
    for (int k = 0; k < readers; ++k)
        e.api[k]->SetSingleBlock(small);
    // A small picture (a selection, a few lines) is read at several sizes and the readings
    // voted on character by character: which size reads a character best differs from
    // character to character, and a few more readings of a few lines cost little.
    std::vector<PreparedPicture> prepared;
    std::vector<RecognizedText> readings;
    std::vector<SymbolReading> symbols;
    for (int target : kSmallPictureTextHeights) {
        if (!prepared.empty() && !small)
            break;
        PreparedPicture candidate = PrepareForRecognition(picture, target);
        if (candidate.grey.isNull()) {
            out.error = QStringLiteral("内存不足，无法识别文字。");
            return out;
        }
        if (std::any_of(prepared.begin(), prepared.end(),
                        [&](const PreparedPicture& p) { return p.scale == candidate.scale; }))
            continue; // the same picture as before
        RecognizedText reading;
        SymbolReading readSymbols;
        const std::vector<int> bands = SplitAtBlankRows(candidate.grey, readers);
        std::vector<RecognizedText> parts(bands.size() - 1);
        std::vector<int> codes(parts.size(), 0);
        {
            std::vector<std::jthread> others;
            for (size_t k = 1; k < parts.size(); ++k) {
                const auto readBand = [&, k] {
                    codes[k] = ReadLines(*e.api[k], candidate, bands[k], bands[k + 1], picture.rect(),
                                         cancelled, &parts[k]);
                };
                try {
                    others.emplace_back(readBand);
                } catch (const std::system_error&) { // no thread to be had: this one reads it
                    readBand();
                }
            }
            codes[0] = ReadLines(*e.api[0], candidate, bands[0], bands[1], picture.rect(), cancelled,
                                 &parts[0], small ? &readSymbols : nullptr);
        }
        int rc = 0;
        for (size_t k = 0; k < parts.size(); ++k) {
            if (codes[k] != 0 && rc != kCancelled)
                rc = codes[k];
            reading.lines += parts[k].lines;
        }
        if (rc == kCancelled) {
            out.cancelled = true;
            return out;
        }
        if (rc != 0) {
            qCWarning(lcOcr) << "recognition failed on a" << picture.size() << "picture";
            out.error = QStringLiteral("文字识别失败。");
            return out;
        }
        prepared.push_back(std::move(candidate));
        readings.push_back(std::move(reading));
        symbols.push_back(std::move(readSymbols));
    }
    size_t chosen = 0;
    if (readings.size() > 1) {
        const VotedReading vote = VoteReadings(symbols);
        if (vote.pivot >= 0) {
            chosen = size_t(vote.pivot);
            readings[chosen] = WithVotedText(readings[chosen], vote.symbols);
        } else { // nothing with characters in it: the surest reading's lines, if any
            for (size_t k = 1; k < readings.size(); ++k)
                if (Sureness(readings[k]) > Sureness(readings[chosen]))
                    chosen = k;
        }
    }
    out.text = readings[chosen];
    out.text.truncated = prepared[chosen].rowsUsed < picture.height();
    out.text.rowsRead = prepared[chosen].rowsUsed;
    out.ok = true;
    return out;
}

} // namespace zc::ocr
