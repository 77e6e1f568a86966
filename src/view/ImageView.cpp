/*
 * Implements the image view's state handling: the image and its display copy, zoom and scroll
 * offsets with the scroll bars kept in step, view/bitmap coordinate conversion, selection calls,
 * update locking and the forwarding of wheel and key events. SetImage, Clear, RemoveAlphaChannel
 * and proc_'s callback all end in ImageChanged, which marks the display copy stale, cancels drags
 * and resyncs the bars before telling the owner. Zoom, scroll and resize all pass through
 * SyncScrollBars, which clamps the offsets to the current extent.
 */
#include "view/ImageView.h"

#include "util/Guarded.h"
#include "view/Cursors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace zc {

ImageView::ImageView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    // The scroll bars stay, shown disabled while the image fits, so the fit zoom does not
    // change as they come and go.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // With tracking on, mouse moves with no button held also reach mouseMoveEvent.
    viewport()->setMouseTracking(true);
    // With WA_OpaquePaintEvent set, Qt does not erase the viewport before each paint.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // proc_'s Changed callback goes to ImageChanged, so its edits refresh the display and notify
    // the owner like any other change.
    proc_.Changed = [this] { ImageChanged(); };
    antsTimer_.setInterval(200);
    connect(&antsTimer_, &QTimer::timeout, this, [this] {
        // The marching-ants phase cycles through 0..7 every 200 ms; the view repaints only while
        // there is a selection and the widget is visible.
        antsOffset_ = (antsOffset_ + 1) % 8;
        if (sel_.IsSelected() && isVisible())
            Update();
    });
    // Undo snapshots are compressed once the changed image is on screen.
    compactTimer_.setSingleShot(true);
    compactTimer_.setInterval(50);
    connect(&compactTimer_, &QTimer::timeout, this, [this] { Guarded([&] { proc_.CompactSnapshots(); }); });
    autoScrollTimer_.setInterval(40);
    connect(&autoScrollTimer_, &QTimer::timeout, this, [this] { Guarded([&] { AutoScrollTick(); }); });
}

ImageView::~ImageView() = default;

// ---- image ----

void ImageView::SetImage(const QImage& image) {
    // The old selection belongs to the previous picture and is dropped.
    image_ = imaging::ToEditableFormat(image);
    sel_.Clear();
    ImageChanged();
}

void ImageView::Clear() {
    image_ = QImage();
    sel_.Clear();
    ImageChanged();
}

void ImageView::RemoveAlphaChannel() {
    if (!image_.hasAlphaChannel())
        return;
    QImage out = image_.convertToFormat(QImage::Format_RGB32);
    imaging::RequireAllocated(out);
    image_ = std::move(out);
    ImageChanged();
}

void ImageView::SetMarks(const QList<QRect>& marks, int current) {
    if (marks == marks_ && current == currentMark_)
        return;
    marks_ = marks;
    // An out-of-range current index becomes -1, so no mark is drawn stronger.
    currentMark_ = current >= 0 && current < marks_.size() ? current : -1;
    Update();
}

void ImageView::ImageChanged() {
    // This only sets a flag; RebuildDisplay does the recomposing, not each change.
    displayDirty_ = true;
    marks_.clear();
    currentMark_ = -1;
    // Any drag in progress is cancelled, since its press points refer to the old image.
    drag_ = Drag::None;
    // Starting the single-shot timer again restarts its 50 ms, so a burst of changes compacts only
    // once.
    if (proc_.HasDeferredSnapshots())
        compactTimer_.start();
    // The image size may have changed the extent, so the offsets are clamped again.
    SyncScrollBars();
    Update();
    emit ImageChange();
    emit ViewChange();
}

void ImageView::RebuildDisplay() {
    displayDirty_ = false;
    if (image_.isNull()) {
        display_ = QImage();
    } else if (image_.hasAlphaChannel()) {
        // Transparent pixels show the view's background, composed once per change.
        display_ = QImage(image_.size(), QImage::Format_RGB32);
        // If the allocation fails, display_ stays null instead of being painted into.
        if (!display_.isNull()) {
            display_.fill(background_);
            QPainter p(&display_);
            p.drawImage(0, 0, image_);
        }
    } else {
        display_ = image_; // shared, no copy
    }
    pyramid_.Reset(display_);
}

