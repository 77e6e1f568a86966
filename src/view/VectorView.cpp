/*
 * Extends the image view with an editable layer of scene objects. Mouse events create, select,
 * move and resize objects, paintEvent draws each one over the bitmap from a sprite cached per
 * identifier, and a QTextEdit placed over a text box edits its text in place. Any change to an
 * object has to pass through ObjectChanged or MoveObject, which queue repaints of the old and new
 * areas and drop or shift the cached sprite. A press records drag_, dragId_, pressBitmap_ and a
 * copy of the object, each move recomputes the object from that copy, and the release ends the
 * drag and, after a creation drag, finishes the new object.
 */
#include "view/VectorView.h"

#include "util/Guarded.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

namespace zc {

VectorView::VectorView(QWidget* parent) : ImageView(parent) {}

VectorView::~VectorView() = default;

void VectorView::SetCreation(CreationMode mode) {
    // Only stores the mode; it takes effect on the next mouse press.
    creation_ = mode;
}

// ---- coordinates and damage ----

QPointF VectorView::ToBitmap(QPoint v) const {
    // Zoom is a percentage. The conversion subtracts the view position of bitmap coordinate 0 and
    // divides by the scale. For example, at zoom 200 with that position at x 10, view x 30 maps to
    // bitmap x 10.0.
    const double s = Zoom() / 100.0;
    return QPointF((v.x() - XBmp2Scr(0)) / s, (v.y() - YBmp2Scr(0)) / s);
}

// QRect's right and bottom are inclusive, so +1 reaches the far edge of the last pixel.
// toAlignedRect rounds outward, so a fractional edge at an odd zoom is still covered.
QRect VectorView::ToView(const QRect& b) const {
    return QRectF(QPointF(XBmp2Scr(b.left()), YBmp2Scr(b.top())),
                  QPointF(XBmp2Scr(b.right() + 1), YBmp2Scr(b.bottom() + 1)))
        .toAlignedRect();
}

// Nothing is queued while LockCount() is non-zero. The margin of GripSize + 3 covers the grips,
// which paintEvent draws GripSize beyond the bounds, and the dotted outline.
void VectorView::Damage(const QRect& bitmapRect) {
    if (LockCount() == 0)
        viewport()->update(
            ToView(bitmapRect).adjusted(-GripSize - 3, -GripSize - 3, GripSize + 3, GripSize + 3));
}

void VectorView::DamageObject(const VectorObject& o) {
    Damage(o.PaintBounds());
}

// Reuses the cached sprite while the object's size is the same as when the sprite was rendered. If
// the object has moved, the sprite is only shifted when its old image still holds the whole
// painted area. A sprite rendered clipped to the picture would otherwise show a cut edge after the
// move, so in that case it is rendered again.
const VectorSprite& VectorView::SpriteOf(int id, VectorObject& o) {
    const QRect b = o.Bounds();
    auto it = cache_.find(id);
    if (it != cache_.end() && it->second.SizeAtRender == b.size()) {
        // A moved object keeps its sprite unless it was cut at the picture's edge.
        const QPoint shift = b.topLeft() - it->second.BoxAtRender;
        if (shift.isNull())
            return it->second.Sprite;
        const VectorSprite& s = it->second.Sprite;
        const QRect was(s.Origin, s.Image.size());
        // For example, a sprite rendered at (10,10) whose box moved by (5,0) is checked against
        // the paint bounds shifted back by (−5,0). If they fit, its origin becomes (15,10).
        if (was.contains(o.PaintBounds().translated(-shift))) {
            it->second.Sprite.Origin += shift;
            it->second.BoxAtRender = b.topLeft();
            return it->second.Sprite;
        }
    }
    Cached c{RenderVectorSprite(o, true, Bitmap().rect()), b.topLeft(), b.size()};
    // The comma operator stores the entry first and then returns a reference into the map. The
    // reference stays valid through rehashing, until that entry is erased.
    return cache_[id] = std::move(c), cache_[id].Sprite;
}

// The stale sprite's own rectangle is damaged before the sprite is erased, because the object may
// already have moved away from it. Then the object's current area is damaged, so the next paint
// renders a new sprite there.
void VectorView::ObjectChanged(int id) {
    const auto it = cache_.find(id);
    if (it != cache_.end()) {
        const VectorSprite& s = it->second.Sprite;
        Damage(QRect(s.Origin, s.Image.size()));
        cache_.erase(it);
    }
    if (const VectorObject* o = scene_.Find(id))
        DamageObject(*o);
    if (id == editingId_)
        PlaceEditor();
}

// ---- objects ----

int VectorView::AddObject(VectorObject object) {
    const int id = scene_.Add(std::move(object));
    DamageObject(*scene_.Find(id));
    return id;
}

void VectorView::RemoveObject(int id) {
    // Order matters here. The editor is closed first, and ObjectChanged runs while the object
    // still exists, so its area is found and repainted.
    if (id == editingId_)
        EndTextEdit();
    ObjectChanged(id);
    scene_.Remove(id);
}

void VectorView::RemoveAllObjects() {
    EndTextEdit();
    scene_.Clear();
    // The cache is emptied together with the scene, because every sprite in it now belongs to a
    // removed identifier.
    cache_.clear();
    Update();
}

void VectorView::BringToFront(int id) {
    scene_.BringToFront(id);
    // The sprite is dropped, and the area is damaged so that overlapping objects are painted again
    // in the new order.
    ObjectChanged(id);
}

void VectorView::SendToBack(int id) {
    scene_.SendToBack(id);
    ObjectChanged(id);
}

void VectorView::MoveObject(int id, int dx, int dy) {
    VectorObject* o = scene_.Find(id);
    // A zero move returns without damaging anything.
    if (!o || (dx == 0 && dy == 0))
        return;
    // Damaging before and after the move repaints the strip the object leaves and the one it
    // enters. The cached sprite survives because the size is unchanged, and SpriteOf shifts it.
    DamageObject(*o);
    o->MoveBy(dx, dy);
    DamageObject(*o);
    if (id == editingId_)
        PlaceEditor();
}

void VectorView::SelectObject(int id, bool add) {
    // Damages every object selected so far, so the outlines and grips of objects that lose the
    // selection are erased.
    for (int i = 0; i < scene_.SelectedCount(); ++i)
        if (const VectorObject* o = scene_.Find(scene_.SelectedId(i)))
            DamageObject(*o);
    scene_.Select(id, add);
    if (const VectorObject* o = scene_.Find(id))
        DamageObject(*o);
}

void VectorView::UnselectAll() {
    for (int i = 0; i < scene_.SelectedCount(); ++i)
        if (const VectorObject* o = scene_.Find(scene_.SelectedId(i)))
            DamageObject(*o);
    scene_.UnselectAll();
}

void VectorView::RenderObjects(bool antialias) {
    // Ends text editing first, so that the typed text is part of the object before it is drawn.
    // The objects are discarded even when the bitmap is null. nextId_ survives the Clear.
    EndTextEdit();
    if (scene_.ObjectCount() > 0 && !Bitmap().isNull()) {
        std::vector<VectorObject> objects = scene_.Objects();
        RenderVectorObjects(MutableBitmap(), objects, antialias);
    }
    scene_.Clear();
    cache_.clear();
    ImageChanged();
}

// ---- drawing ----

std::vector<QPointF> VectorView::Grips(const VectorObject& o) const {
    // A line has two grips at the centres of its end pixels: 0 at (Left, Top) and 1 at (Right,
    // Bottom). Other shapes have eight grips: the corners clockwise from top-left, then the
    // midpoints of the top, right, bottom and left edges. ResizeTo depends on these index numbers.
    if (o.Kind == VectorKind::Line)
        return {QPointF(XBmp2Scr(o.Left + 0.5), YBmp2Scr(o.Top + 0.5)),
                QPointF(XBmp2Scr(o.Right + 0.5), YBmp2Scr(o.Bottom + 0.5))};
    const QRectF r = QRectF(ToView(o.Bounds()));
    return {r.topLeft(),
            r.topRight(),
            r.bottomRight(),
            r.bottomLeft(),
            QPointF(r.center().x(), r.top()),
            QPointF(r.right(), r.center().y()),
            QPointF(r.center().x(), r.bottom()),
            QPointF(r.left(), r.center().y())};
}

int VectorView::GripAt(QPoint v) const {
    // Grips only respond when exactly one object is selected.
    if (scene_.SelectedCount() != 1)
        return -1;
    const VectorObject* o = scene_.Find(scene_.SelectedId(0));
    if (!o)
        return -1;
    const std::vector<QPointF> g = Grips(*o);
    // With GripSize 3, the pointer must be within 5 view pixels of a grip on both axes. The first
    // grip in list order that matches wins.
    const double reach = GripSize + 2;
    for (int i = 0; i < int(g.size()); ++i)
        if (std::abs(v.x() - g[size_t(i)].x()) <= reach && std::abs(v.y() - g[size_t(i)].y()) <= reach)
            return i;
    return -1;
}

void VectorView::paintEvent(QPaintEvent* event) {
    // The base class paints the bitmap first, and the objects are drawn over it.
    ImageView::paintEvent(event);
    Guarded([&] {
        if (Bitmap().isNull() || scene_.ObjectCount() == 0)
            return;
        QPainter p(viewport());
        const QRect area = event->rect();
        p.setClipRect(area);
        const double s = Zoom() / 100.0;
        for (int i = 0; i < scene_.ObjectCount(); ++i) {
            const int id = scene_.IdAt(i);
            VectorObject& o = *scene_.Find(id);
            // Objects outside the damaged area are skipped.
            if (!ToView(o.PaintBounds()).intersects(area))
                continue;
            VectorSprite frameOnly;
            // While the box is being edited, a sprite without text is rendered on every paint and
            // never cached, so the cache entry is left alone.
            if (id == editingId_ && editor_) {
                // The editor shows the text; the box, its border and shadow stay.
                VectorObject frame = o;
                frame.Text.reset();
                frameOnly = RenderVectorSprite(frame, true, Bitmap().rect());
            }
            const VectorSprite& sp = id == editingId_ && editor_ ? frameOnly : SpriteOf(id, o);
            if (!sp.Image.isNull()) {
                // Transparency is clamped to 0..255 and mapped to opacity, so 255 is opaque and
                // 128 is about half.
                p.setOpacity(std::clamp(o.Transparency, 0, 255) / 255.0);
                // The sprite sits at its bitmap origin and is scaled by the zoom factor.
                const QRectF target(XBmp2Scr(sp.Origin.x()), YBmp2Scr(sp.Origin.y()), sp.Image.width() * s,
                                    sp.Image.height() * s);
                p.drawImage(target, sp.Image);
                p.setOpacity(1);
            }
            if (o.Kind == VectorKind::Box && o.Highlight) {
                // On screen the AND is a raster operation; the render blends it by transparency.
                p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
                // The fill is limited to the part of the box that lies on the bitmap.
                p.fillRect(ToView(o.Bounds() & Bitmap().rect()), QColor(o.BrushColor));
                p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            }
        }
        p.setOpacity(1);
        // Selection marks are drawn after all objects so they stay on top, and without
        // antialiasing so the 1-pixel lines stay sharp.
        p.setRenderHint(QPainter::Antialiasing, false);
        for (int n = 0; n < scene_.SelectedCount(); ++n) {
            const VectorObject* o = scene_.Find(scene_.SelectedId(n));
            if (!o)
                continue;
            if (o->Kind != VectorKind::Line) {
                p.setPen(QPen(Qt::black, 1, Qt::DotLine));
                p.setBrush(Qt::NoBrush);
                // Shrinking by one pixel keeps the 1-pixel dotted outline inside the aligned
                // rectangle.
                p.drawRect(QRectF(ToView(o->Bounds())).adjusted(0, 0, -1, -1));
            }
            p.setPen(QPen(Qt::black, 1));
            p.setBrush(Qt::white);
            for (const QPointF& g : Grips(*o))
                p.drawRect(QRectF(g.x() - GripSize, g.y() - GripSize, 2 * GripSize, 2 * GripSize));
        }
    });
}

void VectorView::scrollContentsBy(int dx, int dy) {
    ImageView::scrollContentsBy(dx, dy);
    // The editor is a child of the viewport, so it has to follow the picture when the view
    // scrolls.
    Guarded([&] { PlaceEditor(); });
}

// ---- mouse ----

void VectorView::mousePressEvent(QMouseEvent* event) {
    Guarded([&] {
        const QPoint v = event->position().toPoint();
        // The signal goes out for every button, before any handling.
        emit ViewMouseDown(event->button(), event->modifiers(), v);
        if (event->button() != Qt::LeftButton || Bitmap().isNull())
            return;
        // Any left press ends text editing, even a press inside the box being edited.
        if (IsEditingText())
            EndTextEdit();
        const QPointF b = ToBitmap(v);
        // Moves and resizes are measured from this bitmap point.
        pressBitmap_ = b;
        drag_ = Drag::None;
        if (creation_ == CreationMode::Select) {
            // Grips are checked before objects, so a grip that lies over another object still
            // wins.
            grip_ = GripAt(v);
            if (grip_ >= 0) {
                dragId_ = scene_.SelectedId(0);
                // ResizeTo recomputes the object from this copy on each move, so rounding does not
                // add up over the drag.
                pressObject_ = *scene_.Find(dragId_);
                drag_ = Drag::Resize;
                return;
            }
            // The tolerance is in screen pixels and is converted to bitmap pixels. For example, 10
            // at zoom 200 becomes 5.
            const int id = scene_.ObjectAt(b, PickTolerance / (Zoom() / 100.0));
            if (id >= 0) {
                // Pressing an object that is already selected keeps the selection as it is. Shift
                // adds the object to the selection instead of replacing it.
                if (!scene_.IsSelected(id)) {
                    SelectObject(id, (event->modifiers() & Qt::ShiftModifier) != 0);
                    emit ObjectSelected();
                }
                dragId_ = id;
                pressObject_ = *scene_.Find(id);
                drag_ = Drag::Move;
            } else if (scene_.SelectedCount() > 0) {
                UnselectAll();
                emit ObjectSelected();
            }
            return;
        }
        // The new object starts as a copy of the defaults, without text, as a zero-size box at the
        // pressed pixel.
        VectorObject o = scene_.NextObject.Clone();
        o.Text.reset();
        const QPoint at(int(std::floor(b.x())), int(std::floor(b.y())));
        o.Left = o.Right = at.x();
        o.Top = o.Bottom = at.y();
        switch (creation_) {
        case CreationMode::PutText:
            o.Kind = VectorKind::TextBox;
            break;
        case CreationMode::PutPolyline:
            o.Kind = VectorKind::Polyline;
            // A polyline starts with one vertex at the centre of the pressed pixel.
            stroke_ = QPolygonF({QPointF(at.x() + 0.5, at.y() + 0.5)});
            o.SetAbsolutePoints(stroke_);
            break;
        case CreationMode::PutLine:
            o.Kind = VectorKind::Line;
            break;
        case CreationMode::PutBox:
            o.Kind = VectorKind::Box;
            break;
        case CreationMode::PutEllipse:
            o.Kind = VectorKind::Ellipse;
            break;
        case CreationMode::PutPicture:
            o.Kind = VectorKind::Picture;
            break;
        // Not reachable, because Select mode has already returned above.
        case CreationMode::Select:
            break;
        }
        UnselectAll();
        // The new object goes on top and becomes the dragged object.
        dragId_ = AddObject(std::move(o));
        drag_ = Drag::Create;
    });
}

// Lines move only the end that belongs to the grip. For boxes, each grip index sets flags for the
// edges it moves. For example, grip 5 moves only the right edge and grip 0 moves the left and top
// edges. normalized() keeps the box valid when an edge is dragged past the opposite one.
void VectorView::ResizeTo(VectorObject& o, QPointF b) {
    // The grip follows the pointer from where it was taken, so taking it does not jump.
    const int dx = int(std::lround(b.x() - pressBitmap_.x())),
              dy = int(std::lround(b.y() - pressBitmap_.y()));
    const VectorObject& was = pressObject_;
    if (o.Kind == VectorKind::Line) {
        if (grip_ == 0) {
            o.Left = was.Left + dx;
            o.Top = was.Top + dy;
        } else {
            o.Right = was.Right + dx;
            o.Bottom = was.Bottom + dy;
        }
        return;
    }
    QRect r = was.Bounds();
    const bool left = grip_ == 0 || grip_ == 3 || grip_ == 7, right = grip_ == 1 || grip_ == 2 || grip_ == 5;
    const bool top = grip_ == 0 || grip_ == 1 || grip_ == 4, bottom = grip_ == 2 || grip_ == 3 || grip_ == 6;
    if (left)
        r.setLeft(r.left() + dx);
    if (right)
        r.setRight(r.right() + dx);
    if (top)
        r.setTop(r.top() + dy);
    if (bottom)
        r.setBottom(r.bottom() + dy);
    o.SetBox(r.normalized());
}

void VectorView::mouseMoveEvent(QMouseEvent* event) {
    Guarded([&] {
        const QPoint v = event->position().toPoint();
        VectorObject* o =
            drag_ != Drag::None && (event->buttons() & Qt::LeftButton) ? scene_.Find(dragId_) : nullptr;
        if (o) {
            const QPointF b = ToBitmap(v);
            switch (drag_) {
            case Drag::Move: {
                const int dx = int(std::lround(b.x() - pressBitmap_.x())),
                          dy = int(std::lround(b.y() - pressBitmap_.y()));
                // MoveObject takes a relative step, so it is given the target minus the current
                // position. For example, with Left 40 at press, a pointer offset of 7.6 (dx 8) and
                // Left now 45, the step is 3.
                MoveObject(dragId_, pressObject_.Left + dx - o->Left, pressObject_.Top + dy - o->Top);
                break;
            }
            case Drag::Resize:
                // Resizing changes the size, so ObjectChanged drops the sprite after the old area
                // has been damaged.
                DamageObject(*o);
                ResizeTo(*o, b);
                ObjectChanged(dragId_);
                break;
            case Drag::Create: {
                DamageObject(*o);
                const int x = int(std::floor(b.x())), y = int(std::floor(b.y()));
                if (o->Kind == VectorKind::Polyline) {
                    // Every move event adds a vertex, even when the pixel repeats.
                    stroke_ << QPointF(x + 0.5, y + 0.5);
                    o->SetAbsolutePoints(stroke_);
                } else if (o->Kind == VectorKind::Line) {
                    o->Right = x;
                    o->Bottom = y;
                } else {
                    // The box stays anchored at the pressed pixel, and normalized() lets the drag
                    // go up or to the left.
                    const QPoint start(int(std::floor(pressBitmap_.x())), int(std::floor(pressBitmap_.y())));
                    o->SetBox(QRect(start, QPoint(x, y)).normalized());
                }
                ObjectChanged(dragId_);
                break;
            }
            case Drag::None:
                break;
            }
        }
        // Emitted for every move, whether or not a drag is active.
        emit ViewMouseMove(event->buttons(), event->modifiers(), v);
    });
}

void VectorView::FinishCreate() {
    VectorObject* o = scene_.Find(dragId_);
    if (!o)
        return;
    const QRect b = o->Bounds();
    // A click means the new object is under 3 pixels in both width and height. Text boxes and
    // pictures then get their default size at the click, lines, boxes and ellipses are removed,
    // and polylines are kept.
    const bool clicked = b.width() < 3 && b.height() < 3;
    if (clicked && (o->Kind == VectorKind::TextBox || o->Kind == VectorKind::Picture)) {
        const QSize sz = o->Kind == VectorKind::TextBox ? NextTextSize : NextPictureSize;
        o->SetBox(QRect(b.topLeft(), sz));
    } else if (clicked && o->Kind != VectorKind::Polyline) {
        RemoveObject(dragId_); // a click draws no line, box or ellipse
        return;
    }
    ObjectChanged(dragId_);
    // The new object becomes the only selected object.
    SelectObject(dragId_);
    const int id = dragId_;
    emit NewObject(id);
    emit ObjectSelected();
    // Looked up again after the signals, and null if the object no longer exists.
    const VectorObject* placed = scene_.Find(id);
    if (placed && placed->Kind == VectorKind::TextBox && EditTextOnPlace)
        StartTextEdit(id);
}

void VectorView::mouseReleaseEvent(QMouseEvent* event) {
    Guarded([&] {
        const QPoint v = event->position().toPoint();
        if (event->button() == Qt::LeftButton) {
            const Drag was = drag_;
            // drag_ is cleared before FinishCreate, so everything it calls runs with no drag
            // active.
            drag_ = Drag::None;
            if (was == Drag::Create)
                FinishCreate();
        }
        emit ViewMouseUp(event->button(), event->modifiers(), v);
    });
}

void VectorView::mouseDoubleClickEvent(QMouseEvent* event) {
    Guarded([&] {
        const QPoint v = event->position().toPoint();
        emit ViewDblClick(v);
        // The signal is always sent, but only a left double click in Select mode opens a text box
        // for editing.
        if (creation_ != CreationMode::Select || event->button() != Qt::LeftButton)
            return;
        const int id = scene_.ObjectAt(ToBitmap(v), PickTolerance / (Zoom() / 100.0));
        const VectorObject* o = scene_.Find(id);
        if (o && o->Kind == VectorKind::TextBox)
            StartTextEdit(id);
    });
}

// ---- text editing ----

void VectorView::PlaceEditor() {
    if (!editor_)
        return;
    const VectorObject* o = scene_.Find(editingId_);
    if (!o)
        return;
    // The inset is the border width, counted only for a solid border, plus 2, scaled by the zoom.
    // For example, a border of 3 at zoom 200 gives 10 view pixels on each side.
    const double inset = ((o->BorderSolid ? o->BorderWidth : 0) + 2) * Zoom() / 100.0;
    editor_->setGeometry(QRectF(ToView(o->Bounds())).adjusted(inset, inset, -inset, -inset).toRect());
}

void VectorView::StartTextEdit(int id) {
    VectorObject* o = scene_.Find(id);
    if (!o || o->Kind != VectorKind::TextBox)
        return;
    // Asking to edit the box already being edited does nothing. Otherwise any other edit ends
    // first.
    if (editingId_ == id && editor_)
        return;
    EndTextEdit();
    editingId_ = id;
    auto* edit = new QTextEdit(viewport());
    edit->setObjectName(QStringLiteral("VectorTextEditor"));
    edit->setFrameShape(QFrame::NoFrame);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The editor shares the object's document, so typing changes the object directly.
    edit->setDocument(o->Document());
    // The box itself is still drawn under the editor, without its text.
    QPalette pal = edit->palette();
    // A transparent base lets the text-free frame painted underneath show through.
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, Qt::black);
    edit->setPalette(pal);
    // The filter catches Escape and passes the other keys on as signals.
    edit->installEventFilter(this);
    connect(edit, &QTextEdit::cursorPositionChanged, this, [this] { Guarded([&] { emit CaretMoved(); }); });
    connect(edit->document(), &QTextDocument::contentsChanged, this,
            [this] { Guarded([&] { cache_.erase(editingId_); }); });
    editor_ = edit;
    PlaceEditor();
    // Runs after editor_ is set, so the repaint already draws the frame without text.
    ObjectChanged(id);
    edit->show();
    edit->setFocus();
    QTextCursor c = edit->textCursor();
    // The caret starts at the end of the text.
    c.movePosition(QTextCursor::End);
    edit->setTextCursor(c);
    emit TextEditStarted();
}

