#pragma once
// What the recogniser found in a picture: lines of text with where they stand and how sure
// it is of them, and the text joined as it is written.
#include <QList>
#include <QRect>
#include <QString>

namespace zc::ocr {

struct RecognizedLine {
    QString text;
    QRect rect;             // in the recognised picture's pixels
    float confidence = 0.f; // 0..100
};

struct RecognizedText {
    QList<RecognizedLine> lines;
    // Only the picture's top `rowsRead` rows were read: it was larger than the recogniser takes.
    bool truncated = false;
    int rowsRead = 0;
    QString Joined() const; // the lines, one per line of text
};

// A recognised line as Chinese is written: no spaces between Chinese characters (or between
// them and Chinese punctuation), single spaces between Latin words, none at either end.
QString TidyLineText(const QString& line);

} // namespace zc::ocr
