#pragma once
// The floating text-style bar of the drawing board: font name, size, bold, italic,
// underline, alignment and colour of the text being edited. While no text box is being
// edited its controls are the text tool's font for the next text box.
#include <QColor>
#include <QFont>
#include <QRect>
#include <QWidget>

#include <functional>

class QComboBox;
class QSpinBox;
class QToolBar;
class QToolButton;

namespace zc {

class VectorView;

// What a change touches in the text being edited.
enum class TextChangeKind {
    Other = 0,
    FontName = 1,
    FontSize = 2,
    Style = 3,
    Colour = 4,
    Everything = 5,
    Alignment = 6
};

class TTextOptionsWin : public QWidget {
    Q_OBJECT
  public:
    // `monitor`: the editor's monitor, for the window's place at its top-right corner.
    explicit TTextOptionsWin(QWidget* parent = nullptr, const QRect& monitor = {});

    bool Updating = false;
    VectorView* AttachedView = nullptr;
    // The colour and font dialogs; replaceable for tests. True on OK.
    std::function<bool(QWidget* parent, QColor& colour)> ChooseColor;
    std::function<bool(QWidget* parent, QFont& font)> ChooseFont;

    QToolBar* StandardToolBar = nullptr;
    QToolButton* BntFont = nullptr;
    QComboBox* FontName = nullptr;
    QComboBox* FontSize = nullptr;
    QSpinBox* FontSizeUpDown = nullptr;
    QToolButton *BoldButton = nullptr, *ItalicButton = nullptr, *UnderlineButton = nullptr;
    QToolButton *LeftAlign = nullptr, *CenterAlign = nullptr, *RightAlign = nullptr, *JustifyAlign = nullptr;
    QToolButton* ColorSelect = nullptr;

    void TextToControls();
    void Controls2Text(QObject* sender, TextChangeKind kind = TextChangeKind::Other);

    // The font, colour and alignment the controls show (the text tool's next-object font).
    QFont ControlsFont() const;
    QRgb ControlsColor() const { return colour_; }
    Qt::Alignment ControlsAlignment() const;
    // Fills the controls without applying anything.
    void SetControls(const QFont& font, QRgb colour, Qt::Alignment alignment);
    // The size the controls show: FontSize's text when it is a number, else 16.
    int ControlsSize() const;

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void SetColour(QRgb colour);
    void FontSizeChange();
    void FontSizeUpDownClick();
    void ColorSelectClick();
    void BntFontClick();
    void FocusView();

    QRgb colour_ = qRgb(0, 0, 0);
    // The style buttons' states as last read or applied, so a click toggles from them.
    bool boldTag_ = false, italicTag_ = false, underlineTag_ = false;
};

} // namespace zc
