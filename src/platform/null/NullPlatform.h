#pragma once
#include "platform/PlatformApi.h"

namespace zc::platform {

// No display services: every call returns its default. The program runs on it when Qt is not
// on xcb or no X connection could be set up (or ZC_PLATFORM is "null"); tests derive from it
// to inject a screen, monitors or windows and leave the rest at the defaults.
class NullPlatform : public IPlatform {
  public:
    QString Name() const override { return QStringLiteral("null"); }
    Capabilities Caps() const override { return {}; }
    bool SetWindowClass(QWindow*, const QByteArray&, const QByteArray&) override { return false; }
    bool ForceForegroundWindow(QWindow* window) override;
    void SetOverlayWindow(QWindow*, bool) override {}
    bool GrabKeyboard(QWindow*) override { return false; }
    void UngrabKeyboard() override {}

    // The monitors Qt knows of (the offscreen platform has one); the desktop is their union.
    QList<QRect> Monitors() const override;
    QRect DesktopRect() const override;
    bool CopyScreen(const QRect&, QImage&, QPoint) override { return false; }
    bool GrabScreenImage(const QRect&, QImage&) override { return false; }
    void PrepareScreenGrab(const QRect&) override {}
    bool HoldScreen(const QRect&) override { return false; }
    bool BeginServerFrame(QWindow*, const ServerFrame&) override { return false; }
    void EndServerFrame(QWindow*) override {}

    std::optional<QPoint> PointerPosition() override { return std::nullopt; }
    std::optional<PointerImage> ReadPointer() override { return std::nullopt; }

    WindowId WindowAtPoint(QPoint) override { return 0; }
    WindowId TopLevelWindow(WindowId) override { return 0; }
    std::optional<QRect> WindowRect(WindowId) override { return std::nullopt; }
    std::optional<QList<QRect>> WindowShape(WindowId) override { return std::nullopt; }
    WindowId FrameWindow(WindowId) override { return 0; }
    QList<WindowNode> ViewableWindows() override { return {}; }
    bool IsWindowMaximised(WindowId) override { return false; }
    bool WindowHasCaption(WindowId) override { return false; }
    bool WindowHasScrollBars(WindowId) override { return false; }
    QString WindowCaption(WindowId) override { return {}; }
    WindowId ForegroundWindow() override { return 0; }
    bool SetForegroundWindow(WindowId) override { return false; }
    WindowId NativeId(const QWindow*) const override { return 0; }

    bool MovePointer(QPoint) override { return false; }
    bool PressButton(MouseButton, bool) override { return false; }
    bool Wheel(int, Qt::Orientation) override { return false; }
    bool ConfinePointer(const QRect&) override { return false; }
    void ReleasePointer() override {}
    void Sync() override {}
    std::optional<std::uint32_t> ServerTime() override { return std::nullopt; }
};

} // namespace zc::platform
