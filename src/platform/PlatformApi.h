#pragma once
// The product's own thin layer over the desktop system. Everything outside src/platform/
// talks to the display through these interfaces and never includes an X11 header.
//
// Implementations: "x11" (Xorg/Xvfb through xcb on Qt's own connection) and "null"
// (no display services; every call answers its default). The loader picks x11 when Qt runs
// on xcb and the X connection can be set up, null otherwise; ZC_PLATFORM=null forces null.
//
// Contract for every call: it never throws and a failure gives the stated default (an
// empty list or rectangle, false, 0, std::nullopt). Coordinates are screen coordinates in
// device pixels: the X root window's coordinate system, in which the monitors lie.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>

#include <cstdint>
#include <optional>

class QWindow;

namespace zc::platform {

// A native window of any program (an X window id here); 0 is "no window".
using WindowId = std::uint64_t;

struct Capabilities {
    bool windowClass = false;    // can set the X11 class of a single window
    bool foreground = false;     // can read and set the active window
    bool screenCopy = false;     // can copy screen pixels
    bool sharedMemory = false;   // screen copies go through a shared-memory segment
    bool pointerImage = false;   // can read the pointer's image
    bool windowQueries = false;  // window at a point, rectangles, shapes
    bool syntheticInput = false; // can move the pointer, press buttons and turn the wheel
    bool serverFrames = false;   // HoldScreen and BeginServerFrame can work
};

// The pointer as it is drawn now: premultiplied ARGB image, hotspot inside it and the
// position of the hotspot on the screen.
struct PointerImage {
    QImage image; // Format_ARGB32_Premultiplied
    QPoint hotspot;
    QPoint position;
};

enum class MouseButton { Left = 1, Middle = 2, Right = 3 };

// One window of the window tree as it was when the tree was read, so that many points can be
// looked up without asking the display server for each.
struct WindowNode {
    WindowId id = 0;
    int parent = -1; // index of the parent in the same list; -1 for a child of the root
    QRect rect;      // on the screen, border included
    int border = 0;  // border width: children are clipped to the rectangle inside it
    // Own bounding shape, relative to rect's top-left; nullopt for a plain rectangle.
    std::optional<QList<QRect>> shape;
    bool client = false; // a top-level window the window manager manages (it carries WM_STATE)
};

// How an overlay's first frame differs from the picture kept by HoldScreen; all regions in
// the window's device pixels, which are the picture's.
struct ServerFrame {
    // Parts to take from `image` (the picture with figures drawn into it), a few strips.
    QImage image;
    QRegion fromImage;
    // Parts filled with one colour.
    QRegion filled;
    QRgb fillColour = 0;
    // Parts the window's first paint sends (what it paints over the picture).
    QRegion fromWindow;
};

class IPlatform {
  public:
    virtual ~IPlatform() = default;
    virtual QString Name() const = 0;
    virtual Capabilities Caps() const = 0;

    // ---- windows of this program ----

    // Gives one window its own class (instance and class name), unlike Qt which gives
    // every window of the process the application's class. The window must exist natively.
    virtual bool SetWindowClass(QWindow* window, const QByteArray& instanceName,
                                const QByteArray& className) = 0;

    // Makes the window the active one: restore, raise, focus, and ask the window manager.
    // Returns whether it is active afterwards (as far as can be told at once).
    virtual bool ForceForegroundWindow(QWindow* window) = 0;

    // Marks a full-screen overlay of ours (or clears the mark): WindowAtPoint looks through
    // marked windows, as if they were not there.
    virtual void SetOverlayWindow(QWindow* window, bool isOverlay) = 0;

    // Grabs (or releases) the whole keyboard for the window, so key presses reach it even
    // when the window manager does not give it the focus. True when the grab holds.
    virtual bool GrabKeyboard(QWindow* window) = 0;
    virtual void UngrabKeyboard() = 0;

    // ---- screen ----

    // Monitor rectangles, primary first, then in the system's order.
    virtual QList<QRect> Monitors() const = 0;
    // Bounding rectangle of all monitors (the virtual desktop); empty when unknown.
    virtual QRect DesktopRect() const = 0;
    // Copies the screen rectangle `source` into `target` at `at` (both clipped to the
    // target and to the screen). The target must be Format_RGB32 or ARGB32(_Premultiplied);
    // copied pixels are opaque. False when nothing could be copied.
    virtual bool CopyScreen(const QRect& source, QImage& target, QPoint at) = 0;
    // The faster way to a whole new bitmap of a screen rectangle (Format_RGB32, opaque):
    // `image` becomes that copy, reusing its memory when it came from here and nobody else
    // holds it. False, with `image` untouched, when this way is not available at the moment
    // (the rectangle leaves the screen, or an earlier result is still held): use CopyScreen.
    virtual bool GrabScreenImage(const QRect& source, QImage& image) = 0;
    // A grab of `source` is coming (the caller is about to wait for the screen to settle):
    // get the memory it needs ready now, so the grab itself does not pay for it. Returns
    // quickly; the rest of the work overlaps the caller's wait.
    virtual void PrepareScreenGrab(const QRect& source) = 0;

