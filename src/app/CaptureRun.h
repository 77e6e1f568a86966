#pragma once
// One capture, from the command that starts it to the end of its delivery: the command,
// whether the panel was showing, the picture and how it looks on its way (caption text, key
// colour, outline), the window to give the focus back to, and where the time went. A run is
// made when a command starts and dropped when it ends, so nothing of one capture is left
// for the next.
#include "app/RequestDelivery.h"
#include "capture/CaptureCommand.h"
#include "settings/UProgramSettings.h"

#include <QElapsedTimer>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QString>

#include <memory>
#include <utility>

namespace zc {

class TFrozenScreenForm;

// The outline of a window or freehand capture, relative to the picture's top-left corner,
// and (0, 0, width, height) of that picture.
struct CaptureShape {
    bool Shaped = false;
    QRegion Region;
    QRect Bounds;
    // Whether the outline still fits a picture of this size (the editor may have changed it).
    bool Fits(QSize size) const {
        return Shaped && QSize(Bounds.x() + Bounds.width(), Bounds.y() + Bounds.height()) == size;
    }
};

// What the caption, the edge effects and the editor know of the picture being decorated.
struct CaptureLook {
    // As typed: lines ended by CR LF; "~" is a confirmed empty caption.
    QString CaptionText;
    // The key colour around a shaped capture, 0x00BBGGRR: white unless the effects need one.
    TColor BackColor = 0xFFFFFF;
    CaptureShape Shape;
};

class CaptureRun {
  public:
    CaptureRun(CaptureCommand command, bool panelWasVisible);
    ~CaptureRun();
    CaptureRun(const CaptureRun&) = delete;
    CaptureRun& operator=(const CaptureRun&) = delete;

    CaptureCommand Command() const { return command_; }
    bool PanelWasVisible() const { return panelWasVisible_; }
    // The active window and the full screen are taken without an overlay.
    bool Direct() const;

    CaptureLook& Look() { return look_; }
    const CaptureLook& Look() const { return look_; }
    void SetShape(bool shaped, const QRegion& region, const QRect& bounds);

    // The finished picture, true colour at the output resolution, waiting for delivery.
    void SetPicture(QImage picture) { picture_ = std::move(picture); }
    bool HasPicture() const { return !picture_.isNull(); }
    QImage TakePicture() { return std::exchange(picture_, QImage()); }
    // The picture without taking it (a shared copy: no pixels are copied).
    QImage PeekPicture() const { return picture_; }

    // The window that had the focus before the capture, given it back afterwards unless a
    // destination keeps the foreground.
    quintptr PreviousForeground = 0;
    bool KeepForeground = false;

    // A capture asked for from outside: its choices, and who waits for the outcome.
    void SetRequest(const CaptureRequest& request, RequestAnswer answer);
    const CaptureRequest* Request() const { return answer_ ? &request_ : nullptr; }
    // Tells whoever waits, once; later calls are ignored. Nothing for the panel's own commands.
    void Answer(ExitCode code, const QString& text);
    bool Answered() const { return answered_; }
    // The request's choice where it made one, else the setting.
    bool WithPointer(bool setting) const {
        return Request() && request_.Pointer ? *request_.Pointer : setting;
    }
    int DelaySeconds(int setting) const {
        return Request() && request_.DelaySeconds ? *request_.DelaySeconds : setting;
    }
    bool Decorated() const { return !(Request() && request_.NoEffects); }

    // The overlay made while the panel hides, for this run's command only.
    void SetAheadForm(std::unique_ptr<TFrozenScreenForm> form);
    bool AheadFormAsked() const { return aheadAsked_; }
    std::unique_ptr<TFrozenScreenForm> TakeAheadForm();
    void DropAheadForm();

    // Milliseconds since the run started, at the end of the panel's waits and of the grab.
    void MarkHidden() { hiddenMs_ = clock_.elapsed(); }
    void MarkCaptured() { capturedMs_ = clock_.elapsed(); }
    // "capture N: hide+wait …, grab+load …, delivery …" for the benchmarks.
    QString TimingLine() const;

  private:
    CaptureCommand command_;
    bool panelWasVisible_;
    CaptureRequest request_;
    RequestAnswer answer_;
    bool answered_ = false;
    CaptureLook look_;
    QImage picture_;
    std::unique_ptr<TFrozenScreenForm> aheadForm_;
    bool aheadAsked_ = false;
    QElapsedTimer clock_;
    qint64 hiddenMs_ = 0, capturedMs_ = 0;
};

} // namespace zc
