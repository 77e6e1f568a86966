#pragma once
// The two-pane preview ("大预览窗口"): the picture before and after the save parameters side
// by side over a whole monitor, zoom and scroll position shared by both panes, and a button
// that, held, lays the "after" picture over the left pane for a direct comparison.
#include "output/TwoPanePreviewRequest.h"

#include <QDialog>
#include <QTimer>

class QLabel;
class QPushButton;
class QKeyEvent;

namespace zc {

class ImageView;

class TMyFullPreview : public QDialog {
    Q_OBJECT
  public:
    // Covers `screen` (the main form's monitor).
    TMyFullPreview(QWidget* parent, const QRect& screen);

    void SetRequest(const TwoPanePreviewRequest& request);
    // Writes the sizes, zooms and centres both panes; done once when the window is first shown.
    void Activate();

    double FitZoom() const;
    // The commands of the buttons and keys, on the left pane (the right one follows).
    void ZoomLeftTo(double zoom);
    void BntOriginalSizeClick();
    void BestFitClick();
    void BntZoomInClick();
    void BntZoomOutClick();

    ImageView* ImageEn1 = nullptr;
    ImageView* ImageEn2 = nullptr;
    ImageView* ImageEn3 = nullptr;
    QLabel* oldFileSizeText = nullptr;
    QLabel* NewFileSizeText = nullptr;
    QLabel* ZoomLabel = nullptr;
    QLabel* LabelLeft = nullptr;
    QLabel* LabelRight = nullptr;
    QLabel* Tip1 = nullptr;
    QLabel* Tip2 = nullptr;
    QPushButton* BntClose = nullptr;
    QPushButton* BntOverPreview = nullptr;
    QWidget* Panel1 = nullptr;
    QWidget* ControlPanel = nullptr;
    QWidget* Panel3 = nullptr;
    // 0 idle, 1 while the left pane drives a change, 2 while the right one does.
    int SyncGuard = 0;

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void LayoutPanel1();
    void LayoutPanel3();
    void Sync(ImageView* from, ImageView* to, int mark);
    void UpdateZoomLabel();
    void KeyDown(QKeyEvent* event);
    void Wheel(ImageView* pane, int delta);
    void ShowOverlay(bool show);
    void MouseDown(Qt::MouseButton button);

    TwoPanePreviewRequest request_;
    bool syncing_ = false;
    bool activated_ = false;
    QTimer scrollTimer_;
};

} // namespace zc
