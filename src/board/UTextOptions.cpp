/*
 * Builds the floating text-style window and keeps its controls and the attached view's edited text
 * in step. The constructor lays out a single toolbar and connects each control either to
 * Controls2Text or to a handler that ends there. Controls2Text turns the controls into a
 * QTextCharFormat that holds only the properties its change kind names, then hands it to
 * AttachedView. TextToControls runs the other way, filling the controls from the caret's format
 * through SetControls. Both directions share the Updating flag: while it is set, the handlers
 * return early, so filling the controls never writes back into the text.
 */
#include "board/UTextOptions.h"
#include "view/AppIcons.h"

#include "util/Guarded.h"
#include "view/VectorView.h"

#include <QActionGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace zc {

namespace {

// Appends a tool button to `bar`. When an icon name is given, the button shows the icon only, so
// `text` is not displayed.
QToolButton* Button(QToolBar* bar, const char* name, const QString& text, const QString& hint, bool checkable,
                    const char* icon = nullptr) {
    auto* b = new QToolButton(bar);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    if (icon) {
        b->setIcon(AppIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    b->setToolTip(hint);
    b->setCheckable(checkable);
    b->setAutoRaise(true);
    bar->addWidget(b);
    return b;
}

} // namespace

// The window is a tool window that stays on top, and WA_ShowWithoutActivating keeps showing it
// from taking the focus away from the view.
TTextOptionsWin::TTextOptionsWin(QWidget* parent, const QRect& monitor)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("文本样式"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // QColorDialog returns an invalid colour on cancel; then `c` is left as it was and the result
    // is false.
    ChooseColor = [](QWidget* p, QColor& c) {
        const QColor got = QColorDialog::getColor(c, p);
        if (!got.isValid())
            return false;
        c = got;
        return true;
    };
    // The font is written back only when the dialog was accepted.
    ChooseFont = [](QWidget* p, QFont& f) {
        bool ok = false;
        const QFont got = QFontDialog::getFont(&ok, f, p);
        if (ok)
            f = got;
        return ok;
    };

    StandardToolBar = new QToolBar(this);
    StandardToolBar->setObjectName(QStringLiteral("StandardToolBar"));
    BntFont = Button(StandardToolBar, "BntFont", QStringLiteral("A"), QStringLiteral("打开字体对话框"), false,
                     "preferences-desktop-font");
    StandardToolBar->addSeparator();
    FontName = new QComboBox(StandardToolBar);
    FontName->setObjectName(QStringLiteral("FontName"));
    FontName->setToolTip(QStringLiteral("字体名称"));
    FontName->setMaxVisibleItems(10);
    // One entry per family: the font database tells same-named families of different
    // foundries apart with a " [FOUNDRY]" suffix that means nothing to a user.
    QStringList families;
    // For example, "Courier [Adobe]" and "Courier [Bitstream]" both become "Courier", and
    // removeDuplicates keeps one of them. A name that starts with " [" (bracket at 0) is kept
    // whole.
    for (QString family : QFontDatabase::families()) {
        const qsizetype bracket = family.indexOf(QStringLiteral(" ["));
        if (bracket > 0)
            family.truncate(bracket);
        families << family;
    }
    families.removeDuplicates();
    families.sort();
    FontName->addItems(families);
    FontName->setMinimumWidth(140);
    StandardToolBar->addWidget(FontName);
    StandardToolBar->addSeparator();
    FontSize = new QComboBox(StandardToolBar);
    FontSize->setObjectName(QStringLiteral("FontSize"));
    FontSize->setToolTip(QStringLiteral("字体大小"));
    FontSize->setEditable(true);
    // Typed sizes are never added to the list; they are read from the edit text through
    // editTextChanged.
    FontSize->setInsertPolicy(QComboBox::NoInsert);
    FontSize->setMaxVisibleItems(20);
    for (const char* s :
         {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "32", "36", "48", "72"})
        FontSize->addItem(QLatin1String(s));
    FontSize->setFixedWidth(50);
    StandardToolBar->addWidget(FontSize);
    FontSizeUpDown = new QSpinBox(StandardToolBar);
    FontSizeUpDown->setObjectName(QStringLiteral("FontSizeUpDown"));
    // The spin box is only an 18 px wide pair of arrows beside the size box; FontSizeUpDownClick
    // copies its value into FontSize's text.
    FontSizeUpDown->setRange(0, 32767);
    FontSizeUpDown->setFixedWidth(18);
    StandardToolBar->addWidget(FontSizeUpDown);
    StandardToolBar->addSeparator();
    BoldButton = Button(StandardToolBar, "BoldButton", QStringLiteral("B"), QStringLiteral("粗体"), true,
                        "format-text-bold");
    ItalicButton = Button(StandardToolBar, "ItalicButton", QStringLiteral("I"), QStringLiteral("斜体"), true,
                          "format-text-italic");
    UnderlineButton = Button(StandardToolBar, "UnderlineButton", QStringLiteral("U"),
                             QStringLiteral("下划线"), true, "format-text-underline");
    StandardToolBar->addSeparator();
    LeftAlign = Button(StandardToolBar, "LeftAlign", QStringLiteral("左"), QStringLiteral("左对齐"), true,
                       "format-justify-left");
    CenterAlign = Button(StandardToolBar, "CenterAlign", QStringLiteral("中"), QStringLiteral("居中"), true,
                         "format-justify-center");
    RightAlign = Button(StandardToolBar, "RightAlign", QStringLiteral("右"), QStringLiteral("右对齐"), true,
                        "format-justify-right");
    JustifyAlign = Button(StandardToolBar, "JustifyAlign", QStringLiteral("齐"), QStringLiteral("两端对齐"),
                          true, "format-justify-fill");
    // Auto-exclusive buttons that share a parent act as one radio group. The style buttons are not
    // auto-exclusive, so they stay independent of these four.
    for (QToolButton* b : {LeftAlign, CenterAlign, RightAlign, JustifyAlign})
        b->setAutoExclusive(true);
    LeftAlign->setChecked(true);
    StandardToolBar->addSeparator();
    ColorSelect = Button(StandardToolBar, "ColorSelect", QString(), QStringLiteral("字体颜色"), false);
    ColorSelect->setAutoRaise(false);
    ColorSelect->setAutoFillBackground(true);
    // Paints the colour swatch with the initial black colour_.
    SetColour(colour_);

    StandardToolBar->adjustSize();
    // There is no layout, so the toolbar is sized by hand: the window is at least 495 px wide, or
    // the toolbar's hint if that is wider, and always 33 px high.
    resize(std::max(495, StandardToolBar->sizeHint().width()), 33);
    StandardToolBar->setGeometry(0, 0, width(), 33);
    // Places the window 22 px in from the monitor's right edge and 32 px below its top. For
    // example, a 1920 px monitor at x 0 and a 500 px frame give x = 1398.
    if (!monitor.isEmpty())
        move(monitor.left() + monitor.width() - frameGeometry().width() - 22, monitor.top() + 32);

    // Each group passes its own change kind, so a click changes only that part of the text's
    // format.
    for (QToolButton* b : {BoldButton, ItalicButton, UnderlineButton})
        connect(b, &QToolButton::clicked, this,
                [this, b] { Guarded([&] { Controls2Text(b, TextChangeKind::Style); }); });
    for (QToolButton* b : {LeftAlign, CenterAlign, RightAlign, JustifyAlign})
        connect(b, &QToolButton::clicked, this,
                [this, b] { Guarded([&] { Controls2Text(b, TextChangeKind::Alignment); }); });
    connect(FontName, &QComboBox::activated, this,
            [this] { Guarded([&] { Controls2Text(FontName, TextChangeKind::FontName); }); });
    // editTextChanged fires on every keystroke and also on setEditText, which is why the code that
    // sets the text raises Updating first. Picking from the list changes the edit text too, so
    // `activated` only has to return the focus to the view.
    connect(FontSize, &QComboBox::editTextChanged, this, [this] { Guarded([&] { FontSizeChange(); }); });
    connect(FontSize, &QComboBox::activated, this, [this] { Guarded([&] { FocusView(); }); });
    connect(FontSizeUpDown, &QSpinBox::valueChanged, this,
            [this] { Guarded([&] { FontSizeUpDownClick(); }); });
    connect(ColorSelect, &QToolButton::clicked, this, [this] { Guarded([&] { ColorSelectClick(); }); });
    connect(BntFont, &QToolButton::clicked, this, [this] { Guarded([&] { BntFontClick(); }); });
}

// The window is raised on every show so it ends up above the board.
void TTextOptionsWin::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Guarded([&] { raise(); });
}

// Esc ends the view's text editing even while this window has the keyboard; every other key does
// nothing here.
void TTextOptionsWin::keyPressEvent(QKeyEvent* event) {
    Guarded([&] {
        if (event->key() == Qt::Key_Escape && AttachedView && AttachedView->IsEditingText())
            AttachedView->EndTextEdit();
    });
}

// Stores the colour and shows it as the button's background; QColor::name gives the "#rrggbb" form
// that the style sheet expects.
void TTextOptionsWin::SetColour(QRgb colour) {
    colour_ = colour;
    ColorSelect->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; border: 1px solid gray; min-width: 18px; }")
            .arg(QColor(colour).name()));
}

