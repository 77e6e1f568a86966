// Work run in a child process: what it hands back arrives whole, and a child that loops,
// crashes or hands back nothing ends as a refusal with its reason, never as a hang.
#include "util/ChildWork.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace zc {
namespace {

TEST(ChildWork, ResultsArriveWholeAndFailuresSayWhy) {
    QByteArray big(3 * 1024 * 1024 + 7, 'x'); // larger than any pipe buffer
    big[12345] = 'y';
    auto got = RunInChild([&big] { return big; }, 20000);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, big);

    const struct {
        const char* what;
        std::function<QByteArray()> work;
        const char* reason;
    } failures[] = {
        {"loops",
         [] {
             for (;;)
                 ::pause();
             return QByteArray();
         },
         "did not finish"},
        {"crashes", []() -> QByteArray { std::abort(); }, "crashed"},
        {"hands back nothing", [] { return QByteArray(); }, "produced nothing"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.what);
        QString why;
        EXPECT_FALSE(RunInChild(f.work, 300, &why).has_value());
        EXPECT_TRUE(why.contains(QLatin1String(f.reason))) << why.toStdString();
    }
}

} // namespace
} // namespace zc
