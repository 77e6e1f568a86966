/*
 * Grabs the virtual desktop, the monitor under the pointer or a screen rectangle into an RGB32
 * bitmap, first through the platform's direct image grab and otherwise by copying the screen into
 * a bitmap sized here. GrabDesktop paints the areas no monitor covers white, and the grabs draw
 * the pointer through DrawMouseCursor, which records where it went in CursorDrawX, CursorDrawY and
 * CursorDrawSize. GetWindowShape turns a window's rectangle and optional shape into clipped,
 * desktop-relative bounds and a region. Every public method catches exceptions and logs them
 * rather than passing them on.
 */
#include "capture/UScreenGrab.h"
#include "util/Guarded.h"

#include "imaging/LargeImage.h"

#include "util/OrvikUtils.h"

#include <QPainter>

#include <algorithm>

namespace zc {

void TScreenGrab::SizeBitmap(QImage& bitmap, QSize size) {
    // A shared bitmap would be copied on the first write; a fresh one is cheaper.
    if (bitmap.size() == size && bitmap.format() == QImage::Format_RGB32 && bitmap.isDetached())
        return;
    // Dropping the reference first lets an unshared old buffer be freed before the new one is
    // allocated.
    bitmap = QImage();
    bitmap = imaging::AllocateLargeImage(size, QImage::Format_RGB32);
}

void TScreenGrab::GrabDesktop(QImage& bitmap, bool withCursor, bool holdOnServer) {
    // Reset first, so an early return or a caught exception reports no held picture.
    HeldOnServer = false;
    try {
        const QList<QRect> monitors = platform_.Monitors();
        const QRect desk = platform_.DesktopRect();
        if (desk.isEmpty()) {
            bitmap = QImage();
            return;
        }
        // Kept first: the grab below then reads that copy, so both hold the same picture.
        const bool held = holdOnServer && platform_.HoldScreen(desk);
        bool copied = platform_.GrabScreenImage(desk, bitmap);
        if (!copied) {
            SizeBitmap(bitmap, desk.size());
            // A failed allocation returns with the bitmap null and HeldOnServer still false.
            if (bitmap.isNull())
                return;
            copied = platform_.CopyScreen(desk, bitmap, QPoint(0, 0));
        }
        if (monitors.size() > 1) {
            // The root window has pixels where no monitor is; those parts must read white.
            QRegion uncovered(QRect(QPoint(0, 0), desk.size()));
            // When the copy failed no monitor is subtracted, so the whole bitmap turns white.
            if (copied)
                for (const QRect& m : monitors)
                    uncovered -= m.translated(-desk.topLeft());
            QPainter p(&bitmap);
            for (const QRect& r : uncovered)
                p.fillRect(r, Qt::white);
        } else if (!copied) {
            bitmap.fill(Qt::black);
        }
        if (withCursor && copied)
            DrawMouseCursor(bitmap, desk.topLeft());
        // A held picture counts only if the bitmap was actually filled.
        HeldOnServer = held && copied;
    } catch (...) {
        LogCaught();
        HeldOnServer = false;
    }
}

QRect TScreenGrab::MonitorAtCursor() {
    const QList<QRect> monitors = platform_.Monitors();
    // An unreadable pointer position is taken as (0, 0).
    const QPoint pos = platform_.PointerPosition().value_or(QPoint(0, 0));
    return MonitorRectAtPoint(pos.x(), pos.y(), std::span<const QRect>(monitors.data(), monitors.size()));
}

void TScreenGrab::PrepareGrab(bool monitorAtCursor) {
    try {
        platform_.PrepareScreenGrab(monitorAtCursor ? MonitorAtCursor() : platform_.DesktopRect());
    } catch (...) {
        LogCaught();
    }
}

void TScreenGrab::GrabMonitorAtCursor(QImage& bitmap, bool withCursor) {
    try {
        GrabScreenRect(bitmap, MonitorAtCursor(), withCursor);
    } catch (...) {
        LogCaught();
    }
}

void TScreenGrab::GrabScreenRect(QImage& bitmap, const QRect& mon, bool withCursor) {
    try {
        if (mon.isEmpty()) {
            bitmap = QImage();
            return;
        }
        if (!platform_.GrabScreenImage(mon, bitmap)) {
            SizeBitmap(bitmap, mon.size());
            if (bitmap.isNull())
                return;
            // The pointer is drawn only after a successful copy; a failed one returns the black
            // bitmap without it.
            if (!platform_.CopyScreen(mon, bitmap, QPoint(0, 0))) {
                bitmap.fill(Qt::black);
                return;
            }
        }
        if (withCursor)
            DrawMouseCursor(bitmap, mon.topLeft());
    } catch (...) {
        LogCaught();
    }
}

void TScreenGrab::DrawMouseCursor(QImage& bitmap, QPoint origin) {
    try {
        const std::optional<platform::PointerImage> pointer = platform_.ReadPointer();
        if (!pointer || pointer->image.isNull() || bitmap.isNull())
            return;
        // Screen position minus hotspot minus the bitmap's origin: pointer (500, 300), hotspot (4,
        // 4) and origin (−1920, 0) put the image at (2416, 296).
        CursorDrawX = pointer->position.x() - pointer->hotspot.x() - origin.x();
        CursorDrawY = pointer->position.y() - pointer->hotspot.y() - origin.y();
        CursorDrawSize = pointer->image.size();
        QPainter p(&bitmap);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.drawImage(QPoint(CursorDrawX, CursorDrawY), pointer->image);
    } catch (...) {
        LogCaught();
    }
}

namespace {

// Exclusive-edge clamp of a rectangle into the desktop, edge by edge; the result may be empty.
QRect ClampInto(const QRect& r, const QRect& desk) {
    const int dl = desk.left(), dt = desk.top();
    const int dr = desk.left() + desk.width(), db = desk.top() + desk.height();
    // With r = (−10, 5, 30 × 20) in desk (0, 0, 100 × 100): left 0, right 20, top 5, bottom 25,
    // giving (0, 5, 20 × 20); a rectangle wholly outside ends with zero width or height.
    const int l = std::clamp(r.left(), dl, dr), rr = std::clamp(r.left() + r.width(), dl, dr);
    const int t = std::clamp(r.top(), dt, db), b = std::clamp(r.top() + r.height(), dt, db);
    return QRect(l, t, std::max(0, rr - l), std::max(0, b - t));
}

} // namespace

TMyWinObject TScreenGrab::GetWindowShape(platform::WindowId window) {
    TMyWinObject o;
    // The handle is set even when the window cannot be measured; Valid then stays 0.
    o.Handle = window;
    try {
        const std::optional<QRect> rect = platform_.WindowRect(window);
        if (!rect)
            return o;
        const QRect desk = platform_.DesktopRect();
        o.Bounds = *rect;
        o.Area = std::int64_t(rect->width() + 1) * std::int64_t(rect->height() + 1);
        if (const auto shape = platform_.WindowShape(window)) {
            QRegion result;
            for (const QRect& part : *shape) {
                // Shape parts are relative to the window's top-left, so they are moved to screen
                // coordinates before being clipped.
                result += ClampInto(part.translated(rect->topLeft()), desk);
                // Recomputed for each part, Bounds ends as the box of the union; with no parts it
                // stays the window rectangle and the region stays empty.
                o.Bounds = result.boundingRect();
            }
            o.Region = result;
        } else {
            o.Bounds = ClampInto(o.Bounds, desk);
            o.Region = QRegion(o.Bounds);
        }
        // This clamp covers the shaped case as well; bounds and region then both move to
        // desktop-relative coordinates.
        o.Bounds = ClampInto(o.Bounds, desk);
        o.Bounds.translate(-desk.topLeft());
        o.Region.translate(-desk.topLeft());
        o.Valid = 1;
    } catch (...) {
        LogCaught();
        o.Region = QRegion();
        o.Valid = 0;
    }
    return o;
}

} // namespace zc
