// Waiting for a worker keeps the program alive: timers fire and other windows take clicks
// while the waiting window takes none; "取消" ends the wait at once and the worker's late
// result goes nowhere.
#include "view/ResponsiveWait.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace zc {
namespace {

// Blocks a worker until the test lets it go (or ten seconds pass: a stuck test, not a hang).
void HoldUntil(const std::shared_ptr<std::atomic<bool>>& go) {
    const QDeadlineTimer limit(10000);
    while (!go->load() && !limit.hasExpired())
        QThread::msleep(1);
}

TEST(ResponsiveWait, TheProgramAnswersWhileTheWorkRuns) {
    QPushButton waiting(QStringLiteral("waiting")), other(QStringLiteral("other"));
    waiting.show();
    other.show();
    int waitingClicks = 0, otherClicks = 0, ticks = 0;
    QObject::connect(&waiting, &QPushButton::clicked, [&] { ++waitingClicks; });
    QObject::connect(&other, &QPushButton::clicked, [&] { ++otherClicks; });
    auto go = std::make_shared<std::atomic<bool>>(false);
    auto result = std::make_shared<int>(0);
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (++ticks == 2) { // only a running event loop gets here while the worker is held
            QTest::mouseClick(&waiting, Qt::LeftButton);
            QTest::mouseClick(&other, Qt::LeftButton);
            go->store(true);
        }
    });
    ticker.start(5);
    const bool finished = WaitResponsive(&waiting, QStringLiteral("busy"), [go, result] {
        HoldUntil(go);
        *result = 42;
    });
    EXPECT_TRUE(finished);
    EXPECT_EQ(*result, 42);
    EXPECT_GE(ticks, 2);
    EXPECT_EQ(otherClicks, 1);
    EXPECT_EQ(waitingClicks, 0) << "the waiting window takes no input";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the busy cursor is gone";
}

TEST(ResponsiveWait, CancelEndsTheWaitAndTheLateResultIsDropped) {
    QWidget window;
    window.show();
    auto go = std::make_shared<std::atomic<bool>>(false);
    auto done = std::make_shared<std::atomic<bool>>(false);
    QTimer clicker;
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible()) {
                EXPECT_EQ(p->objectName(), QStringLiteral("ResponsiveWaitProgress"));
                for (QPushButton* b : p->findChildren<QPushButton*>())
                    if (b->text() == QStringLiteral("取消"))
                        b->click();
            }
    });
    clicker.start(5);
    const bool finished = WaitResponsive(
        &window, QStringLiteral("busy"),
        [go, done] {
            HoldUntil(go);
            done->store(true);
        },
        0);
    EXPECT_FALSE(finished);
    EXPECT_FALSE(done->load()) << "the wait ended before the work";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    go->store(true);
    const QDeadlineTimer limit(10000);
    while (!done->load() && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(done->load());
}

} // namespace
} // namespace zc