void ImageView::SetBackground(const QColor& c) {
    if (c == background_)
        return;
    background_ = c;
    // Only a transparent image lets the background show through, so only then does display_ need
    // recomposing.
    if (image_.hasAlphaChannel())
        displayDirty_ = true;
    Update();
}

// ---- zoom and scrolling ----

QSize ImageView::Extent() const {
    if (image_.isNull())
        return {0, 0};
    // Each side is at least 1 view pixel: a 3-pixel-wide image at 10 % rounds 0.3 down to 0 and is
    // kept at 1.
    return {std::max(1, int(std::lround(image_.width() * Scale()))),
            std::max(1, int(std::lround(image_.height() * Scale())))};
}

int ImageView::MaxViewX() const {
    // This is zero when the zoomed image fits, which pins the offset for that axis to 0.
    return std::max(0, Extent().width() - viewport()->width());
}
int ImageView::MaxViewY() const {
    return std::max(0, Extent().height() - viewport()->height());
}

QPointF ImageView::Origin() const {
    const QSize e = Extent();
    const QSize v = viewport()->size();
    // For example, an extent of 300 in a 500-wide viewport gives origin x = 100, which centres the
    // image; an extent of 800 gives origin -viewX_.
    const double ox = e.width() < v.width() ? (v.width() - e.width()) / 2 : -viewX_;
    const double oy = e.height() < v.height() ? (v.height() - e.height()) / 2 : -viewY_;
    return {ox, oy};
}

QRectF ImageView::ImageRectOnView() const {
    return {Origin(), QSizeF(Extent())};
}

void ImageView::SetViewXY(int x, int y) {
    x = std::clamp(x, 0, MaxViewX());
    y = std::clamp(y, 0, MaxViewY());
    if (x == viewX_ && y == viewY_)
        return;
    viewX_ = x;
    viewY_ = y;
    SyncScrollBars();
    Update();
    emit ViewChange();
}

void ImageView::SyncScrollBars() {
    // The flag makes scrollContentsBy ignore the value changes caused by setRange and setValue
    // here, which would otherwise call SetViewXY back.
    syncingBars_ = true;
    viewX_ = std::clamp(viewX_, 0, MaxViewX());
    viewY_ = std::clamp(viewY_, 0, MaxViewY());
    const QSize v = viewport()->size();
    horizontalScrollBar()->setRange(0, MaxViewX());
    horizontalScrollBar()->setPageStep(std::max(1, v.width()));
    horizontalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setValue(viewX_);
    // When the axis fits, its bar stays visible but disabled.
    horizontalScrollBar()->setEnabled(MaxViewX() > 0);
    verticalScrollBar()->setRange(0, MaxViewY());
    verticalScrollBar()->setPageStep(std::max(1, v.height()));
    verticalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setValue(viewY_);
    verticalScrollBar()->setEnabled(MaxViewY() > 0);
    syncingBars_ = false;
}

// Scrolling by the user arrives here; the offsets come from the bar values, not from dx and dy.
void ImageView::scrollContentsBy(int, int) {
    if (syncingBars_)
        return;
    Guarded([&] { SetViewXY(horizontalScrollBar()->value(), verticalScrollBar()->value()); });
}

void ImageView::SetZoom(double zoom) {
    ZoomAt(viewport()->width() / 2, viewport()->height() / 2, zoom);
}

void ImageView::ZoomAt(int x, int y, double zoom) {
    // A zoom of zero, below zero or NaN fails zoom > 0 and is ignored.
    if (!(zoom > 0) || zoom == zoom_)
        return;
    const QPointF o = Origin();
    // This is the bitmap point under (x, y) at the old scale. For example, at 100 % with origin
    // (0,0), a click at (200,150) gives that same bitmap point; at 200 % in a 400×300 viewport the
    // offsets become 400-200 = 200 and 300-150 = 150.
    const double bx = (x - o.x()) / Scale(), by = (y - o.y()) / Scale();
    zoom_ = zoom;
    const double s = Scale();
    viewX_ = int(std::lround(bx * s - viewport()->width() / 2.0));
    viewY_ = int(std::lround(by * s - viewport()->height() / 2.0));
    // SyncScrollBars clamps these offsets, so a point near the image edge may not end up exactly
    // centred.
    SyncScrollBars();
    Update();
    emit ViewChange();
}

