// The module zembrite-ocr.so: the recogniser library behind ITextReader.
#include "ocr/TextReader.h"

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <memory>

namespace zc::ocr {
namespace {

// Carries the caller's cancel function to the library's C-style callback, which receives only this
// struct through `cancel_this`.
struct CancelState {
    const std::function<bool()>* cancelled;
};

// Polled by the library while it recognises; true stops it, and an empty function never stops it.
bool PollCancel(void* state, int /*words*/) {
    const auto* s = static_cast<const CancelState*>(state);
    return s->cancelled && *s->cancelled && (*s->cancelled)();
}

class TesseractReader final : public ITextReader {
  public:
    bool Init(const char* folder, const char* languages) override {
        if (api_.Init(folder, languages, tesseract::OEM_LSTM_ONLY) != 0)
            return false;
        // Screen text comes in blocks and lines; keep the spaces between Latin words as they stand.
        api_.SetPageSegMode(tesseract::PSM_AUTO);
        api_.SetVariable("preserve_interword_spaces", "1");
        // Tells the library what resolution the picture has, so it does not have to estimate one
        // from the grey pixels.
        api_.SetVariable("user_defined_dpi", "300");
        return true;
    }

    void SetSingleBlock(bool singleBlock) override {
        api_.SetPageSegMode(singleBlock ? tesseract::PSM_SINGLE_BLOCK : tesseract::PSM_AUTO);
    }

    int Read(const unsigned char* grey, int width, int height, int bytesPerLine,
             const std::function<bool()>& cancelled, std::vector<RawLine>* lines,
             std::vector<RawSymbol>* symbols) override {
        // One byte per pixel; the library reads from `grey` directly, so the buffer must stay
        // alive until `Clear`.
        api_.SetImage(grey, width, height, 1, bytesPerLine);
        tesseract::ETEXT_DESC monitor;
        CancelState state{&cancelled};
        monitor.cancel = &PollCancel;
        monitor.cancel_this = &state;
        const int rc = api_.Recognize(&monitor);
        // A stopped read can still return 0, so the caller must check `cancelled` again itself.
        if (rc != 0 || (cancelled && cancelled())) {
            api_.Clear();
            return rc;
        }
        std::unique_ptr<tesseract::ResultIterator> it(api_.GetIterator());
        if (it && !it->Empty(tesseract::RIL_TEXTLINE)) {
            do {
                RawLine line;
                // The library allocates the text with new[], and unique_ptr<char[]> frees it.
                std::unique_ptr<char[]> utf8(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
                if (utf8)
                    line.text = QString::fromUtf8(utf8.get());
                it->BoundingBox(tesseract::RIL_TEXTLINE, &line.left, &line.top, &line.right, &line.bottom);
                line.confidence = it->Confidence(tesseract::RIL_TEXTLINE);
                lines->push_back(line);
            } while (it->Next(tesseract::RIL_TEXTLINE));
        }
        if (symbols && !lines->empty()) {
            // A second, fresh iterator walks the symbols. `line` counts line starts, so it matches
            // the index each line got in the first pass (every line was pushed, even an empty
            // one).
            it.reset(api_.GetIterator());
            if (it && !it->Empty(tesseract::RIL_SYMBOL)) {
                int line = -1;
                do {
                    RawSymbol s;
                    s.lineStart = it->IsAtBeginningOf(tesseract::RIL_TEXTLINE);
                    if (s.lineStart)
                        ++line;
                    std::unique_ptr<char[]> utf8(it->GetUTF8Text(tesseract::RIL_SYMBOL));
                    // In a do-while, `continue` jumps to the `Next` condition, so skipped symbols
                    // still advance the iterator.
                    if (line < 0 || !utf8)
                        continue;
                    s.text = QString::fromUtf8(utf8.get());
                    s.confidence = it->Confidence(tesseract::RIL_SYMBOL);
                    s.line = line;
                    s.wordStart = it->IsAtBeginningOf(tesseract::RIL_WORD);
                    symbols->push_back(s);
                } while (it->Next(tesseract::RIL_SYMBOL));
            }
        }
        // The iterator refers to results that `Clear` frees, so it is released first.
        it.reset();
        api_.Clear();
        return 0;
    }

  private:
    tesseract::TessBaseAPI api_;
};

} // namespace
} // namespace zc::ocr

// Unmangled and visible, so `QLibrary::resolve` finds it by `kCreateTextReaderSymbol`; the caller
// owns the returned reader.
extern "C" __attribute__((visibility("default"))) zc::ocr::ITextReader* zc_CreateTextReader() {
    return new zc::ocr::TesseractReader;
}
