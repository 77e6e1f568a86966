#pragma once
// What a capture form or screen tool asks of the capture panel: the caption question, the
// edge effects and the caption bar, the key colour around a shaped capture and the
// outline of that shape; for the screen tools, the capture sound and the panel's monitor.
// The panel lives in a later folder than the forms, so it fills this in and hands it to
// every form that takes it (ICaptureServicesUser) before running the form. Empty functions
// do nothing.
#include "settings/UProgramSettings.h"

#include <QImage>
#include <QRect>
#include <QRegion>

#include <functional>

class QWidget;

namespace zc {

struct TCaptureServices {
    // The settings the forms read (UseCaption, UseEffects, UseDropShadow, UseTornEdge);
    // the freehand capture switches UseTornEdge off around its effects and back.
    TProgramSettings* Settings = nullptr;
    // The caption prompt, shown over `overlay` (the form is still on the screen).
    std::function<void(QWidget* overlay)> AskCaptionText;
    // Both without forcing: each acts only when its setting is on.
    std::function<void(QImage&)> ApplyEdgeEffects;
    std::function<void(QImage&)> ApplyCaption;
    // CaptureBackColor (0x00BBGGRR).
    std::function<void(TColor)> SetCaptureBackColor;
    // CaptureShaped, CaptureRegion and CaptureRegionBounds: the outline relative to the
    // result's top-left and (0, 0, width, height) of the result; shaped false clears them.
    std::function<void(bool shaped, const QRegion& region, const QRect& bounds)> SetCaptureShape;
    // The monitor that shows the panel, desktop-relative: the magnifiers and the colour
    // picker's panel sit in its corners. Empty: the primary monitor.
    QRect PanelMonitor;
    // The capture sound (when the settings ask for it and there is a sound device).
    std::function<void()> PlayCaptureSound;
    // Centres a dialog on the panel's monitor (the colour picker's result).
    std::function<void(QWidget* form)> CenterOnPanelMonitor;
};

class ICaptureServicesUser {
  public:
    virtual ~ICaptureServicesUser() = default;
    virtual void SetCaptureServices(TCaptureServices services) = 0;
};

// RGB as the panel stores colours (0x00BBGGRR).
constexpr TColor ToTColor(QRgb rgb) {
    return TColor((qBlue(rgb) << 16) | (qGreen(rgb) << 8) | qRed(rgb));
}

} // namespace zc
