#include "capture/UScreenScrollView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QThread>

#include <algorithm>

namespace zc {

TScreenScrollView::TScreenScrollView(platform::IPlatform& platform, const QRect& screenRect,
                                     platform::WindowId window, std::function<bool()> cancelled)
    : platform_(platform), rect_(screenRect), window_(window), cancelled_(std::move(cancelled)) {
    if (window_)
        windowRect_ = platform_.WindowRect(window_);
}

bool TScreenScrollView::Snapshot(QImage& into) {
    // A target that closed, moved or changed its size no longer shows what was measured.
    if (window_ && windowRect_ && platform_.WindowRect(window_) != windowRect_)
        return false;
    if (into.size() != rect_.size() || into.format() != QImage::Format_RGB32) {
        into = QImage(rect_.size(), QImage::Format_RGB32);
        if (into.isNull())
            return false;
    }
    return platform_.CopyScreen(rect_, into, QPoint(0, 0));
}

std::uint64_t TScreenScrollView::Glance() {
    // Bands of 8 rows at a quarter, half and three quarters of the height: a view that
    // still scrolls changes in them, and they cost a small part of a whole picture.
    constexpr int kBand = 8;
    const int h = rect_.height();
    std::uint64_t print = 1469598103934665603ull;
    for (const int y : {h / 4, h / 2, 3 * h / 4}) {
        const int rows = std::min(kBand, h - y);
        if (rows <= 0)
            continue;
        if (band_.size() != QSize(rect_.width(), rows))
            band_ = QImage(rect_.width(), rows, QImage::Format_RGB32);
        if (band_.isNull() ||
            !platform_.CopyScreen(QRect(rect_.x(), rect_.y() + y, rect_.width(), rows), band_, QPoint(0, 0)))
            return 0;
        for (int r = 0; r < rows; ++r)
            print = (print ^ qHashBits(band_.constScanLine(r), std::size_t(rect_.width()) * 4)) *
                    1099511628211ull;
    }
    return print;
}

void TScreenScrollView::Turn(int notches, Qt::Orientation orientation) {
    if (notches == 0)
        return;
    // The wheel turns the window under the pointer: keep the pointer inside the view, where
    // the user left it if it already is. Else its middle, not a corner: the corner of a
    // framed window is the window manager's frame, which does not scroll the content.
    const QRect inner = rect_.adjusted(1, 1, -1, -1);
    const std::optional<QPoint> at = platform_.PointerPosition();
    if (!at || !inner.contains(*at))
        platform_.MovePointer(inner.center());
    platform_.Wheel(notches, orientation);
    platform_.Sync();
}

void TScreenScrollView::Wait(int ms) {
    QElapsedTimer t;
    t.start();
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const qint64 left = ms - t.elapsed();
        if (left <= 0 || Cancelled())
            return;
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(left, 2)));
    }
}

} // namespace zc
