#pragma once
// The recogniser library behind a narrow interface. The library and what it pulls in (some
// thirty shared libraries) live in the module zembrite-ocr.so, loaded on the first
// recognition: a capture that reads no text does not pay for loading them at start.
#include <QString>

#include <functional>
#include <vector>

namespace zc::ocr {

// A line as the library read it, in the read picture's pixels (right and bottom exclusive).
struct RawLine {
    QString text;
    int left = 0, top = 0, right = 0, bottom = 0;
    float confidence = 0.f;
};

// A character, with the index of its line in the lines of the same reading.
struct RawSymbol {
    QString text;
    float confidence = 0.f;
    int line = 0;
    bool lineStart = false;
    bool wordStart = false;
};

class ITextReader {
  public:
    virtual ~ITextReader() = default;
    // Loads the models for `languages` from `folder`; false when they cannot be loaded.
    virtual bool Init(const char* folder, const char* languages) = 0;
    // One block of text (a few lines), or a page laid out as the library finds it.
    virtual void SetSingleBlock(bool singleBlock) = 0;
    // Reads a Grayscale8 picture; 0 when read (or stopped by `cancelled`, which is polled),
    // else the library's failure. `symbols` may be null.
    virtual int Read(const unsigned char* grey, int width, int height, int bytesPerLine,
                     const std::function<bool()>& cancelled, std::vector<RawLine>* lines,
                     std::vector<RawSymbol>* symbols) = 0;
};

// The module's one entry point.
using CreateTextReaderFunction = ITextReader* (*)();
inline constexpr char kCreateTextReaderSymbol[] = "zc_CreateTextReader";

} // namespace zc::ocr
