#include "util/UAnsiText.h"

#include <gtest/gtest.h>

using namespace zc;

TEST(AnsiText, Cp936RoundTrip) {
    const QString text = QStringLiteral("截图 abc 屏幕");
    const QByteArray gbk = UnicodeToAnsi(text);
    // 截 is D8 BD in GBK.
    EXPECT_EQ(gbk.left(2), QByteArray("\xBD\xD8", 2));
    EXPECT_EQ(gbk.size(), 4 + 5 + 4);
    EXPECT_EQ(AnsiToUnicode(gbk), text);
    EXPECT_TRUE(IsAnsiRepresentable(text));
}

TEST(AnsiText, UnmappableAndBrokenInput) {
    EXPECT_FALSE(IsAnsiRepresentable(QStringLiteral("😀")));
    EXPECT_EQ(UnicodeToAnsi(QStringLiteral("a😀b")), "a??b");
    // A lead byte without its trail byte at the end decodes to a replacement, not a failure.
    EXPECT_EQ(AnsiToUnicode(QByteArray("ab\xBD", 3)), QStringLiteral("ab\uFFFD"));
    EXPECT_EQ(AnsiToUnicode({}), QString());
}
