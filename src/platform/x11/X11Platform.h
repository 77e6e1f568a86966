#pragma once
// The X11 implementation, over the xcb connection Qt already holds (no Xlib; a second,
// private connection only reads the server's clock): whole-bitmap grabs composed by the
// server (Render) straight into shared-memory pixmaps that become the images, rectangle
// copies through MIT-SHM GetImage with a plain GetImage fallback (or when ZC_NO_SHM is set,
// for comparison), the pointer through XFixes, synthetic input through XTest, window shapes
// through the Shape extension. Monitors come from QScreen (RandR monitors), in device pixels.
#include "platform/PlatformApi.h"

#include <memory>

namespace zc::platform {

struct X11Impl;

class X11Platform final : public IPlatform {
  public:
    // Null when Qt does not run on xcb.
    static std::unique_ptr<X11Platform> Create();
    ~X11Platform() override;

    QString Name() const override { return QStringLiteral("x11"); }
    Capabilities Caps() const override;
    bool SetWindowClass(QWindow* window, const QByteArray& instanceName,
                        const QByteArray& className) override;
    bool ForceForegroundWindow(QWindow* window) override;
    void SetOverlayWindow(QWindow* window, bool isOverlay) override;
    bool GrabKeyboard(QWindow* window) override;
    void UngrabKeyboard() override;

    QList<QRect> Monitors() const override;
    QRect DesktopRect() const override;
    bool CopyScreen(const QRect& source, QImage& target, QPoint at) override;
    bool GrabScreenImage(const QRect& source, QImage& image) override;
    void PrepareScreenGrab(const QRect& source) override;
    bool HoldScreen(const QRect& source) override;
    bool BeginServerFrame(QWindow* window, const ServerFrame& frame) override;
    void EndServerFrame(QWindow* window) override;

    std::optional<QPoint> PointerPosition() override;
    std::optional<PointerImage> ReadPointer() override;

    WindowId WindowAtPoint(QPoint screen) override;
    WindowId TopLevelWindow(WindowId window) override;
    std::optional<QRect> WindowRect(WindowId window) override;
    std::optional<QList<QRect>> WindowShape(WindowId window) override;
    WindowId FrameWindow(WindowId window) override;
    QList<WindowNode> ViewableWindows() override;
    bool IsWindowMaximised(WindowId window) override;
    bool WindowHasCaption(WindowId window) override;
    bool WindowHasScrollBars(WindowId) override { return false; }
    QString WindowCaption(WindowId window) override;
    WindowId ForegroundWindow() override;
    bool SetForegroundWindow(WindowId window) override;
    WindowId NativeId(const QWindow* window) const override;

    bool MovePointer(QPoint screen) override;
    bool PressButton(MouseButton button, bool down) override;
    bool Wheel(int steps, Qt::Orientation orientation) override;
    bool ConfinePointer(const QRect& screen) override;
    void ReleasePointer() override;
    void Sync() override;
    std::optional<std::uint32_t> ServerTime() override;

    // Drops the kept shared-memory segment (it is made again on the next copy).
    void ReleaseSharedMemory();

  private:
    explicit X11Platform(std::unique_ptr<X11Impl> impl);
    std::unique_ptr<X11Impl> d;
};

} // namespace zc::platform