// For example, " 24 " gives 24, while "abc", "", "0" and "-5" all give 16.
int TTextOptionsWin::ControlsSize() const {
    bool ok = false;
    const int size = FontSize->currentText().trimmed().toInt(&ok);
    return ok && size > 0 ? size : 16;
}

QFont TTextOptionsWin::ControlsFont() const {
    QFont f;
    // Index -1 (a family that SetControls could not find in the list) leaves QFont's default
    // family.
    if (FontName->currentIndex() >= 0)
        f.setFamilies({FontName->currentText()});
    // A typed 5000 becomes 1638.
    f.setPointSize(std::clamp(ControlsSize(), 1, 1638));
    f.setBold(BoldButton->isChecked());
    f.setItalic(ItalicButton->isChecked());
    f.setUnderline(UnderlineButton->isChecked());
    return f;
}

// The buttons are checked in order center, right, justify; when none of them is checked the result
// is left.
Qt::Alignment TTextOptionsWin::ControlsAlignment() const {
    if (CenterAlign->isChecked())
        return Qt::AlignHCenter;
    if (RightAlign->isChecked())
        return Qt::AlignRight;
    if (JustifyAlign->isChecked())
        return Qt::AlignJustify;
    return Qt::AlignLeft;
}

// Saves Updating and restores it afterwards, so a call nested inside another guarded section
// leaves that section's flag set. The setters below fire editTextChanged and valueChanged, and
// those handlers return early while Updating is set.
void TTextOptionsWin::SetControls(const QFont& font, QRgb colour, Qt::Alignment alignment) {
    const bool was = Updating;
    Updating = true;
    // A family that is not in the list gives index -1 and clears the selection.
    FontName->setCurrentIndex(FontName->findText(font.family()));
    // pointSize() is -1 for a font sized in pixels; the controls then show 16.
    const int size = font.pointSize() > 0 ? font.pointSize() : 16;
    FontSize->setEditText(QString::number(size));
    FontSizeUpDown->setValue(std::clamp(size, 0, 32767));
    BoldButton->setChecked(font.bold());
    ItalicButton->setChecked(font.italic());
    UnderlineButton->setChecked(font.underline());
    // The tags are brought into line with the new state, so the next style click toggles from what
    // is shown now.
    boldTag_ = font.bold();
    italicTag_ = font.italic();
    underlineTag_ = font.underline();
    SetColour(colour);
    // The first match wins. For example, Qt::AlignCenter contains AlignHCenter, so it checks the
    // center button.
    if (alignment & Qt::AlignHCenter)
        CenterAlign->setChecked(true);
    else if (alignment & Qt::AlignRight)
        RightAlign->setChecked(true);
    else if ((alignment & Qt::AlignJustify) == Qt::AlignJustify)
        JustifyAlign->setChecked(true);
    else
        LeftAlign->setChecked(true);
    Updating = was;
}

