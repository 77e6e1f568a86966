/*
 * Stands in for the platform, with public fields the tests set directly: monitors, a screen image
 * placed at screenOrigin, the pointer's position and image, and windows by id. DesktopRect is the
 * union of the monitors, and an empty list gives an empty rectangle. CopyScreen counts each call
 * in copies and fails outright when canCopy is false. Unknown window ids give nullopt.
 */
#pragma once
// A platform with an injected screen, monitors, pointer and windows, for testing the grab
// routines without a display.
#include "platform/null/NullPlatform.h"

#include <QMap>

namespace zc::test {

class FakePlatform : public platform::NullPlatform {
  public:
    QList<QRect> monitors;
    QImage screen;       // the root window's pixels
    QPoint screenOrigin; // screen coordinates of screen's top-left pixel
    bool canCopy = true;
    std::optional<QPoint> pointerPos;
    std::optional<platform::PointerImage> pointer;
    struct Win {
        QRect rect;
        std::optional<QList<QRect>> shape;
    };
    QMap<platform::WindowId, Win> windows;
    int copies = 0;

    QList<QRect> Monitors() const override { return monitors; }
    QRect DesktopRect() const override {
        QRect r;
        for (const QRect& m : monitors)
            r = r.united(m);
        return r;
    }
    bool CopyScreen(const QRect& source, QImage& target, QPoint at) override {
        ++copies;
        if (!canCopy)
            return false;
        // Only the part of the request that the screen image covers is copied. Pixels that would
        // land outside target are skipped, and each copied pixel is forced opaque. The result is
        // false when nothing overlapped.
        const QRect src = source & QRect(screenOrigin, screen.size());
        for (int y = src.top(); y <= src.bottom(); ++y)
            for (int x = src.left(); x <= src.right(); ++x) {
                const QPoint t = at + QPoint(x, y) - source.topLeft();
                if (target.rect().contains(t))
                    target.setPixel(t, screen.pixel(QPoint(x, y) - screenOrigin) | 0xff000000u);
            }
        return !src.isEmpty();
    }
    std::optional<QPoint> PointerPosition() override { return pointerPos; }
    std::optional<platform::PointerImage> ReadPointer() override { return pointer; }
    std::optional<QRect> WindowRect(platform::WindowId w) override {
        if (!windows.contains(w))
            return std::nullopt;
        return windows[w].rect;
    }
    std::optional<QList<QRect>> WindowShape(platform::WindowId w) override {
        if (!windows.contains(w))
            return std::nullopt;
        return windows[w].shape;
    }
};

} // namespace zc::test