void ImageView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    Guarded([&] {
        SyncScrollBars();
        emit ViewChange();
    });
}

// ---- coordinates ----

int ImageView::XScr2Bmp(int x) const {
    // floor, not truncation: at 200 %, a view point one pixel left of the origin gives -0.5, which
    // becomes -1, not 0.
    return int(std::floor((x - Origin().x()) / Scale()));
}
int ImageView::YScr2Bmp(int y) const {
    return int(std::floor((y - Origin().y()) / Scale()));
}
double ImageView::XBmp2Scr(double x) const {
    return Origin().x() + x * Scale();
}
double ImageView::YBmp2Scr(double y) const {
    return Origin().y() + y * Scale();
}

QPoint ImageView::BitmapPointAt(QPoint v, bool clampToImage) const {
    QPoint p(XScr2Bmp(v.x()), YScr2Bmp(v.y()));
    // Clamping keeps a drag beyond the edge on the nearest edge pixel; a null image is left
    // unclamped.
    if (clampToImage && !image_.isNull()) {
        p.setX(std::clamp(p.x(), 0, image_.width() - 1));
        p.setY(std::clamp(p.y(), 0, image_.height() - 1));
    }
    return p;
}

// ---- mode, cursor, lock ----

void ImageView::SetMode(MouseMode mode) {
    if (mode == mode_)
        return;
    mode_ = mode;
    drag_ = Drag::None;
    Update();
}

void ImageView::SetViewCursor(int id) {
    cursorId_ = id;
    // The two standard ids map to Qt's own cursors; any other id goes to the cursor table, which
    // gives the arrow for unknown ids.
    if (id == kCursorDefault)
        viewport()->setCursor(Qt::ArrowCursor);
    else if (id == kCursorCross)
        viewport()->setCursor(Qt::CrossCursor);
    else
        viewport()->setCursor(CursorById(id));
}

void ImageView::UnlockUpdate() {
    // An unlock at count zero is ignored; the last of several nested unlocks repaints once to
    // catch up on updates skipped while locked.
    if (lock_ > 0 && --lock_ == 0)
        Update();
}

void ImageView::Update() {
    if (lock_ == 0)
        viewport()->update();
}

// ---- selection ----

void ImageView::Select(int x1, int y1, int x2, int y2) {
    sel_.SetRectangle(QRect(QPoint(x1, y1), QPoint(x2, y2)));
    Update();
    emit SelectionChange();
}

void ImageView::SelectEllipse(int x1, int y1, int x2, int y2) {
    sel_.SetEllipse(QRect(QPoint(x1, y1), QPoint(x2, y2)));
    Update();
    emit SelectionChange();
}

void ImageView::SelectPolygon(const QPolygon& points) {
    sel_.SetPolygon(points);
    Update();
    emit SelectionChange();
}

void ImageView::Deselect() {
    sel_.Clear();
    drag_ = Drag::None;
    Update();
    emit SelectionChange();
}

void ImageView::InvertSelection() {
    // Without a selection there is nothing to invert, and no signal is sent.
    if (!sel_.IsSelected())
        return;
    sel_.Invert();
    Update();
    emit SelectionChange();
}

// ---- events passed on ----

void ImageView::wheelEvent(QWheelEvent* event) {
    // The base handler is never called, so the wheel does not scroll the bars itself; it is only
    // reported.
    event->accept();
    Guarded([&] {
        const int delta = event->angleDelta().y();
        // Movement that is only horizontal has a vertical delta of 0 and is not reported.
        if (delta != 0)
            emit ViewWheel(delta, event->modifiers(), event->position().toPoint());
    });
}

void ImageView::keyPressEvent(QKeyEvent* event) {
    Guarded([&] { emit ViewKeyDown(event); });
}

void ImageView::keyReleaseEvent(QKeyEvent* event) {
    Guarded([&] { emit ViewKeyUp(event); });
}

} // namespace zc
