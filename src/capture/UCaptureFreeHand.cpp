#include "capture/UCaptureFreeHand.h"

#include "capture/UCaptureGeometry.h"
#include "capture/UCaptureZoomPanels.h"
#include "platform/PlatformApi.h"
#include "util/Guarded.h"
#include "view/Cursors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace zc {

namespace {

constexpr QRgb kCaptureKeyColour = 0xFF114DB1u; // RGB(17,77,177)
constexpr int kCloseDelayMs = 100;

// Puts a setting back however the code between leaves.
class RestoreBool {
  public:
    explicit RestoreBool(bool& value) : value_(value), saved_(value) {}
    ~RestoreBool() { value_ = saved_; }
    RestoreBool(const RestoreBool&) = delete;
    RestoreBool& operator=(const RestoreBool&) = delete;

  private:
    bool& value_;
    bool saved_;
};

} // namespace

TCaptureFreeHand::TCaptureFreeHand(QWidget* parent) : TFrozenScreenForm(parent) {
    setWindowTitle(QStringLiteral("捕捉手绘"));
    setObjectName(QStringLiteral("CaptureFreeHand"));
    setCursor(CursorById(crFreeHand));
    closeTimer_.setSingleShot(true);
    connect(&closeTimer_, &QTimer::timeout, this,
            [this] { Guarded([&] { CloseWithResult(std::move(pendingResult_)); }); });
    Guarded([&] {
        zoom_ = std::make_unique<TCaptureZoomPanels>(
            this, FrozenScreen,
            std::array<QString, 5>{QStringLiteral("- 点击并/或拖曳鼠标左键来定义任意区域"),
                                   QStringLiteral("- 空格键确认路径中的点"),
                                   QStringLiteral("- 按 Enter 键或鼠标双击来关闭路径"),
                                   QStringLiteral("- 方向键移动"), QStringLiteral("- 按 Esc 键取消")});
    });
}

TCaptureFreeHand::~TCaptureFreeHand() = default;

void TCaptureFreeHand::SetCaptureServices(TCaptureServices services) {
    services_ = std::move(services);
    if (zoom_ && !services_.PanelMonitor.isEmpty())
        zoom_->PlaceOn(services_.PanelMonitor);
}

void TCaptureFreeHand::showEvent(QShowEvent* e) {
    TFrozenScreenForm::showEvent(e);
    Guarded([&] {
        // The clean desktop, before any figure goes into the picture.
        if (FrozenScreen.format() != QImage::Format_RGB32 && !FrozenScreen.isNull()) {
            const double ratio = FrozenScreen.devicePixelRatio();
            FrozenScreen = FrozenScreen.convertToFormat(QImage::Format_RGB32);
            FrozenScreen.setDevicePixelRatio(ratio);
        }
        workBitmap_ = FrozenScreen.copy();
    });
}

void TCaptureFreeHand::Damage(const QRegion& imageArea) {
    if (!imageArea.isEmpty())
        update(overlay::ToWidget(FrozenScreen, imageArea));
}

QRegion TCaptureFreeHand::XorRubberLine() {
    if (!rubber_ || rubber_->first == rubber_->second)
        return {};
    // From the pointer to the vertex, the vertex's own pixel left alone: it belongs to the
    // segment before it.
    const std::vector<QPoint> pixels = LinePixels(rubber_->second, rubber_->first);
    XorPixels(FrozenScreen, pixels);
    return LineDamage(rubber_->second, rubber_->first);
}

QRegion TCaptureFreeHand::XorMarkerAt() {
    return marker_ ? XorMarker(FrozenScreen, *marker_) : QRegion();
}

void TCaptureFreeHand::AddVertex(QPoint p) {
    Damage(XorRubberLine());
    rubber_.reset();
    if (!path_.empty() && path_.back() == p)
        return;
    if (!path_.empty()) {
        // The segment to the new vertex stays drawn.
        XorPixels(FrozenScreen, LinePixels(p, path_.back()));
        Damage(LineDamage(p, path_.back()));
    }
    path_.push_back(p);
    if (marker_) {
        XorMarkerAt();
        marker_.reset();
    }
}

void TCaptureFreeHand::OverlayMouseMove(QPointF widgetPos) {
    if (finishing_)
        return;
    const QPoint p = overlay::ToImage(FrozenScreen, widgetPos);
    if (zoom_)
        zoom_->Follow(p);
    Damage(XorRubberLine());
    rubber_.reset();
    if (zoom_)
        zoom_->SetReadout(FreehandReadout(p));
    if (dragTracing_) {
        AddVertex(p);
    } else if (!path_.empty()) {
        rubber_ = std::make_pair(path_.back(), p);
        Damage(XorRubberLine());
    }
    // The marker shows the pointer's pixel in the magnifier while there is no vertex.
    if (marker_)
        XorMarkerAt();
    marker_.reset();
    if (path_.empty()) {
        marker_ = p;
        XorMarkerAt();
    }
    if (zoom_)
        zoom_->SetZoomCenter(p);
    // The pointer tells when a click would close the outline.
    const bool near = IsNearFirstPoint(path_, p);
    if (near != nearFirst_) {
        nearFirst_ = near;
        setCursor(CursorById(near ? crZoom : crFreeHand));
    }
}

