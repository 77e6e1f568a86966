#pragma once
// The product's own thin layer over the desktop system. Everything outside src/platform/
// talks to the display through these interfaces and never includes an X11 header.
//
// Implementations: "x11" (Xorg/Xvfb through xcb on Qt's own connection) and "null"
// (no display services: fixture screen, no-op keys; for tests). The loader picks x11 when
// Qt runs on xcb, null otherwise; the environment variable ZC_PLATFORM overrides.
#include <QByteArray>
#include <QRect>
#include <QString>

class QWindow;

namespace zc::platform {

struct Capabilities {
    bool windowClass = false;  // can set the X11 class of a single window
    bool foreground = false;   // can read and set the active window
};

class IPlatform {
public:
    virtual ~IPlatform() = default;
    virtual QString Name() const = 0;
    virtual Capabilities Caps() const = 0;

    // Gives one window its own class (instance and class name), unlike Qt which gives
    // every window of the process the application's class. The window must exist natively.
    virtual bool SetWindowClass(QWindow* window, const QByteArray& instanceName, const QByteArray& className) = 0;

    // Makes the window the active one: restore, raise, focus, and ask the window manager.
    // Returns whether it is active afterwards (as far as can be told at once).
    virtual bool ForceForegroundWindow(QWindow* window) = 0;
};

// The platform in use; created on first call after the QGuiApplication exists.
IPlatform& Platform();

} // namespace zc::platform
