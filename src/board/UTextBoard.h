#pragma once
// The drawing board: annotation objects (text boxes, freehand strokes, lines and arrows,
// rectangles, ellipses, highlighter boxes, picture stamps) over a copy of the editor's image.
// Objects stay editable until OK renders them into the picture; Cancel drops them. Each tool
// keeps its style in the board settings, which the controls show and change. The tools' buttons,
// pages, settings and next-object defaults come from the rows of UBoardTools.
#include "board/UBoardTools.h"
#include "board/UTextOptions.h"
#include "settings/UTextBoardSettings.h"
#include "view/VectorView.h"

#include <QDialog>
#include <QImage>
#include <QRect>

#include <functional>
#include <span>
#include <vector>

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
// `objects`, when given, are placed on the board first, editable (objects kept from an earlier
// OK); after OK it receives the board's objects as they were drawn, in stacking order. With
// objects placed, OK after deleting them all is an OK too: `image` is the picture without them.
bool ShowDrawingBoard(QWidget* parent, QImage& image, TTextBoardSettings& settings,
                      const BoardServices& services = {}, std::vector<VectorObject>* objects = nullptr);

class TTextBoard : public QDialog {
    Q_OBJECT
  public:
    // `tools` are the board's tools, row i on page i + 1; the board keeps the span, not a copy.
    TTextBoard(TTextBoardSettings& settings, const BoardServices& services, QWidget* parent = nullptr,
               std::span<const BoardToolRow> tools = BoardTools());
    ~TTextBoard() override;

    // ---- controls ----
    // The named ones are found by name once the tools' rows have made them.
    VectorView* ImageEnV = nullptr;
    QToolButton *BntSelect = nullptr, *BntText = nullptr, *BntPolyline = nullptr, *BntLine = nullptr,
                *BntRectangle1 = nullptr, *BntRectangle2 = nullptr, *BntEllipse1 = nullptr,
                *BntEllipse2 = nullptr, *BntMarker = nullptr, *BntWatermark = nullptr, *BntDelete = nullptr,
                *BntOriginalSize = nullptr, *BntFit = nullptr;
    QWidget* PagesPanel = nullptr;
    QTabWidget* Pages = nullptr;
    std::vector<QWidget*> Page; // by page: 0 the ready page, then one per tool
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
    // By page (index 0 unused): the tool button, opacity bar, shadow check box, shadow button.
    std::vector<QToolButton*> ToolButton;
    std::vector<QSlider*> Trans;
    std::vector<QCheckBox*> Shadow;
    std::vector<QToolButton*> ShadowButton;

    // ---- state ----
    bool Loading = false;
    TTextOptionsWin* TextOptions = nullptr;
    int PanStartX = -1, PanStartY = -1, PanViewX = -1, PanViewY = -1;
    QString BoardCaption;
    int CurrentPage = -1;
    // The tools' shadows by page (index 0 unused).
    std::vector<TShadowSpec> ShadowSpec;
    // After OK with objects: the picture with the objects drawn in, and the objects.
    bool Merged = false;
    QImage Result;
    std::vector<VectorObject> ResultObjects;
    // Objects were placed on the board before it opened: OK merges even when none is left.
    bool Reopened = false;

    // ---- operations ----
    void SetPicture(const QImage& image);
    void LoadFromSettings();
    void SaveToSettings();
    void UpdateTextBorderControls();
    void ShowPage(int n);
    int PageCount() const { return int(tools_.size()) + 1; }
    // The tool of a page; null for page 0 and pages past the last tool.
    const BoardToolRow* ToolOfPage(int page) const;
    // The page of the tool an object belongs to; 0 when none.
    int ObjectPage(const VectorObject& o) const;
    // The value of a tool's control, `control` counting its row's controls (captions included).
    BoardValue ControlValue(int page, size_t control) const;
    void SetControlValue(int page, size_t control, const BoardValue& value);
    VectorObject* SelectedObject();
    int SelectedObjectId() const;
    // The tool the view is creating with, from its mode and next object; null when selecting.
    const BoardToolRow* ToolOfCreation() const;
    void SyncPage();
    void LoadPageFromObject(int id);

    void BntSelectClick();
    void BntToolClick(QToolButton* button);
    void BntWatermarkClick(const BoardToolRow& tool);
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
    void ConnectTool(const BoardToolRow& tool);
    void FindNamedControls();
    QWidget* NewPage(int n, const QString& caption);
    QToolButton* ColourPanel(QWidget* page, const char* name, const QString& hint, int x);
    QSpinBox* WeightEdit(QWidget* page, const char* name, int lo, int x);
    void TransAndShadow(const BoardToolRow& tool);
    void ApplyToolDefaults(int page);
    void ApplyShadowTo(VectorShadow& shadow, int page) const;
    int TransparencyOfPage(int page) const;
    bool ChooseColour(QToolButton* panel);
    void PenColourClick(const BoardToolRow& tool, const BoardControl& control, QToolButton* panel);
    void BrushColourClick(const BoardToolRow& tool, QToolButton* panel);
    void BorderColourClick(const BoardToolRow& tool, QToolButton* panel);
    void WeightChange(const BoardToolRow& tool, const BoardControl& control, QSpinBox* edit);
    void TransChange(int page);
    void ShadowClick(int page);
    void ShadowButtonClick(int page);
    void RoundCornerClick(const BoardToolRow& tool, QCheckBox* box);
    void ArrowClick(const BoardToolRow& tool, QCheckBox* box);
    void TextBackgroundClick(const BoardToolRow& tool, QCheckBox* box);
    void LineSpacingChange(const BoardToolRow& tool, QSpinBox* edit);
    void PictureBackgroundClick(const BoardToolRow& tool, QCheckBox* box);
    void PrepareWatermark(QImage& picture) const;
    void NewObjectCreated(int id);
    void ObjectSelected();
    void TextEditStarted();
    void TextEditEnded();
    void ViewMouseDown(Qt::MouseButton button, QPoint pos);
    void ViewMouseMove(Qt::MouseButtons buttons, QPoint pos);
    void ViewMouseUp(Qt::MouseButton button, QPoint pos);
    // The selected object for a control's change of `tool` (null: of no tool in particular), or
    // null; ends text editing first when asked and the control is a text tool's.
    VectorObject* TargetObject(const BoardToolRow* tool, bool endTextEditing);
    void TargetChanged();

    static void SetPanelColour(QToolButton* panel, QRgb colour);
    static QRgb PanelColour(const QToolButton* panel);

    std::span<const BoardToolRow> tools_;
    std::vector<std::vector<QWidget*>> controls_; // by page, as the row's controls
    TTextBoardSettings& settings_;
    BoardServices services_;
    QPoint rightPress_;
    bool saved_ = false;
};

} // namespace zc