// Does nothing while Updating is set, so a call made during Controls2Text's apply leaves the
// controls as the user set them. A caret foreground with no valid colour shows as black.
void TTextOptionsWin::TextToControls() {
    if (Updating || !AttachedView)
        return;
    const QTextCharFormat f = AttachedView->CaretFormat();
    QFont font = f.font();
    const QColor c = f.foreground().color();
    SetControls(font, c.isValid() ? c.rgb() : qRgb(0, 0, 0), AttachedView->CaretAlignment());
}

// Controls2Text sets Updating for its own duration and clears it at the end instead of restoring
// it. With no text being edited, the controls change but nothing is applied, so they stay as the
// font for the next text box. The focus goes back to the view except when the change came from the
// size box, so the user can keep typing a size.
void TTextOptionsWin::Controls2Text(QObject* sender, TextChangeKind kind) {
    if (Updating)
        return;
    Updating = true;
    Guarded([&] {
        // A clicked style button turns to the opposite of the state last read, whatever
        // the button's own toggling did.
        if (sender == BoldButton)
            BoldButton->setChecked(!boldTag_);
        else if (sender == ItalicButton)
            ItalicButton->setChecked(!italicTag_);
        else if (sender == UnderlineButton)
            UnderlineButton->setChecked(!underlineTag_);
        // The tags are re-read from all three buttons so they match what the buttons now show.
        boldTag_ = BoldButton->isChecked();
        italicTag_ = ItalicButton->isChecked();
        underlineTag_ = UnderlineButton->isChecked();
        // A clicked alignment button always ends up checked.
        if (auto* b = qobject_cast<QToolButton*>(sender);
            b && (b == LeftAlign || b == CenterAlign || b == RightAlign || b == JustifyAlign))
            b->setChecked(true);
        if (!AttachedView || !AttachedView->IsEditingText())
            return;
        const QFont font = ControlsFont();
        QTextCharFormat f;
        // For example, kind FontSize sets only the point size, so the characters keep their own
        // family, weight and colour. Alignment is applied only for kind Alignment or for all.
        const bool all = kind == TextChangeKind::Other || kind == TextChangeKind::Everything;
        if (all || kind == TextChangeKind::FontName)
            f.setFontFamilies(font.families());
        if (all || kind == TextChangeKind::FontSize)
            f.setFontPointSize(font.pointSize());
        if (all || kind == TextChangeKind::Style) {
            f.setFontWeight(font.bold() ? QFont::Bold : QFont::Normal);
            f.setFontItalic(font.italic());
            f.setFontUnderline(font.underline());
        }
        if (all || kind == TextChangeKind::Colour)
            f.setForeground(QColor(colour_));
        AttachedView->ApplyTextFormat(f, ControlsAlignment(), all || kind == TextChangeKind::Alignment);
    });
    Updating = false;
    if (sender != FontSize)
        FocusView();
}

