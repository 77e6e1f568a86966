#pragma once
// The editor's image view: one image, zoomed and scrolled, with an interactive selection
// and a processing object that owns the undo and redo lists.
//
// Coordinates: "view" points are viewport pixels; "bitmap" points are image pixels. Scroll
// offsets are view pixels, clamped to 0..max on every assignment. When the zoomed image is
// smaller than the viewport it is centred and the offset along that axis is 0.
//
// The view handles the left button itself (pan, selection, zoom rectangle). It reports
// every mouse, wheel and key event to its owner through signals and does nothing else with
// the wheel, the keys or the right button: the frame decides those.
#include "imaging/ImageProc.h"
#include "imaging/ImagePyramid.h"
#include "imaging/SelectionArea.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QList>
#include <QPolygon>
#include <QRect>
#include <QTimer>

#include <array>

namespace zc {

// Standard cursors by the numbers the program's cursor table uses next to its own ids.
inline constexpr int kCursorDefault = 0;
inline constexpr int kCursorCross = -3;

class ImageView : public QAbstractScrollArea {
    Q_OBJECT
  public:
    enum class MouseMode { Pan, SelectRect, SelectEllipse, SelectPolygon, ZoomRect };

    explicit ImageView(QWidget* parent = nullptr);
    ~ImageView() override;

    // ---- the image ----
    const QImage& Bitmap() const { return image_; }
    // For direct pixel work; call ImageChanged() afterwards.
    QImage& MutableBitmap() { return image_; }
    // Replaces the image without an undo step; drops the selection. Converts to 32 bits.
    void SetImage(const QImage& image);
    void Clear();
    // No image, or one of at most 1 × 1 pixel.
    bool IsEmpty() const { return image_.width() <= 1 && image_.height() <= 1; }
    bool HasAlphaChannel() const { return image_.hasAlphaChannel(); }
    void RemoveAlphaChannel();
    // Refreshes what is drawn from the image and tells the owner.
    void ImageChanged();
    imaging::ImageProc& Proc() { return proc_; }

    // ---- zoom and scrolling ----
    double Zoom() const { return zoom_; }
    // Keeps the bitmap point at the centre of the view; the same value does nothing.
    void SetZoom(double zoom);
    // Keeps the bitmap point under (x, y) and scrolls so that it lands in the view centre.
    void ZoomAt(int x, int y, double zoom);
    int ViewX() const { return viewX_; }
    int ViewY() const { return viewY_; }
    void SetViewX(int x) { SetViewXY(x, viewY_); }
    void SetViewY(int y) { SetViewXY(viewX_, y); }
    void SetViewXY(int x, int y);
    int MaxViewX() const;
    int MaxViewY() const;
    // Size of the zoomed image in view pixels.
    QSize Extent() const;

    // ---- mouse mode and cursor ----
    MouseMode Mode() const { return mode_; }
    void SetMode(MouseMode mode);
    int ViewCursor() const { return cursorId_; }
    void SetViewCursor(int id);

    // ---- selection ----
    bool Selected() const { return sel_.IsSelected(); }
    // Inclusive bitmap box: left()..right(), top()..bottom(). Empty without a selection.
    QRect SelectionBox() const { return sel_.BoundingBox(image_.size()); }
    const imaging::SelectionArea& Selection() const { return sel_; }
    void Select(int x1, int y1, int x2, int y2);
    void SelectEllipse(int x1, int y1, int x2, int y2);
    void SelectPolygon(const QPolygon& points);
    void Deselect();
    void InvertSelection();
    int PolygonPointCount() const { return sel_.PolygonPointCount(); }

    // ---- coordinates ----
    int XScr2Bmp(int x) const;
    int YScr2Bmp(int y) const;
    double XBmp2Scr(double x) const;
    double YBmp2Scr(double y) const;

    // ---- marks: frames shown over the picture, never part of it ----
    // Bitmap rectangles (recognised lines of text, say); `current` (an index, or -1) is drawn
    // stronger. Any change of the image drops them: they describe the picture they came from.
    void SetMarks(const QList<QRect>& marks, int current = -1);
    const QList<QRect>& Marks() const { return marks_; }
    int CurrentMark() const { return currentMark_; }

    // ---- drawing ----
    void LockUpdate() { ++lock_; }
    void UnlockUpdate();
    int LockCount() const { return lock_; }
    void Update(); // repaint unless locked
    QColor Background() const { return background_; }
    void SetBackground(const QColor& c);
    // Brightness of the area outside the selection, 0..1.
    double OutsideBrightness = 0.7;
    // A zoom below 100 % that needs a shrunk level not built yet is first drawn roughly
    // from the nearest level there is, and smoothly once the level is built right after:
    // a viewer then shows a big picture at once instead of after the shrinking.
    bool DraftWhileShrinking = false;

  signals:
    void ViewChange();
    void ImageChange();
    void SelectionChanging();
    void SelectionChange();
    void ViewMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint pos);
    void ViewMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, QPoint pos);
    void ViewMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint pos);
    void ViewDblClick(QPoint pos);
    // Positive: away from the user (up).
    void ViewWheel(int delta, Qt::KeyboardModifiers mods, QPoint pos);
    void ViewKeyDown(QKeyEvent* event);
    void ViewKeyUp(QKeyEvent* event);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

  private:
    enum class Drag { None, Pan, NewShape, Move, Resize, Polygon, ZoomRect };

    double Scale() const { return zoom_ / 100.0; }
    QPointF Origin() const; // view position of bitmap (0, 0)
    QRectF ImageRectOnView() const;
    QPoint BitmapPointAt(QPoint viewPos, bool clampToImage) const;
    void SyncScrollBars();
    void RebuildDisplay();
    void PaintImage(QPainter& p, const QRect& area);
    void PaintSelection(QPainter& p);
    void PaintMarks(QPainter& p);
    int HandleAt(QPoint viewPos) const;
    QRectF SelectionRectOnView() const;
    // The eight sizing handles' centres on the view, in HandleAt's numbering: the corners
    // clockwise from top-left, then the edge middles top, right, bottom, left.
    std::array<QPointF, 8> SelectionHandles() const;
    void DragTo(QPoint viewPos);
    void FinishDrag(QPoint viewPos);
    void AutoScrollTick();
    void SetShape(const QRect& box);

    QImage image_;
    imaging::SelectionArea sel_;
    imaging::ImageProc proc_{&image_, &sel_};
    QList<QRect> marks_;
    int currentMark_ = -1;
    QImage display_; // what is drawn: the image, or it composed over the background
    imaging::ImagePyramid pyramid_;
    bool displayDirty_ = true;

    double zoom_ = 100;
    int viewX_ = 0, viewY_ = 0;
    bool syncingBars_ = false;
    MouseMode mode_ = MouseMode::SelectRect;
    int cursorId_ = kCursorDefault;
    int lock_ = 0;
    QColor background_{200, 200, 200};

    Drag drag_ = Drag::None;
    QPoint pressView_, lastView_;
    QPoint pressBitmap_;
    int pressViewX_ = 0, pressViewY_ = 0;
    QRect pressBox_;
    int handle_ = -1;
    QPolygon polygon_;
    bool dragMoved_ = false;
    QTimer antsTimer_;
    int antsOffset_ = 0;
    QTimer autoScrollTimer_;
    QTimer compactTimer_;
    bool refinePending_ = false;
};

} // namespace zc
