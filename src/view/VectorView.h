#pragma once
// The drawing board's view: the image view with a layer of vector objects over the bitmap.
// The user creates objects with the mouse in the chosen creation mode (each new object takes
// the scene's next-object defaults), selects one by clicking within the pick tolerance,
// moves it, resizes it by its grips and edits a text box in place. Nothing touches the
// bitmap until RenderObjects.
//
// Each object is drawn from a cached sprite, so dragging one object repaints only the strip
// it leaves and the one it enters.
#include "view/ImageView.h"
#include "view/VectorRender.h"
#include "view/VectorScene.h"

#include <QPointer>
#include <QTextCharFormat>
#include <QTextEdit>

#include <unordered_map>

namespace zc {

class VectorView : public ImageView {
    Q_OBJECT
  public:
    enum class CreationMode { Select, PutText, PutPolyline, PutLine, PutBox, PutEllipse, PutPicture };

    explicit VectorView(QWidget* parent = nullptr);
    ~VectorView() override;

    // ---- options ----
    double PickTolerance = 10; // screen pixels
    int GripSize = 3;
    bool EditTextOnPlace = true;
    // Size of a text box or picture placed by a click without a drag.
    QSize NextTextSize{200, 80};
    QSize NextPictureSize{50, 50};

    CreationMode Creation() const { return creation_; }
    void SetCreation(CreationMode mode);
    VectorObject& NextObject() { return scene_.NextObject; }

    // ---- objects ----
    const VectorScene& Scene() const { return scene_; }
    int ObjectCount() const { return scene_.ObjectCount(); }
    int IdAt(int index) const { return scene_.IdAt(index); }
    // Null for an unknown id. After changing it, call ObjectChanged.
    VectorObject* Object(int id) { return scene_.Find(id); }
    void ObjectChanged(int id);
    int AddObject(VectorObject object);
    void RemoveObject(int id);
    void RemoveAllObjects();
    void BringToFront(int id);
    void SendToBack(int id);
    // Moves without changing the size; only the damaged strips are repainted.
    void MoveObject(int id, int dx, int dy);

    int SelectedCount() const { return scene_.SelectedCount(); }
    int SelectedId(int n) const { return scene_.SelectedId(n); }
    void SelectObject(int id, bool add = false);
    void UnselectAll();

    // ---- text editing in place ----
    void StartTextEdit(int id);
    void EndTextEdit();
    bool IsEditingText() const { return editingId_ >= 0; }
    int EditingId() const { return editingId_; }
    QTextEdit* TextEditor() const { return editor_; }
    // The character format and alignment at the caret of the text being edited.
    QTextCharFormat CaretFormat() const;
    Qt::Alignment CaretAlignment() const;
    // Applies to the selection, or to what is typed next at the caret.
    void ApplyTextFormat(const QTextCharFormat& format, Qt::Alignment alignment, bool setAlignment);

    // Draws every object into the bitmap and removes them all.
    void RenderObjects(bool antialias);

  signals:
    void ObjectSelected();
    void NewObject(int id);
    void TextEditStarted();
    void TextEditEnded();
    void CaretMoved();
    void EditKeyPressed(QKeyEvent* event);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    enum class Drag { None, Create, Move, Resize };
    struct Cached {
        VectorSprite Sprite;
        QPoint BoxAtRender;
        QSize SizeAtRender;
    };

    QPointF ToBitmap(QPoint viewPos) const;
    QRect ToView(const QRect& bitmapRect) const;
    void Damage(const QRect& bitmapRect);
    void DamageObject(const VectorObject& o);
    const VectorSprite& SpriteOf(int id, VectorObject& o);
    std::vector<QPointF> Grips(const VectorObject& o) const;
    int GripAt(QPoint viewPos) const;
    void ResizeTo(VectorObject& o, QPointF bitmapPos);
    void FinishCreate();
    void PlaceEditor();

    VectorScene scene_;
    CreationMode creation_ = CreationMode::Select;
    std::unordered_map<int, Cached> cache_;

    Drag drag_ = Drag::None;
    int dragId_ = -1;
    int grip_ = -1;
    QPointF pressBitmap_;
    VectorObject pressObject_;
    QPolygonF stroke_;

    int editingId_ = -1;
    QPointer<QTextEdit> editor_;
};

} // namespace zc
