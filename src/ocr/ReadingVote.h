#pragma once
// Several readings of the same text (the picture read at several sizes) made into one. Which
// size reads a character best differs from character to character; the readings' mistakes
// mostly differ, and the recogniser is less sure of its mistakes. Each reading is aligned to
// the surest one (edit distance over characters) and at each place the character the
// readings give the most confidence to, summed, is kept.
#include <QString>

#include <vector>

namespace zc::ocr {

struct ReadSymbol {
    QString text;           // one character as read; " " for the gap between two words
    float confidence = 0.f; // 0..100
    int line = 0;           // the line of its reading it stands in
};
using SymbolReading = std::vector<ReadSymbol>;

struct VotedReading {
    int pivot = -1;        // the reading the others were aligned to (-1: all were empty)
    SymbolReading symbols; // their `line` is the pivot's line
};

// Readings longer than this product of lengths are not aligned: the surest one is kept.
constexpr qint64 kMaxAlignmentCells = qint64(4) << 20;

VotedReading VoteReadings(const std::vector<SymbolReading>& readings);

} // namespace zc::ocr
