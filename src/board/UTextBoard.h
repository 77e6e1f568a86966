#pragma once
// The drawing board: annotation objects (text boxes, freehand strokes, lines and arrows,
// rectangles, ellipses, highlighter boxes, picture stamps) over a copy of the editor's image.
// Objects stay editable until OK renders them into the picture; Cancel drops them. Each tool
// keeps its style in the board settings, which the controls show and change.
#include "board/UTextOptions.h"
#include "settings/UTextBoardSettings.h"
#include "view/VectorView.h"

#include <QDialog>
#include <QImage>
#include <QRect>

#include <array>
#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QTimer;
class QToolButton;

namespace zc {

// What the board needs from the program around it. Every member may stay empty: the board
// then uses the standard dialogs, asks nothing and re-registers no cursors.
struct BoardServices {
    QRect Monitor; // the editor's monitor
    std::function<QString(QWidget* parent)> ChooseImageFile;
    std::function<bool(QWidget* parent, QColor& colour)> ChooseColor;
    // "此图象已被修改，放弃更改吗？": true for Yes.
    std::function<bool(QWidget* parent)> ConfirmDiscard;
    std::function<void()> LoadCursors;
};

// Shows the board modally over a copy of `image`. True when the user pressed OK with at least
// one object on the board: `image` then holds the picture with the objects drawn in. The styles
// the user chose are written into `settings` on every close (the caller saves the file).
bool ShowDrawingBoard(QWidget* parent, QImage& image, TTextBoardSettings& settings,
                      const BoardServices& services = {});

class TTextBoard : public QDialog {
    Q_OBJECT
  public:
    TTextBoard(TTextBoardSettings& settings, const BoardServices& services, QWidget* parent = nullptr);
    ~TTextBoard() override;

    // ---- controls ----
    VectorView* ImageEnV = nullptr;
    QToolButton *BntSelect = nullptr, *BntText = nullptr, *BntPolyline = nullptr, *BntLine = nullptr,
                *BntRectangle1 = nullptr, *BntRectangle2 = nullptr, *BntEllipse1 = nullptr,
                *BntEllipse2 = nullptr, *BntMarker = nullptr, *BntWatermark = nullptr, *BntDelete = nullptr,
                *BntOriginalSize = nullptr, *BntFit = nullptr;
    QWidget* PagesPanel = nullptr;
    QTabWidget* Pages = nullptr;
    std::array<QWidget*, 10> Page{};
    QCheckBox* ChkAntialias = nullptr;
    QPushButton *BntOK = nullptr, *BntCancel = nullptr;
    QTimer* Timer1 = nullptr;
    QLabel* SampleFont = nullptr;
    QMenu* ObjectMenu = nullptr;
    QAction *BringFront1 = nullptr, *SendBack1 = nullptr, *Delete1 = nullptr;

    QLabel* TipText = nullptr;
    QCheckBox* ChkTextBackground = nullptr;
    QToolButton *TextBorderColor = nullptr, *TextBackgroundColor = nullptr;
    QSpinBox *TextWeight = nullptr, *TextSpace = nullptr;
    QCheckBox* TextRoundCorner = nullptr;
    QLabel *TextBorderLabel = nullptr, *TextSpaceLabel = nullptr, *TextTransLabel = nullptr;

    QToolButton *FreeHandColor = nullptr, *SLineColor = nullptr, *RectColor = nullptr, *Rect2FColor = nullptr,
                *Rect2BColor = nullptr, *EllipseColor = nullptr, *Ellipse2FColor = nullptr,
                *Ellipse2BColor = nullptr, *MarkerColor = nullptr;
    QSpinBox *FreeHandWeight = nullptr, *SLineWeight = nullptr, *RectWeight = nullptr, *Rect2Weight = nullptr,
             *EllipseWeight = nullptr, *Ellipse2Weight = nullptr;
    QCheckBox *SLineArrow = nullptr, *RectRoundCorner = nullptr, *Rect2RoundCorner = nullptr,
              *WatermarkBackground = nullptr;
    // Per page 1..9 (index 0 unused): opacity bar, shadow check box, shadow button.
    std::array<QSlider*, 10> Trans{};
    std::array<QCheckBox*, 10> Shadow{};
    std::array<QToolButton*, 10> ShadowButton{};

    // ---- state ----
    bool Loading = false;
    TTextOptionsWin* TextOptions = nullptr;
    int PanStartX = -1, PanStartY = -1, PanViewX = -1, PanViewY = -1;
    QString BoardCaption;
    int CurrentPage = -1;
    // The tools' shadows by page (1 text … 9 watermark; index 0 unused).
    std::array<TShadowSpec, 10> ShadowSpec{};
    // After OK with objects: the picture with the objects drawn in.
    bool Merged = false;
    QImage Result;

    // ---- operations ----
    void SetPicture(const QImage& image);
    void LoadFromSettings();
    void SaveToSettings();
    void UpdateTextBorderControls();
    void ShowPage(int n);
    int ObjectPage(const VectorObject& o) const;
    VectorObject* SelectedObject();
    int SelectedObjectId() const;
    void SyncPage();
    void LoadPageFromObject(int id);

    void BntSelectClick();
    void BntToolClick(QToolButton* button);
    void BntWatermarkClick();
    void BntDeleteClick();
    void BntOriginalSizeClick();
    void BntFitClick();
    double FitZoom() const;
    void BntOKClick();
    void BringFront1Click();
    void SendBack1Click();
    void ViewKeyDown(QKeyEvent* event);
    void EscapePressed();

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

  private:
    void CreateControls();
    void CreatePages();
    void ConnectControls();
    QWidget* NewPage(int n, const QString& caption);
    QToolButton* ColourPanel(QWidget* page, const char* name, const QString& hint, int x);
    QSpinBox* WeightEdit(QWidget* page, const char* name, int lo, int x);
    void TransAndShadow(int page, int x);
    void ApplyToolDefaults(int page);
    void ApplyShadowTo(VectorShadow& shadow, int page) const;
    int TransparencyOfPage(int page) const;
    bool ChooseColour(QToolButton* panel);
    void PenColourClick(QToolButton* panel);
    void BrushColourClick(QToolButton* panel);
    void TextBorderColorClick();
    void WeightChange(QSpinBox* edit);
    void TransChange(int page);
    void ShadowClick(int page);
    void ShadowButtonClick(int page);
    void RoundCornerClick(QCheckBox* box);
    void SLineArrowClick();
    void ChkTextBackgroundClick();
    void TextSpaceChange();
    void WatermarkBackgroundClick();
    void PrepareWatermark(QImage& picture) const;
    void NewObjectCreated(int id);
    void ObjectSelected();
    void TextEditStarted();
    void TextEditEnded();
    void ViewMouseDown(Qt::MouseButton button, QPoint pos);
    void ViewMouseMove(Qt::MouseButtons buttons, QPoint pos);
    void ViewMouseUp(Qt::MouseButton button, QPoint pos);
    // The selected object for a control's change, or null; ends text editing on the text page.
    VectorObject* TargetObject(int page, bool endTextEditing);
    void TargetChanged();

    static void SetPanelColour(QToolButton* panel, QRgb colour);
    static QRgb PanelColour(const QToolButton* panel);

    TTextBoardSettings& settings_;
    BoardServices services_;
    QPoint rightPress_;
    bool saved_ = false;
};

} // namespace zc
