#include "capture/UCaptureWindows.h"

#include "capture/UCaptureZoomPanels.h"
#include "util/Guarded.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace zc {

namespace {

constexpr int kFrameWidth = 4;
const QColor kFrameColour(255, 0, 0);

} // namespace

TCaptureWindows::TCaptureWindows() : TCaptureWindows(platform::Platform()) {}

TCaptureWindows::TCaptureWindows(platform::IPlatform& platform, QWidget* parent)
    : TFrozenScreenForm(parent), platform_(platform) {
    setWindowTitle(QStringLiteral("捕捉窗口"));
    setCursor(Qt::PointingHandCursor);
    // Before the form is shown, so that it hides nothing it would then find; a form made
    // while the panel hides reads them once the panel is gone.
    if (!MadeAhead())
        ReadDesktop();
}

void TCaptureWindows::ReadDesktop() {
    Guarded([&] {
        DesktopOrigin = platform_.DesktopRect().topLeft();
        EnumerateWindows();
    });
}

TCaptureWindows::~TCaptureWindows() {
    FreeWindowList();
}

void TCaptureWindows::FreeWindowList() {
    Highlighted = nullptr;
    WindowList.clear();
    HitGrid.Clear();
}

void TCaptureWindows::EnumerateWindows() {
    FreeWindowList();
    const QRect desk = platform_.DesktopRect();
    HitGrid.Build(platform_.ViewableWindows(), desk);
    WindowList = HitGrid.Objects();
}

const TMyWinObject* TCaptureWindows::WindowAtPoint(QPoint point) const {
    const auto it = WindowList.find(HitGrid.At(point));
    return it == WindowList.end() ? nullptr : &it.value();
}

QRegion TCaptureWindows::FrameOf(const TMyWinObject& object) {
    const QRegion& r = object.Region;
    const int w = kFrameWidth;
    // What stays of the outline when it shrinks by the frame's width on every side.
    const QRegion core =
        r & r.translated(w, 0) & r.translated(-w, 0) & r.translated(0, w) & r.translated(0, -w);
    return r - core;
}

QRegion TCaptureWindows::EraseArea(const TMyWinObject& object) {
    // The frame lies inside the outline, so repainting exactly the frame takes it away,
    // also at the desktop's right and bottom edges, and nothing more is painted per move.
    return FrameOf(object);
}

void TCaptureWindows::OverlayMouseMove(QPointF widgetPos) {
    // The grid and the outlines are in the picture's (the screen's) pixels.
    const TMyWinObject* o = WindowAtPoint(overlay::ToImage(FrozenScreen, widgetPos));
    if (!o || o->Region.isEmpty() || o == Highlighted)
        return;
    QRegion dirty = FrameOf(*o);
    if (Highlighted)
        dirty += EraseArea(*Highlighted);
    Highlighted = o;
    repaint(overlay::ToWidget(FrozenScreen, dirty) & QRegion(rect()));
}

TFrozenScreenForm::TFirstFeedback TCaptureWindows::FirstFeedback() const {
    TFirstFeedback f;
    if (Highlighted) {
        f.filled = FrameOf(*Highlighted);
        f.fillColour = kFrameColour.rgb();
    }
    return f;
}

void TCaptureWindows::paintEvent(QPaintEvent* e) {
    Guarded([&] {
        QPainter p(this);
        // Only the strips that changed, at any pixel ratio: a move repaints the old and the
        // new frame.
        overlay::PaintFrozen(p, FrozenScreen, e->region());
        const qreal dpr = overlay::PixelRatio(FrozenScreen);
        if (Highlighted) {
            p.scale(1 / dpr, 1 / dpr);
            p.setClipRegion(FrameOf(*Highlighted));
            p.fillRect(Highlighted->Bounds, kFrameColour);
        }
    });
}

void TCaptureWindows::OverlayLeftRelease(QMouseEvent*) {
    if (!Highlighted)
        return;
    CutHighlighted();
}

void TCaptureWindows::CutHighlighted() {
    const TMyWinObject object = *Highlighted;
    if (services_.AskCaptionText && services_.Settings && services_.Settings->UseCaption)
        services_.AskCaptionText(this);
    const QRgb back = services_.Settings ? ShapedCaptureBackground(*services_.Settings) : QRgb(0xFFFFFFFFu);
    if (services_.SetCaptureBackColor)
        services_.SetCaptureBackColor(ToTColor(back));
    TShapedCut cut = CutWindowShape(FrozenScreen, object, back);
    if (cut.image.isNull()) {
        // Nothing of the window lies on the desktop: nothing to deliver.
        CloseWithoutResult();
        return;
    }
    if (services_.SetCaptureShape)
        services_.SetCaptureShape(true, cut.region, QRect(QPoint(0, 0), cut.image.size()));
    if (services_.ApplyEdgeEffects)
        services_.ApplyEdgeEffects(cut.image);
    if (services_.ApplyCaption)
        services_.ApplyCaption(cut.image);
    CloseWithResult(std::move(cut.image));
}

} // namespace zc
