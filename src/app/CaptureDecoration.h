#pragma once
// What a capture gets on its way to its destination: the caption prompt, the edge effects
// and the caption bar, each by the settings in force. The panel's captures use it unforced
// (each step acts only when its setting is on); the editor's caption command forces it.
#include "app/CaptureRun.h"

#include <QDateTime>
#include <QRect>

#include <functional>

class QImage;
class QWidget;

namespace zc {

class TProgramSettings;

class CaptureDecoration {
  public:
    struct Services {
        // The caption as typed, or an empty string when cancelled; empty: the prompt form.
        std::function<QString(QWidget* parent, bool appWindow)> CaptionPrompt;
        std::function<QDateTime()> Now;
        // Where the caption options open.
        std::function<QRect()> PanelMonitor;
    };

    CaptureDecoration(TProgramSettings& settings, QWidget* panel, Services services);

    // `appWindow`: the prompt stands on its own over a capture overlay; otherwise it belongs
    // to the active window (the editor).
    void AskCaptionText(CaptureLook& look, bool appWindow, bool force);
    void ApplyEdgeEffects(const CaptureLook& look, QImage& bitmap, bool force);
    void ApplyCaption(CaptureLook& look, QImage& bitmap, bool force);

  private:
    TProgramSettings& settings_;
    QWidget* panel_;
    Services sv_;
};

} // namespace zc
