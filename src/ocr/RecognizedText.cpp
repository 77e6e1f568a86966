#include "RecognizedText.h"

#include <QStringList>

namespace zc::ocr {

namespace {

// Ideographs, kana, hangul, and the full-width punctuation set in Chinese text.
bool IsWide(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FA1F) ||
           c == 0x2018 || c == 0x2019 || c == 0x201C || c == 0x201D || c == 0x2026 || c == 0x2014;
}

} // namespace

QString TidyLineText(const QString& line) {
    const QList<uint> cs = line.toUcs4();
    QList<uint> out;
    out.reserve(cs.size());
    for (qsizetype i = 0; i < cs.size(); ++i) {
        const char32_t c = cs[i];
        if (!QChar::isSpace(c)) {
            out.push_back(c);
            continue;
        }
        qsizetype j = i;
        while (j + 1 < cs.size() && QChar::isSpace(cs[j + 1]))
            ++j;
        // A run of spaces between two characters: kept as one unless both sides are wide.
        if (!out.isEmpty() && j + 1 < cs.size() && !(IsWide(out.back()) && IsWide(cs[j + 1])))
            out.push_back(' ');
        i = j;
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(out.constData()), out.size());
}

QString RecognizedText::Joined() const {
    QStringList texts;
    for (const RecognizedLine& l : lines)
        if (!l.text.isEmpty())
            texts.push_back(l.text);
    return texts.join(QLatin1Char('\n'));
}

} // namespace zc::ocr