void VectorView::EndTextEdit() {
    if (editingId_ < 0)
        return;
    const int id = editingId_;
    // editingId_ is cleared first, so the repaint queued by ObjectChanged draws the full sprite
    // with its text.
    editingId_ = -1;
    if (editor_) {
        QTextEdit* e = editor_;
        editor_ = nullptr;
        e->removeEventFilter(this);
        e->hide();
        // The document belongs to the object; the editor must not take it along.
        e->setDocument(new QTextDocument(e));
        // EndTextEdit can run inside the editor's own key event, through Escape in eventFilter, so
        // deletion is deferred.
        e->deleteLater();
    }
    ObjectChanged(id);
    emit TextEditEnded();
}

bool VectorView::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses on the current editor are taken. Escape is consumed; other keys are emitted
    // and then still reach the editor, because handled stays false.
    if (watched == editor_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        bool handled = false;
        Guarded([&] {
            if (key->key() == Qt::Key_Escape) {
                EndTextEdit();
                // Focus returns to the view.
                setFocus();
                handled = true;
                return;
            }
            emit EditKeyPressed(key);
        });
        return handled;
    }
    return ImageView::eventFilter(watched, event);
}

QTextCharFormat VectorView::CaretFormat() const {
    // Without an editor, the defaults of the next object are reported instead.
    if (editor_)
        return editor_->currentCharFormat();
    QTextCharFormat f;
    f.setFont(scene_.NextObject.TextFont);
    f.setForeground(QColor(scene_.NextObject.TextColor));
    return f;
}

Qt::Alignment VectorView::CaretAlignment() const {
    if (editor_)
        return editor_->alignment() & Qt::AlignHorizontal_Mask;
    return scene_.NextObject.TextAlign;
}

void VectorView::ApplyTextFormat(const QTextCharFormat& format, Qt::Alignment alignment, bool setAlignment) {
    if (!editor_)
        return;
    editor_->mergeCurrentCharFormat(format);
    if (setAlignment)
        editor_->setAlignment(alignment);
    // Formatting changes the text, so the cached sprite is dropped.
    cache_.erase(editingId_);
}

} // namespace zc
