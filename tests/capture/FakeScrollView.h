#pragma once
// A scrollable view simulated over a picture: each wheel notch moves it a fixed distance,
// clamped at the picture's edges. Optionally it scrolls smoothly (each wait covers half of
// the way left), gets cancelled after some steps, or vanishes.
#include "capture/UScrollCapture.h"

#include <QHash>

#include <algorithm>
#include <cstring>
#include <vector>

namespace zc::test {

class FakeScrollView : public IScrollView {
  public:
    FakeScrollView(QImage content, QSize view, int vStep, int hStep = 0)
        : content_(std::move(content)), view_(view), vStep_(vStep), hStep_(hStep) {}

    bool smooth = false;
    int cancelAfterSteps = -1; // cancelled once this many steps down were made
    int vanishAfterSteps = -1; // snapshots fail once this many steps down were made
    int stepsDown = 0;
    QPoint start;               // where the view is when the capture begins
    QImage header;              // shown over the view's top rows, which then never move
    std::vector<int> stepCycle; // when set, the distances of the steps down in turn

    QSize ViewSize() const override { return view_; }
    bool Snapshot(QImage& into) override {
        if (vanishAfterSteps >= 0 && stepsDown >= vanishAfterSteps)
            return false;
        if (!begun_) {
            at_ = target_ = start;
            begun_ = true;
        }
        into = content_.copy(QRect(at_, view_));
        if (!header.isNull())
            for (int y = 0; y < std::min(header.height(), view_.height()); ++y)
                std::memcpy(into.scanLine(y), header.constScanLine(y), std::size_t(view_.width()) * 4);
        return true;
    }
    std::uint64_t Glance() override {
        QImage now;
        return Snapshot(now) ? qHashBits(now.constBits(), std::size_t(now.sizeInBytes())) | 1 : 0;
    }
    void WheelDown() override {
        Move(0, stepCycle.empty() ? vStep_ : stepCycle[std::size_t(stepsDown) % stepCycle.size()]);
        ++stepsDown;
    }
    void WheelUp(int n) override { Move(0, -vStep_ * n); }
    void WheelRight() override { Move(hStep_, 0); }
    void WheelLeft(int n) override { Move(-hStep_ * n, 0); }
    void Wait(int) override {
        if (!smooth) {
            at_ = target_;
            return;
        }
        // Half of the way left, at least a pixel.
        const QPoint d = target_ - at_;
        at_ += QPoint(d.x() / 2 + (d.x() % 2), d.y() / 2 + (d.y() % 2));
    }
    bool Cancelled() const override { return cancelAfterSteps >= 0 && stepsDown >= cancelAfterSteps; }

  private:
    void Move(int dx, int dy) {
        if (!begun_) {
            at_ = target_ = start;
            begun_ = true;
        }
        target_.setX(std::clamp(target_.x() + dx, 0, std::max(0, content_.width() - view_.width())));
        target_.setY(std::clamp(target_.y() + dy, 0, std::max(0, content_.height() - view_.height())));
    }
    QImage content_;
    QSize view_;
    int vStep_, hStep_;
    QPoint at_, target_;
    bool begun_ = false;
};

} // namespace zc::test