    // ---- a first frame the display server draws ----

    // Copies the screen rectangle into a picture kept on the display server (no pixels
    // travel). The next GrabScreenImage or CopyScreen of exactly this rectangle reads that
    // copy instead of the screen, so the bitmap and the kept picture are the same picture.
    // False when there is no such picture (the caller's grab then reads the screen).
    virtual bool HoldScreen(const QRect& source) = 0;
    // Shows the kept picture, completed by `frame`, as the first frame of `window` (one of
    // ours: created, not yet shown, exactly over the kept rectangle): the server draws it
    // on the screen itself, and of what the window paints only frame.fromWindow reaches the
    // screen until EndServerFrame. False, with nothing changed, when this cannot be done.
    virtual bool BeginServerFrame(QWindow* window, const ServerFrame& frame) = 0;
    // The window's first paint has gone out: it takes over the whole screen again, the
    // server's picture standing in for every part the window has not sent (the same pixels).
    virtual void EndServerFrame(QWindow* window) = 0;

    // ---- pointer ----

    // Hotspot position on the screen.
    virtual std::optional<QPoint> PointerPosition() = 0;
    // The pointer image; nullopt when it cannot be read. A pointer hidden by another
    // program cannot be told from a shown one here.
    virtual std::optional<PointerImage> ReadPointer() = 0;

    // ---- windows of any program ----

    // The deepest viewable window able to draw (not input-only) that holds the screen point,
    // following the stacking order and window shapes; overlays of ours are looked through.
    // The root window when no other holds the point; 0 on failure.
    virtual WindowId WindowAtPoint(QPoint screen) = 0;
    // The top-level window that holds `window`: the one the window manager manages (the
    // client of a frame), or the child of the root for unmanaged windows. 0 on failure.
    virtual WindowId TopLevelWindow(WindowId window) = 0;
    // The window's rectangle on the screen (its border included); nullopt when it is gone.
    virtual std::optional<QRect> WindowRect(WindowId window) = 0;
    // The window's own shape, as rectangles relative to the window's top-left corner
    // (the border's outer corner). nullopt when the window has none (a plain rectangle) or
    // is gone. A window manager's frame without a shape of its own around a shaped client
    // takes the client's shape extended by the frame (title bar and borders), since that
    // is the outline the user sees.
    virtual std::optional<QList<QRect>> WindowShape(WindowId window) = 0;
    // The window as the user sees it on the desktop: the window manager's frame that holds
    // it (title bar and borders), i.e. the child of the root it lies in; the window itself
    // when that is a child of the root. 0 for the root or on failure.
    virtual WindowId FrameWindow(WindowId window) = 0;
    // Every viewable window able to draw, parents before their children and siblings bottom
    // to top: the order in which they are drawn. Overlays of ours are left out with their
    // children. Empty on failure.
    virtual QList<WindowNode> ViewableWindows() = 0;
    virtual bool IsWindowMaximised(WindowId window) = 0;
    virtual bool WindowHasCaption(WindowId window) = 0;
    // Scroll-bar positions of other programs cannot be read here: always false.
    virtual bool WindowHasScrollBars(WindowId window) = 0;
    virtual QString WindowCaption(WindowId window) = 0;
    virtual WindowId ForegroundWindow() = 0;
    virtual bool SetForegroundWindow(WindowId window) = 0;
    // The native id of one of our windows (0 when it has none yet).
    virtual WindowId NativeId(const QWindow* window) const = 0;

    // ---- synthetic input ----

    virtual bool MovePointer(QPoint screen) = 0;
    virtual bool PressButton(MouseButton button, bool down) = 0;
    // Positive steps turn away from the user (up) or to the right; one step per notch.
    virtual bool Wheel(int steps, Qt::Orientation orientation) = 0;
    // Keeps the pointer inside `screen` until ReleasePointer; false when it cannot.
    virtual bool ConfinePointer(const QRect& screen) = 0;
    virtual void ReleasePointer() = 0;
    // Handles pending events of the display connection (so a move or click takes effect).
    virtual void Sync() = 0;

    // ---- time ----

    // The display server's clock in milliseconds, the clock its input events are stamped
    // with (QInputEvent::timestamp(); it wraps around after 49.7 days), read once the server
    // has handled everything this program sent before the call: input caused by those
    // requests is stamped no later than the answer. Nothing is dispatched meanwhile.
    // nullopt when the clock cannot be read.
    virtual std::optional<std::uint32_t> ServerTime() = 0;
};

// The platform in use; created on first call after the QGuiApplication exists.
IPlatform& Platform();

// Whether a display can be opened before anything tries to (Qt ends the process when it
// cannot): the X server named by DISPLAY answers, or another platform plugin is asked
// for. `why` receives a line for the user when not.
bool DisplayReachable(QString* why);

} // namespace zc::platform
