// Voting on several readings of the same text: the characters most confidence is given to,
// summed over the readings aligned to the surest one; the surest reading's lines kept.
#include "ocr/ReadingVote.h"

#include <QList>

#include <gtest/gtest.h>

#include <vector>

using namespace zc::ocr;
using namespace Qt::StringLiterals;

namespace {

// `text` one symbol per character, "\n" starting the next line; confidences from `sure`
// ('9' → 90, '1' → 10, …; blank: `base`).
SymbolReading Read(const QString& text, float base, const QString& sure = {}) {
    SymbolReading r;
    // line counts the newlines seen so far and tags each symbol with it, while k counts only real
    // characters, so the marks in sure skip newlines: for "第一行\n第二行" the fourth mark belongs to
    // the second 第, not to the newline.
    int line = 0, k = 0;
    for (char32_t c : text.toUcs4()) {
        if (c == U'\n') {
            ++line;
            continue;
        }
        // A mark past the end of sure counts as a blank, so a short sure such as " 9" sets only
        // the second symbol's confidence and every later symbol takes base.
        const QChar mark = k < sure.size() ? sure[k] : QChar(u' ');
        ++k;
        // A digit d gives d × 10, so a mark of 3 gives 30 whatever base is.
        const float confidence = mark.isDigit() ? float(mark.digitValue() * 10) : base;
        // Each code point becomes its own symbol, so a character outside the basic plane stays
        // whole instead of splitting into two halves.
        r.push_back({QString::fromUcs4(&c, 1), confidence, line});
    }
    return r;
}

QString Lines(const SymbolReading& r) {
    QString out;
    int line = r.empty() ? 0 : r.front().line;
    for (const ReadSymbol& s : r) {
        for (; line < s.line; ++line)
            out += u'\n';
        out += s.text;
    }
    return out;
}

} // namespace

TEST(ReadingVote, TheMostConfidenceSummedOverTheAlignedReadingsWins) {
    struct Case {
        const char* what;
        std::vector<SymbolReading> readings;
        int pivot;
        QString expected;
    };
    // In the third case the second character has 90 for 幕 against 30 + 30 = 60 for the other two,
    // so 幕 wins; in the fourth the third character has 60 for 'l' against 50 + 50 = 100 for 'i',
    // so 'i' wins.
    const Case cases[] = {
        {"one reading comes back as it is", {Read(u"屏幕截图"_s, 90)}, 0, u"屏幕截图"_s},
        {"two readings outvote a third's wrong character",
         {Read(u"屏磊截图"_s, 92), Read(u"屏幕截图"_s, 80), Read(u"屏幕截图"_s, 85)},
         0,
         u"屏幕截图"_s},
        {"one sure reading outweighs two unsure ones",
         {Read(u"屏幕截图"_s, 90, u" 9"_s), Read(u"屏磊截图"_s, 90, u" 3"_s),
          Read(u"屏夏截图"_s, 90, u" 3"_s)},
         0,
         u"屏幕截图"_s},
        {"unsure readings that agree outweigh a sure one that stands alone",
         {Read(u"mall@a.cn"_s, 90, u"  6"_s), Read(u"mail@a.cn"_s, 80, u"  5"_s),
          Read(u"mail@a.cn"_s, 80, u"  5"_s)},
         0,
         u"mail@a.cn"_s},
        {"a character only one reading has is dropped",
         {Read(u"‘The fox"_s, 90), Read(u"The fox"_s, 85), Read(u"The fox"_s, 85)},
         0,
         u"The fox"_s},
        {"a character the surest reading lost is put back",
         {Read(u"电话010"_s, 95), Read(u"电话 010"_s, 85), Read(u"电话 010"_s, 85)},
         0,
         u"电话 010"_s},
        {"a character the surest reading has alone at the end is dropped",
         {Read(u"14日晶"_s, 95), Read(u"14日"_s, 85), Read(u"14日"_s, 85)},
         0,
         u"14日"_s},
        {"the surest reading is the one aligned to",
         {Read(u"zembrite"_s, 70), Read(u"Zembrite"_s, 95), Read(u"zembrite"_s, 20)},
         1,
         u"Zembrite"_s},
        {"empty readings take no part", {SymbolReading{}, Read(u"OCR"_s, 60), SymbolReading{}}, 1, u"OCR"_s},
        {"the surest reading's lines are kept",
         {Read(u"第一行\n第二行"_s, 90), Read(u"第一行第二行"_s, 80), Read(u"第一行\n\n第二行"_s, 70)},
         0,
         u"第一行\n第二行"_s},
        {"nothing read at all", {SymbolReading{}, SymbolReading{}}, -1, QString()},
        {"no readings", {}, -1, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the pivot and the voted symbols are checked, the symbols through Lines so that line
        // breaks count too.
        const VotedReading v = VoteReadings(c.readings);
        EXPECT_EQ(v.pivot, c.pivot);
        EXPECT_EQ(Lines(v.symbols), c.expected);
    }
}

// The two readings at 80 agree and would outvote the one at 90 character by character, so getting
// a back unchanged, with pivot 0, shows that no vote was taken.
TEST(ReadingVote, ReadingsTooLongToAlignLeaveTheSurestAlone) {
    QString a, b;
    // Each string is 2100 copies of one character, and a and b share no character.
    for (int k = 0; k < 2100; ++k)
        a += u'甲', b += u'乙';
    const VotedReading v = VoteReadings({Read(a, 90), Read(b, 80), Read(b, 80)});
    EXPECT_EQ(v.pivot, 0);
    EXPECT_EQ(Lines(v.symbols), a);
}