void TTextOptionsWin::FocusView() {
    if (!AttachedView)
        return;
    if (AttachedView->IsEditingText() && AttachedView->TextEditor())
        AttachedView->TextEditor()->setFocus();
    else
        AttachedView->setFocus();
}

// Runs on every edit of the size text. A whole number other than 0 is applied. Any other text,
// such as "" or "1a", is cleared under Updating, so the clearing does not call this method again,
// and the focus stays in the box.
void TTextOptionsWin::FontSizeChange() {
    if (Updating)
        return;
    bool ok = false;
    const int size = FontSize->currentText().trimmed().toInt(&ok);
    if (ok && size != 0) {
        Controls2Text(FontSize, TextChangeKind::FontSize);
        return;
    }
    Updating = true;
    FontSize->setEditText(QString());
    Updating = false;
    FontSize->setFocus();
}

// The spin value is copied into the size text under Updating so that FontSizeChange does not also
// apply it. A value of 0 is shown but not applied.
void TTextOptionsWin::FontSizeUpDownClick() {
    if (Updating)
        return;
    Updating = true;
    FontSize->setEditText(QString::number(FontSizeUpDown->value()));
    Updating = false;
    if (FontSizeUpDown->value() != 0)
        Controls2Text(FontSize, TextChangeKind::FontSize);
    FocusView();
}

// Controls2Text runs even when the dialog is cancelled; then it applies the unchanged colour_ and
// still returns the focus to the view.
void TTextOptionsWin::ColorSelectClick() {
    QColor c(colour_);
    if (ChooseColor && ChooseColor(this, c))
        SetColour(c.rgb());
    Controls2Text(ColorSelect, TextChangeKind::Colour);
}

void TTextOptionsWin::BntFontClick() {
    QFont f = ControlsFont();
    if (f.pointSize() <= 0)
        f.setPointSize(8);
    if (!ChooseFont || !ChooseFont(this, f))
        return;
    // Controls2Text rebuilds the font from the controls, so of the dialog's choice only family,
    // size, bold, italic and underline reach the text.
    SetControls(f, colour_, ControlsAlignment());
    Controls2Text(BntFont, TextChangeKind::Everything);
}

} // namespace zc
