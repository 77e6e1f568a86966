#pragma once
// The window and object capture: a full-screen overlay over a still picture of the desktop
// that frames in red the window or control under the pointer; a left click captures it, cut
// to its outline, with everything outside the outline in the capture background colour.
//
// The windows are read once, when the form is made (before it covers anything): the grid
// and the outlines reflect the desktop at that moment, and windows that open, move or
// close meanwhile are not noticed. Top-level windows are framed and cut with the window
// manager's frame (title bar and borders). Controls are found where the display knows them
// as windows of their own (native child windows); controls that a toolkit draws inside one
// window are part of that window.
#include "capture/CaptureServices.h"
#include "capture/UFrozenScreenForm.h"
#include "capture/UWindowHitGrid.h"

#include <QHash>

namespace zc {

class TCaptureWindows : public TFrozenScreenForm, public ICaptureServicesUser {
    Q_OBJECT
  public:
    explicit TCaptureWindows(platform::IPlatform& platform, QWidget* parent = nullptr);
    TCaptureWindows();
    ~TCaptureWindows() override;

    void SetCaptureServices(TCaptureServices services) override { services_ = std::move(services); }

    // Reads the window tree again and rebuilds the grid and the objects.
    void EnumerateWindows();
    void FreeWindowList();
    // The object at a client (desktop-relative) point, or null.
    const TMyWinObject* WindowAtPoint(QPoint point) const;

    QPoint DesktopOrigin;
    QHash<platform::WindowId, TMyWinObject> WindowList;
    TWindowHitGrid HitGrid;
    // The framed object (one of WindowList's), or null.
    const TMyWinObject* Highlighted = nullptr;

    // The red frame drawn inside an object's outline, 4 pixels wide and high.
    static QRegion FrameOf(const TMyWinObject& object);
    // What has to be repainted from the frozen picture to take an object's frame away.
    static QRegion EraseArea(const TMyWinObject& object);

  protected:
    void ReadDesktop() override;
    void OverlayMouseMove(QPointF widgetPos) override;
    void OverlayLeftRelease(QMouseEvent* e) override;
    bool FlushBeforeFirstMove() const override { return true; }
    void paintEvent(QPaintEvent* e) override;
    TFirstFeedback FirstFeedback() const override;

  private:
    void CutHighlighted();
    platform::IPlatform& platform_;
    TCaptureServices services_;
};

} // namespace zc