void TCaptureFreeHand::OverlayMousePress(QMouseEvent* e) {
    if (finishing_ || e->button() != Qt::LeftButton)
        return;
    dragTracing_ = true;
    AddVertex(overlay::ToImage(FrozenScreen, overlay::ExactWidgetPos(this, e->position())));
    if (e->type() == QEvent::MouseButtonDblClick && path_.size() > 2)
        CloseOutline();
}

void TCaptureFreeHand::OverlayLeftRelease(QMouseEvent*) {
    if (finishing_)
        return;
    dragTracing_ = false;
    if (IsPathClosed(path_))
        FinishFreehand();
}

void TCaptureFreeHand::CloseOutline() {
    path_.push_back(path_.front());
    FinishFreehand();
}

void TCaptureFreeHand::keyPressEvent(QKeyEvent* e) {
    // Esc included: the capture is already being finished.
    if (finishing_)
        return;
    TFrozenScreenForm::keyPressEvent(e);
}

void TCaptureFreeHand::OverlayKeyPress(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (path_.size() > 2)
            CloseOutline();
        break;
    case Qt::Key_Space:
        AddVertex(overlay::CursorClientPos(this, FrozenScreen));
        if (IsPathClosed(path_))
            FinishFreehand();
        break;
    default:
        overlay::MovePointerByArrowKey(e);
        break;
    }
}

void TCaptureFreeHand::FinishFreehand() {
    if (finishing_)
        return;
    finishing_ = true;
    Active = false;
    try {
        pendingResult_ = CutFreehand();
    } catch (...) {
        // Nothing is delivered, but the form still closes: it ignores all input by now.
        LogCaught();
        pendingResult_ = QImage();
    }
    // Closing waits a moment, so the rest of the closing gesture reaches a form that
    // ignores it.
    closeTimer_.start(kCloseDelayMs);
}

QImage TCaptureFreeHand::CutFreehand() {
    std::vector<QPoint> outline = std::move(path_);
    path_.clear();
    WidenOutline(outline);
    TProgramSettings* settings = services_.Settings;
    if (settings && settings->UseCaption && services_.AskCaptionText) {
        if (zoom_)
            zoom_->HideBoth();
        platform::Platform().UngrabKeyboard();
        services_.AskCaptionText(this);
    }
    const QImage& clean = workBitmap_.isNull() ? FrozenScreen : workBitmap_;
    const QRegion region = OutlineRegion(outline).intersected(clean.rect());
    const bool keyed = settings && settings->UseEffects && (settings->UseDropShadow || settings->UseTornEdge);
    const QRgb back = keyed ? kCaptureKeyColour : qRgb(255, 255, 255);
    if (services_.SetCaptureBackColor)
        services_.SetCaptureBackColor(ToTColor(back));
    QImage result = CutOutline(clean, region, back);
    const QRect box = region.boundingRect();
    if (services_.SetCaptureShape) {
        if (result.isNull())
            services_.SetCaptureShape(false, QRegion(), QRect());
        else
            services_.SetCaptureShape(true, region.translated(-box.topLeft()),
                                      QRect(QPoint(0, 0), result.size()));
    }
    // The outline and marker leave the picture.
    FrozenScreen = clean;
    rubber_.reset();
    marker_.reset();
    if (!result.isNull()) {
        // A torn edge would cut into the outline the user drew: never for this capture,
        // and the setting is left as it was.
        std::optional<RestoreBool> keepTear;
        if (settings) {
            keepTear.emplace(settings->UseTornEdge);
            settings->UseTornEdge = false;
        }
        if (services_.ApplyEdgeEffects)
            services_.ApplyEdgeEffects(result);
        if (services_.ApplyCaption)
            services_.ApplyCaption(result);
    }
    return result;
}

TFrozenScreenForm::TFirstFeedback TCaptureFreeHand::FirstFeedback() const {
    // Before the first vertex the screen shows the bare picture: the marker is drawn for
    // the magnifier only.
    TFirstFeedback f;
    if (!path_.empty())
        f.painted = QRegion(rect());
    return f;
}

void TCaptureFreeHand::paintEvent(QPaintEvent* e) {
    Guarded([&] {
        QPainter p(this);
        overlay::PaintFrozen(p, FrozenScreen, e->region());
        if (!marker_)
            return;
        // The marker is in the picture for the magnifier only: show the pixels beneath it.
        const QRect box = QRect(*marker_ - QPoint(4, 4), QSize(9, 9)).intersected(FrozenScreen.rect());
        if (box.isEmpty())
            return;
        QImage patch = FrozenScreen.copy(box);
        patch.setDevicePixelRatio(1.0);
        XorMarker(patch, *marker_ - box.topLeft());
        const double ratio = overlay::PixelRatio(FrozenScreen);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QRectF(box.x() / ratio, box.y() / ratio, box.width() / ratio, box.height() / ratio),
                    patch);
    });
}

} // namespace zc
