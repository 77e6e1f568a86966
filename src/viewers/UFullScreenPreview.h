#pragma once
// The full-screen viewer ("全屏预览"): one picture on a borderless top-most window over the
// panel's monitor. Keys and the wheel walk the zoom ladder, dragging pans, the left button
// held over a fitted picture shows a magnifying lens, and an information panel slides in at
// the right edge. Esc, the middle button, a right click or a double click close it.
#include "viewers/ViewedFile.h"

#include <QDialog>
#include <QImage>

#include <memory>

class QLabel;
class QPropertyAnimation;
class QTableWidget;
class QTabWidget;

namespace zc {

class ImageView;
class TLensPanel;

class TFullScreenPreview : public QDialog {
    Q_OBJECT
  public:
    // Covers `screen`'s geometry (the panel's monitor).
    TFullScreenPreview(QWidget* parent, const QRect& screen);
    ~TFullScreenPreview() override;

    // Takes the picture and its file data, and writes the information panel.
    void LoadImage(const ViewedFile& file);
    bool IsEmpty() const;
    // Fit zoom, centred; the view is ready to be shown.
    void ZoomToFit();

    double FillZoom() const;
    double FitZoom() const;
    double NextZoomUp() const;
    double NextZoomDown() const;
    // Re-reads the lens ratio, size and shape from the settings.
    void ReadLensSettings();

    ImageView* ImageEn = nullptr;
    QWidget* InfoPanel = nullptr;
    QTabWidget* InfoTabs = nullptr;
    QTableWidget* ExifGrid = nullptr;
    TLensPanel* Lens = nullptr;
    bool Magnifying() const { return magnifying_; }
    double LensRatioNow() const { return lensRatio_; }
    const QImage& LensImage() const { return lensImage_; }
    // The file lines as shown, top to bottom.
    QStringList FileInfoLines() const;

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void ViewKeyDown(QKeyEvent* event);
    void ViewKeyUp(QKeyEvent* event);
    void ViewWheel(int delta, Qt::KeyboardModifiers mods, QPoint pos);
    void ViewMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint pos);
    void ViewMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, QPoint pos);
    void ViewMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint pos);
    void ZoomTo(double zoom);
    void ScrollBy(int dx, int dy);
    void UpdateCursor();
    void StartLens(QPoint pos);
    void MoveLens(QPoint pos);
    void StopLens();
    void PrepareLensImage();
    QRect ImageRectOnView() const;
    void ShowFileInfo();
    void PlaceInfoPanel();
    void SlideInfoPanel(bool in);
    void OpenSettings();

    ViewedFile file_;
    QList<QLabel*> infoValues_;
    std::unique_ptr<QPropertyAnimation> slide_;
    bool infoShown_ = false;
    bool fitOnShow_ = false;
    bool buttonDown_ = false;
    bool panning_ = false;
    bool magnifying_ = false;
    bool pointerConfined_ = false;
    bool pointerHidden_ = false;
    double configuredRatio_ = 2.0;
    int lensEdge_ = 0;
    int lensShape_ = 1;
    bool smooth_ = true;
    double lensRatio_ = 1;
    QImage lensImage_;
    bool lensReady_ = false;
};

} // namespace zc
