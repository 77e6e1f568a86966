// The screen magnifier offscreen, driven with synthetic pointer and key events on a known
// picture: the lens shows the pressed monitor's prepared picture (3 × 3 blocks at ratio 3),
// a press before the worker is ready waits with the busy pointer, the ways to close, and the
// pointer and the worker left in order afterwards.
#include "tools/UScreenMagnifier.h"

#include "imaging/ImageMagnify.h"
#include "view/Cursors.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include "common/QtTestApp.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace zc;

namespace {

void EnsureApp() {
    test::EnsureQtApp();
    LoadCursors();
}

bool WaitUntil(const std::function<bool()>& done, int ms = 5000) {
    return test::WaitForEvents(done, ms);
}

// Each pixel its own colour, and the two halves (the two monitors) told apart by blue.
QImage Picture(QSize size) {
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            img.setPixel(x, y, qRgb(x % 256, y % 256, x < 200 ? 40 : 200));
    return img;
}

long long FloorDiv(long long a, long long b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// A pointer move with the left button held, straight to the form (the toolkit drops a
// synthetic move to where it thinks the pointer already is).
void DragTo(QWidget* w, QPoint p) {
    QMouseEvent move(QEvent::MouseMove, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

Qt::CursorShape OverrideShape() {
    const QCursor* c = QGuiApplication::overrideCursor();
    return c ? c->shape() : Qt::CustomCursor;
}

struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    void Wait() {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return open; });
    }
    void Open() {
        {
            std::lock_guard lock(m);
            open = true;
        }
        cv.notify_all();
    }
};

class ScreenMagnifierTest : public ::testing::Test {
  protected:
    void SetUp() override { EnsureApp(); }
    // Shows the form on the picture with two 200 × 300 monitors side by side, waits for its
    // activation (and for the worker, unless told).
    void Start(TScreenMagnifier& form, bool waitPrepared = true) {
        TCaptureServices s;
        s.Settings = &settings;
        form.SetCaptureServices(s);
        form.SetMonitors({QRect(0, 0, 200, 300), QRect(200, 0, 200, 300)});
        form.FrozenScreen = picture;
        form.setGeometry(0, 0, 400, 300);
        form.show();
        ASSERT_TRUE(WaitUntil([&] { return form.Active; }));
        if (waitPrepared) {
            ASSERT_TRUE(WaitUntil([&] { return form.Prepared(); }));
        }
    }
    // The lens as shown on the screen.
    static QImage Lens(TScreenMagnifier& form) {
        return form.PaintPanel->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    TProgramSettings settings{96};
    QImage picture = Picture({400, 300});
};

} // namespace

TEST_F(ScreenMagnifierTest, TheLensShowsThePressedMonitorInThreeByThreeBlocks) {
    settings.MagnifierSize = 0; // 100 × 100
    settings.MagnifierShape = 0;
    settings.MagnifierRatio = 3; // 3×
    settings.SmoothMagnifier = false;
    TScreenMagnifier form;
    std::atomic<int> scalings{0};
    form.SetScaler([&](const QImage& f, const QRect& part, double r, bool s) {
        ++scalings;
        return imaging::Magnify(f, part, r, s);
    });
    Start(form);
    EXPECT_EQ(form.Worker().MagnifiedScreen(1),
              imaging::Magnify(picture, QRect(200, 0, 200, 300), 3.0, false));

    for (QPoint at : {QPoint(250, 100), QPoint(120, 200)}) {
        QTest::mousePress(&form, Qt::LeftButton, {}, at);
        ASSERT_TRUE(form.LensShown());
        const int monitor = at.x() < 200 ? 0 : 1;
        EXPECT_EQ(form.LensMonitor(), monitor);
        EXPECT_EQ(form.LensRectangle(), QRect(at - QPoint(50, 50), QSize(100, 100)));
        EXPECT_EQ(form.PaintPanel->geometry(), form.LensRectangle());
        EXPECT_EQ(OverrideShape(), Qt::BlankCursor) << "the pointer hides while the lens shows";
        // The middle of the lens shows the pointer's pixel; every pixel is a 3 × 3 block.
        const QImage lens = Lens(form);
        ASSERT_EQ(lens.size(), QSize(100, 100));
        for (int v = 0; v < 100; ++v)
            for (int u = 0; u < 100; ++u) {
                const QPoint source(at.x() + int(FloorDiv(u - 50, 3)), at.y() + int(FloorDiv(v - 50, 3)));
                ASSERT_EQ(lens.pixel(u, v), picture.pixel(source)) << at.x() << " " << u << "," << v;
            }
        // The lens follows the pointer by copying.
        DragTo(&form, at + QPoint(7, -4));
        ASSERT_TRUE(WaitUntil([&] { return form.LensPos() == at + QPoint(7, -4); }));
        EXPECT_EQ(form.LensRectangle(), QRect(at + QPoint(7, -4) - QPoint(50, 50), QSize(100, 100)));
        EXPECT_EQ(Lens(form).pixel(50, 50), picture.pixel(at + QPoint(7, -4)));
        QTest::mouseRelease(&form, Qt::LeftButton, {}, at + QPoint(7, -4));
        EXPECT_FALSE(form.LensShown());
        EXPECT_FALSE(form.PaintPanel->isVisible());
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the magnifier's own pointer again";
    }
    EXPECT_TRUE(form.isVisible());
    // Each monitor was enlarged once, as the overlay came up; moving the lens only copies.
    EXPECT_EQ(scalings.load(), 2);
}

TEST_F(ScreenMagnifierTest, GreyBeyondTheMonitorsEdge) {
    settings.MagnifierSize = 2; // 200
    settings.MagnifierShape = 0;
    settings.MagnifierRatio = 1; // 2×
    settings.SmoothMagnifier = true;
    TScreenMagnifier form;
    Start(form);
    QTest::mousePress(&form, Qt::LeftButton, {}, QPoint(10, 20));
    ASSERT_TRUE(form.LensShown());
    const QImage lens = Lens(form);
    // The pointer is 10 pixels from the monitor's left edge and 20 from its top: at 2×, the
    // lens's first 100 − 20 = 80 columns and 100 − 40 = 60 rows lie beyond the monitor.
    EXPECT_EQ(lens.pixel(0, 0), qRgb(128, 128, 128));
    EXPECT_EQ(lens.pixel(79, 150), qRgb(128, 128, 128));
    EXPECT_EQ(lens.pixel(150, 59), qRgb(128, 128, 128));
    EXPECT_NE(lens.pixel(80, 60), qRgb(128, 128, 128));
    EXPECT_EQ(lens.pixel(100, 100), picture.pixel(10, 20));
    QTest::mouseRelease(&form, Qt::LeftButton, {}, QPoint(10, 20));
}

TEST_F(ScreenMagnifierTest, TheWholeMonitorLensAndTheShapes) {
    settings.MagnifierSize = 9;
    settings.MagnifierShape = 2; // round, but not for the whole monitor
    settings.MagnifierRatio = 0;
    settings.SmoothMagnifier = false;
    TScreenMagnifier form;
    Start(form);
    QTest::mousePress(&form, Qt::LeftButton, {}, QPoint(260, 30));
    ASSERT_TRUE(form.LensShown());
    EXPECT_EQ(form.LensRectangle(), QRect(200, 0, 200, 300));
    EXPECT_TRUE(form.PaintPanel->mask().isEmpty());
    // The enlarged pixel under the pointer shows where the pointer is.
    EXPECT_EQ(Lens(form).pixel(60, 30), picture.pixel(260, 30));
    QTest::mouseRelease(&form, Qt::LeftButton, {}, QPoint(260, 30));

    settings.MagnifierSize = 1; // 150, round
    QTest::mousePress(&form, Qt::LeftButton, {}, QPoint(100, 150));
    ASSERT_TRUE(form.LensShown());
    EXPECT_EQ(form.PaintPanel->mask(), LensWindowRegion(LensShape::Ellipse, {150, 150}));
    QTest::mouseRelease(&form, Qt::LeftButton, {}, QPoint(100, 150));
    settings.MagnifierShape = 1;
    QTest::mousePress(&form, Qt::LeftButton, {}, QPoint(100, 150));
    EXPECT_EQ(form.PaintPanel->mask(), LensWindowRegion(LensShape::RoundedSquare, {150, 150}));
    QTest::mouseRelease(&form, Qt::LeftButton, {}, QPoint(100, 150));
}

TEST_F(ScreenMagnifierTest, APressBeforeTheWorkerIsReadyShowsTheBusyPointerUntilItIs) {
    Gate gate;
    std::atomic<bool> entered{false};
    TScreenMagnifier form;
    form.SetScaler([&](const QImage& f, const QRect& part, double r, bool s) {
        entered = true;
        gate.Wait();
        return imaging::Magnify(f, part, r, s);
    });
    Start(form, false);
    ASSERT_TRUE(WaitUntil([&] { return entered.load(); }));
    QTest::mousePress(&form, Qt::LeftButton, {}, QPoint(300, 100));
    EXPECT_TRUE(form.WaitingForWorker());
    EXPECT_FALSE(form.LensShown());
    const QCursor* busy = QGuiApplication::overrideCursor();
    ASSERT_NE(busy, nullptr);
    EXPECT_EQ(busy->pixmap().toImage(), CursorById(crHourGlass).pixmap().toImage());
    // Still usable meanwhile: it paints, and moves are taken in.
    DragTo(&form, QPoint(310, 120));
    QTest::qWait(120);
    EXPECT_FALSE(form.LensShown());
    gate.Open();
    ASSERT_TRUE(WaitUntil([&] { return form.LensShown(); }, 3000));
    EXPECT_FALSE(form.WaitingForWorker());
    EXPECT_EQ(form.LensMonitor(), 1);
    EXPECT_EQ(OverrideShape(), Qt::BlankCursor);
    QTest::mouseRelease(&form, Qt::LeftButton, {}, QPoint(310, 120));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(ScreenMagnifierTest, AReleaseBeforeTheWorkerIsReadyShowsNoLens) {
    Gate gate;
    TScreenMagnifier form;
    form.SetScaler([&](const QImage& f, const QRect& part, double r, bool s) {
        gate.Wait();
        return imaging::Magnify(f, part, r, s);
    });
    Start(form, false);
    QTest::mousePress(&form, Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseRelease(&form, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    gate.Open();
    ASSERT_TRUE(WaitUntil([&] { return form.Prepared(); }));
    QTest::qWait(120);
    EXPECT_FALSE(form.LensShown());
}

TEST_F(ScreenMagnifierTest, AFailedPreparationLeavesAGreyLensAndNoHang) {
    TScreenMagnifier form;
    form.SetScaler([](const QImage&, const QRect&, double, bool) -> QImage { throw std::bad_alloc(); });
    Start(form);
    QTest::mousePress(&form, Qt::LeftButton, {}, QPoint(100, 100));
    ASSERT_TRUE(form.LensShown());
    const QImage lens = Lens(form);
    EXPECT_EQ(lens.pixel(lens.width() / 2, lens.height() / 2), qRgb(128, 128, 128));
    QTest::mouseRelease(&form, Qt::LeftButton, {}, QPoint(100, 100));
}

// Monitors that do not cover the picture, overlap, or are empty: the lens still shows (grey
// where there is nothing to show) and goes, and nothing hangs.
TEST_F(ScreenMagnifierTest, OddMonitorLayouts) {
    const QList<QRect> layouts[] = {
        {QRect(0, 0, 100, 100)},                                // the press lies on no monitor
        {QRect(-50, -50, 120, 120), QRect(350, 250, 100, 100)}, // partly off the picture
        {QRect(0, 0, 0, 0), QRect(0, 0, 400, 300)},             // an empty one first
        {QRect(0, 0, 400, 300), QRect(0, 0, 400, 300)},         // mirrored
    };
    for (const QList<QRect>& monitors : layouts) {
        TScreenMagnifier form;
        TCaptureServices s;
        s.Settings = &settings;
        form.SetCaptureServices(s);
        form.SetMonitors(monitors);
        form.FrozenScreen = picture;
        form.setGeometry(0, 0, 400, 300);
        form.show();
        ASSERT_TRUE(WaitUntil([&] { return form.Active && form.Prepared(); }));
        for (int size : {0, 9}) { // a 100-pixel lens, the whole monitor's
            settings.MagnifierSize = size;
            for (QPoint at : {QPoint(300, 200), QPoint(0, 0), QPoint(399, 299)}) {
                QTest::mousePress(&form, Qt::LeftButton, {}, at);
                ASSERT_TRUE(form.LensShown()) << monitors.size() << " at " << at.x();
                EXPECT_FALSE(Lens(form).isNull());
                DragTo(&form, QPoint(390, 5));
                QTest::mouseRelease(&form, Qt::LeftButton, {}, QPoint(390, 5));
                EXPECT_FALSE(form.LensShown());
            }
        }
        QTest::keyClick(&form, Qt::Key_Escape);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

TEST_F(ScreenMagnifierTest, WaysToClose) {
    struct Case {
        const char* what;
        std::function<void(TScreenMagnifier&)> act;
        bool closes;
    } cases[] = {
        {"any key", [](TScreenMagnifier& f) { QTest::keyClick(&f, Qt::Key_A); }, true},
        {"Esc", [](TScreenMagnifier& f) { QTest::keyClick(&f, Qt::Key_Escape); }, true},
        {"Shift alone", [](TScreenMagnifier& f) { QTest::keyClick(&f, Qt::Key_Shift); }, true},
        {"a repeating key",
         [](TScreenMagnifier& f) {
             QKeyEvent e(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), true);
             QApplication::sendEvent(&f, &e);
         },
         false},
        {"middle press",
         [](TScreenMagnifier& f) {
             QTest::mousePress(&f, Qt::MiddleButton, {}, {20, 20});
         },
         true},
        {"right press",
         [](TScreenMagnifier& f) {
             QTest::mousePress(&f, Qt::RightButton, {}, {20, 20});
         },
         false},
        {"right release",
         [](TScreenMagnifier& f) {
             QTest::mousePress(&f, Qt::RightButton, {}, {20, 20});
             QTest::mouseRelease(&f, Qt::RightButton, {}, {20, 20});
         },
         true},
        {"a key while the lens shows",
         [](TScreenMagnifier& f) {
             QTest::mousePress(&f, Qt::LeftButton, {}, {20, 20});
             QTest::keyClick(&f, Qt::Key_Space);
         },
         true},
    };
    for (const Case& c : cases) {
        TScreenMagnifier form;
        Start(form);
        c.act(form);
        EXPECT_EQ(!form.isVisible(), c.closes) << c.what;
        if (c.closes) {
            EXPECT_FALSE(form.HasResult()) << c.what;
            EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << c.what << ": the default pointer again";
            EXPECT_FALSE(form.PointerConfined()) << c.what;
        }
        form.close();
    }
}

TEST_F(ScreenMagnifierTest, ClosingWhileTheWorkerRunsWaitsForIt) {
    Gate gate;
    std::atomic<bool> done{false};
    std::thread opener;
    {
        TScreenMagnifier form;
        form.SetScaler([&](const QImage& f, const QRect& part, double r, bool s) {
            gate.Wait();
            QImage out = imaging::Magnify(f, part, r, s);
            done = true;
            return out;
        });
        Start(form, false);
        QTest::keyClick(&form, Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible());
        EXPECT_FALSE(form.Prepared());
        opener = std::thread([&] {
            QThread::msleep(50);
            gate.Open();
        });
    }
    EXPECT_TRUE(done.load()) << "the worker was waited for before its pictures went";
    opener.join();
}
