// Recognised lines joined as Chinese is written.
#include "ocr/RecognizedText.h"

#include <gtest/gtest.h>

using namespace zc::ocr;

// Spaces between two CJK characters or beside full-width punctuation go, runs of spaces or a tab
// between Latin words become one space, a digit beside a CJK character keeps its space, and both
// ends are trimmed.
TEST(RecognizedText, SpacesStayBetweenLatinWordsOnlyAndEndsAreTrimmed) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"截 图 工 具", "截图工具"},
        {"截图  工具，  很好。", "截图工具，很好。"},
        {"The  quick brown   fox", "The quick brown fox"},
        {"  支持 OCR 识别 ", "支持 OCR 识别"},
        {"2026 年 12 月", "2026 年 12 月"},
        {"mail@example.com\t发送", "mail@example.com 发送"},
        {"（ 括号 ）", "（括号）"},
        {"", ""},
        {"   ", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TidyLineText(QString::fromUtf8(c.in)).toStdString(), c.out) << c.in;
}

TEST(RecognizedText, LinesJoinOnePerLineSkippingEmptyOnes) {
    RecognizedText t;
    // The middle line is empty and leaves no blank line in Joined.
    t.lines = {{QStringLiteral("第一行"), {}, 90}, {QString(), {}, 0}, {QStringLiteral("second"), {}, 80}};
    EXPECT_EQ(t.Joined(), QStringLiteral("第一行\nsecond"));
}
