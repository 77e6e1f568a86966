// The drawing board's form: its controls and style pages, the layout, and the copy between
// the controls and the board settings.
#include "board/UTextBoard.h"
#include "view/AppIcons.h"

#include "util/Guarded.h"
#include "util/OrvikUtils.h"
#include "util/OrvikWidgetUtils.h"
#include "view/Cursors.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace zc {

namespace {

// TColor keeps red in the low byte and blue in bits 16..23, and the top byte is dropped; 0x0000FF
// becomes qRgb(255, 0, 0).
QRgb FromTColor(TColor c) {
    return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// The inverse of FromTColor: alpha is dropped and red moves to the low byte, so opaque blue
// 0xFF0000FF becomes 0xFF0000.
TColor ToTColorValue(QRgb rgb) {
    return TColor((qBlue(rgb) << 16) | (qGreen(rgb) << 8) | qRed(rgb));
}

// Captions and check boxes sit at y 12 and are 20 high, while panels and number boxes sit at y 10
// and are 24 high, so the middles of all of them line up at 22.
QLabel* PageLabel(QWidget* page, const QString& text, int x, int width) {
    auto* l = new QLabel(text, page);
    l->setGeometry(x, 12, width, 20);
    return l;
}

QCheckBox* PageCheck(QWidget* page, const char* name, const QString& text, int x, int width) {
    auto* c = new QCheckBox(text, page);
    c->setObjectName(QLatin1String(name));
    c->setGeometry(x, 12, width, 20);
    return c;
}

const QString kBoardCaption = QStringLiteral("Zembrite 编辑器 - 绘画");

} // namespace

bool ShowDrawingBoard(QWidget* parent, QImage& image, TTextBoardSettings& settings,
                      const BoardServices& services, std::vector<VectorObject>* objects) {
    // Returns false and leaves image and objects untouched when the image is null or the board
    // closes without Merged.
    if (image.isNull())
        return false;
    TTextBoard board(settings, services, parent);
    board.SetPicture(image);
    // Given objects are cloned into the view after SetPicture, because SetPicture clears every
    // object; Reopened marks the board as holding earlier work.
    if (objects && !objects->empty()) {
        for (const VectorObject& o : *objects)
            board.ImageEnV->AddObject(o.Clone());
        board.Reopened = true;
    }
    board.exec();
    if (!board.Merged)
        return false;
    // On success the image takes board.Result and the vector takes the board's objects by move.
    image = board.Result;
    if (objects)
        *objects = std::move(board.ResultObjects);
    return true;
}

TTextBoard::TTextBoard(TTextBoardSettings& settings, const BoardServices& services, QWidget* parent,
                       std::span<const BoardToolRow> tools)
    : QDialog(parent), tools_(tools), settings_(settings), services_(services) {
    setWindowTitle(QStringLiteral("绘画"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    resize(928, 575);
    setWindowState(Qt::WindowMaximized);
    // The order matters: pages must exist before FindNamedControls looks up their widgets by name,
    // and the settings load needs TextOptions, which is made below.
    CreateControls();
    CreatePages();
    FindNamedControls();

    ImageEnV->PickTolerance = 10;
    ImageEnV->GripSize = 3;
    ImageEnV->EditTextOnPlace = true;
    // Every new object starts with a shadow 5 pixels right and down with blur 4.
    ImageEnV->NextObject().Shadow.OffsetX = 5;
    ImageEnV->NextObject().Shadow.OffsetY = 5;
    ImageEnV->NextObject().Shadow.Radius = 4;
    ImageEnV->SetCreation(VectorView::CreationMode::Select);
    ImageEnV->SetViewCursor(kCursorDefault);

    TextOptions = new TTextOptionsWin(parent, services_.Monitor);
    TextOptions->AttachedView = ImageEnV;
    if (services_.ChooseColor)
        TextOptions->ChooseColor = services_.ChooseColor;

    ConnectControls();
    LoadFromSettings();
    // The antialias box is forced off and hidden after LoadFromSettings, so the stored setting
    // cannot turn it back on here.
    if (IsOldWindows()) {
        ChkAntialias->setChecked(false);
        ChkAntialias->hide();
    }
    // CurrentPage starts at -1 so that ShowPage(0) is not taken as a repeat and actually sets up
    // the tabs.
    CurrentPage = -1;
    ShowPage(0);
    Timer1->start();
}

TTextBoard::~TTextBoard() {
    // The style window belongs to the editor window; it goes with the board.
    if (TextOptions) {
        TextOptions->hide();
        delete TextOptions;
    }
}

void TTextBoard::SetPicture(const QImage& image) {
    ImageEnV->SetZoom(100);
    // Objects of an earlier picture are removed before the image changes, and the zoom returns to
    // 100.
    ImageEnV->RemoveAllObjects();
    ImageEnV->SetImage(image);
}

void TTextBoard::SetPanelColour(QToolButton* panel, QRgb colour) {
    // The colour is kept in a dynamic property with alpha stripped and is shown through the
    // stylesheet; PanelColour reads the property back and makes it opaque, so ControlValue always
    // gives an opaque QRgb.
    panel->setProperty("colour", QVariant::fromValue(uint(colour & 0xFFFFFF)));
    panel->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; border: 1px solid gray; }").arg(QColor(colour).name()));
}

QRgb TTextBoard::PanelColour(const QToolButton* panel) {
    return QRgb(panel->property("colour").toUInt()) | 0xFF000000u;
}

// ---- controls ----

void TTextBoard::CreateControls() {
    ImageEnV = new VectorView(this);
    ImageEnV->setObjectName(QStringLiteral("ImageEnV"));
    ImageEnV->hide(); // until the first layout

    // Tool column buttons are 27 by 27 with 22-pixel icons; the checkable ones act as radio
    // buttons through the exclusive group below.
    auto tool = [this](const char* name, const QString& hint, bool grouped, const char* icon) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        b->setIcon(AppIcon(icon));
        b->setIconSize(QSize(22, 22));
        b->setFixedSize(27, 27);
        b->setCheckable(grouped);
        b->setAutoRaise(true);
        return b;
    };
    BntSelect = tool("BntSelect", QStringLiteral("选择对象"), true, "edit-select");
    auto* tools = new QButtonGroup(this);
    tools->setExclusive(true);
    tools->addButton(BntSelect);
    // ToolButton is indexed by page, so index 0 (the ready page) stays null; it must be sized
    // before the loop writes at t.Page().
    ToolButton.assign(size_t(PageCount()), nullptr);
    for (const BoardToolRow& t : tools_) {
        QToolButton* b = tool(t.Button.Name, QString::fromUtf8(t.Button.Hint), true, t.Button.Icon);
        ToolButton[size_t(t.Page())] = b;
        tools->addButton(b);
    }
    BntSelect->setChecked(true);
    BntDelete = tool("BntDelete", QStringLiteral("删除"), false, "edit-delete");
    BntOriginalSize = tool("BntOriginalSize", QStringLiteral("100%"), true, "zoom-original");
    BntFit = tool("BntFit", QStringLiteral("适合"), true, "zoom-fit-best");
    // A QButtonGroup is exclusive by default, so 100% and fit are one-of, starting at 100%.
    auto* zoom = new QButtonGroup(this);
    zoom->addButton(BntOriginalSize);
    zoom->addButton(BntFit);
    BntOriginalSize->setChecked(true);

    PagesPanel = new QWidget(this);
    PagesPanel->setObjectName(QStringLiteral("PagesPanel"));
    Pages = new QTabWidget(PagesPanel);
    Pages->setObjectName(QStringLiteral("Pages"));

    ChkAntialias = new QCheckBox(QStringLiteral("反锯齿"), this);
    ChkAntialias->setObjectName(QStringLiteral("ChkAntialias"));
    BntOK = new QPushButton(QStringLiteral("确定"), this);
    BntOK->setObjectName(QStringLiteral("BntOK"));
    BntCancel = new QPushButton(QStringLiteral("取消"), this);
    BntCancel->setObjectName(QStringLiteral("BntCancel"));
    for (QPushButton* b : {BntOK, BntCancel}) {
        b->setAutoDefault(false);
        b->resize(70, 25);
    }

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(250);
    SampleFont = new QLabel(QStringLiteral("示例字体"), this);
    SampleFont->setObjectName(QStringLiteral("SampleFont"));
    SampleFont->hide();

    ObjectMenu = new QMenu(this);
    ObjectMenu->setObjectName(QStringLiteral("ObjectMenu"));
    BringFront1 = ObjectMenu->addAction(QStringLiteral("提到前面"));
    BringFront1->setObjectName(QStringLiteral("BringFront1"));
    SendBack1 = ObjectMenu->addAction(QStringLiteral("放到后面"));
    SendBack1->setObjectName(QStringLiteral("SendBack1"));
    ObjectMenu->addSeparator();
    Delete1 = ObjectMenu->addAction(QStringLiteral("删除"));
    Delete1->setObjectName(QStringLiteral("Delete1"));
    Delete1->setShortcut(QKeySequence(Qt::Key_Delete));
    Delete1->setShortcutContext(Qt::WidgetShortcut); // the view's key handler deletes
}

// Page n is stored at index n while its tab is appended, so tabs must be added in page order for
// tab index and page number to agree; CreatePages adds page 0 and then the rows in order.
QWidget* TTextBoard::NewPage(int n, const QString& caption) {
    auto* page = new QWidget(Pages);
    page->setObjectName(QStringLiteral("Page%1").arg(n));
    Pages->addTab(page, caption);
    Page[size_t(n)] = page;
    return page;
}

QToolButton* TTextBoard::ColourPanel(QWidget* page, const char* name, const QString& hint, int x) {
    auto* b = new QToolButton(page);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setGeometry(x, 10, 24, 24);
    // Every panel starts black until LoadFromSettings gives it its stored colour.
    SetPanelColour(b, qRgb(0, 0, 0));
    return b;
}

QSpinBox* TTextBoard::WeightEdit(QWidget* page, const char* name, int lo, int x) {
    auto* s = new QSpinBox(page);
    s->setObjectName(QLatin1String(name));
    // The upper bound is always 60; only the minimum comes from the row.
    s->setRange(lo, 60);
    s->setGeometry(x, 10, 55, 24);
    return s;
}

void TTextBoard::TransAndShadow(const BoardToolRow& tool) {
    const size_t page = size_t(tool.Page());
    QWidget* p = Page[page];
    const int x = tool.TransShadow.X;
    // The label's text decides where the slider starts; the pair ends where it always did.
    const QString caption = QStringLiteral("不透明度:");
    const int labelWidth = p->fontMetrics().horizontalAdvance(caption) + 2;
    auto* label = PageLabel(p, caption, x, labelWidth);
    label->setObjectName(QLatin1String(tool.TransShadow.TransKey) + QLatin1String("Label"));
    auto* bar = new QSlider(Qt::Horizontal, p);
    bar->setObjectName(QLatin1String(tool.TransShadow.TransKey));
    bar->setRange(0, 100);
    const int barLeft = x + labelWidth + 4;
    // The bar ends at x + 155 but is never narrower than 60. With x 300 and a 58-pixel label, it
    // starts at 362 and is 93 wide.
    bar->setGeometry(barLeft, 10, std::max(60, x + 155 - barLeft), 24);
    Trans[page] = bar;
    Shadow[page] =
        PageCheck(p, tool.TransShadow.ShadowKey, QStringLiteral("阴影"), tool.TransShadow.ShadowX, 55);
    auto* dots = new QToolButton(p);
    dots->setObjectName(QLatin1String(tool.TransShadow.Button));
    dots->setText(QStringLiteral("..."));
    dots->setToolTip(QStringLiteral("阴影设置"));
    // The settings button follows the 55-pixel shadow check box directly.
    dots->setGeometry(tool.TransShadow.ShadowX + 55, 10, 24, 24);
    ShadowButton[page] = dots;
}

void TTextBoard::CreatePages() {
    // Every per-page vector is sized to PageCount before any page is made, since NewPage and
    // TransAndShadow write by page index; each shadow spec starts default until it is loaded.
    const size_t pages = size_t(PageCount());
    Page.assign(pages, nullptr);
    Trans.assign(pages, nullptr);
    Shadow.assign(pages, nullptr);
    ShadowButton.assign(pages, nullptr);
    ShadowSpec.assign(pages, TShadowSpec{});
    controls_.assign(pages, {});

    QWidget* p0 = NewPage(0, QStringLiteral("就绪"));
    TipText =
        new QLabel(QStringLiteral("此工具可让你在图像上摆放文本、线条、矩形、椭圆形、高亮区和水印"), p0);
    TipText->setObjectName(QStringLiteral("TipText"));
    TipText->setGeometry(8, 12, 600, 20);

    for (const BoardToolRow& t : tools_) {
        QWidget* page = NewPage(t.Page(), QString::fromUtf8(t.Caption));
        // controls_ keeps one widget per row control in the row's order, captions included, so a
        // control's index in Controls also reaches its widget in ControlValue and SetControlValue.
        std::vector<QWidget*>& made = controls_[size_t(t.Page())];
        for (const BoardControl& c : t.Controls) {
            const QString text = QString::fromUtf8(c.Text);
            QWidget* w = nullptr;
            switch (c.Kind) {
            case BoardControlKind::Label:
                w = PageLabel(page, text, c.X, c.Width);
                // A caption gets an objectName only when the row names it; that is how
                // FindNamedControls reaches labels such as TextBorderLabel.
                if (c.Name)
                    w->setObjectName(QLatin1String(c.Name));
                break;
            case BoardControlKind::Colour:
                w = ColourPanel(page, c.Name, text, c.X);
                break;
            case BoardControlKind::Number:
                w = WeightEdit(page, c.Name, c.Min, c.X);
                break;
            case BoardControlKind::Check:
                w = PageCheck(page, c.Name, text, c.X, c.Width);
                break;
            }
            made.push_back(w);
        }
        // The opacity and shadow controls are made after the row's controls, so they end the page.
        TransAndShadow(t);
    }
}

void TTextBoard::FindNamedControls() {
    // Each member is looked up among the board's descendants by its own name and type; with no
    // such child, findChild leaves the member null, so a row's Name must match the member it
    // feeds.
    auto find = [this](auto*& member, const char* name) {
        using W = std::remove_pointer_t<std::remove_reference_t<decltype(member)>>;
        member = findChild<W*>(QLatin1String(name));
    };
#define ZC_FIND(member) find(member, #member)
    ZC_FIND(BntText), ZC_FIND(BntPolyline), ZC_FIND(BntLine), ZC_FIND(BntRectangle1), ZC_FIND(BntRectangle2);
    ZC_FIND(BntEllipse1), ZC_FIND(BntEllipse2), ZC_FIND(BntMarker), ZC_FIND(BntWatermark);
    ZC_FIND(ChkTextBackground), ZC_FIND(TextBorderColor), ZC_FIND(TextBackgroundColor), ZC_FIND(TextWeight);
    ZC_FIND(TextSpace), ZC_FIND(TextRoundCorner), ZC_FIND(TextBorderLabel), ZC_FIND(TextSpaceLabel);
    ZC_FIND(TextTransLabel);
    ZC_FIND(FreeHandColor), ZC_FIND(SLineColor), ZC_FIND(RectColor), ZC_FIND(Rect2FColor),
        ZC_FIND(Rect2BColor);
    ZC_FIND(EllipseColor), ZC_FIND(Ellipse2FColor), ZC_FIND(Ellipse2BColor), ZC_FIND(MarkerColor);
    ZC_FIND(FreeHandWeight), ZC_FIND(SLineWeight), ZC_FIND(RectWeight), ZC_FIND(Rect2Weight);
    ZC_FIND(EllipseWeight), ZC_FIND(Ellipse2Weight);
    ZC_FIND(SLineArrow), ZC_FIND(RectRoundCorner), ZC_FIND(Rect2RoundCorner), ZC_FIND(WatermarkBackground);
#undef ZC_FIND
}

BoardValue TTextBoard::ControlValue(int page, size_t control) const {
    QWidget* w = controls_[size_t(page)][control];
    // The page must have a tool row, and the control's kind decides which widget type w is cast
    // to; a caption has no value and yields int 0.
    switch (ToolOfPage(page)->Controls[control].Kind) {
    case BoardControlKind::Colour:
        return PanelColour(static_cast<QToolButton*>(w));
    case BoardControlKind::Number:
        return static_cast<QSpinBox*>(w)->value();
    case BoardControlKind::Check:
        return static_cast<QCheckBox*>(w)->isChecked();
    case BoardControlKind::Label:
        break;
    }
    return 0;
}

void TTextBoard::SetControlValue(int page, size_t control, const BoardValue& value) {
    QWidget* w = controls_[size_t(page)][control];
    switch (ToolOfPage(page)->Controls[control].Kind) {
    case BoardControlKind::Colour:
        // std::get throws std::bad_variant_access when the value does not hold the type the
        // control's kind expects.
        SetPanelColour(static_cast<QToolButton*>(w), std::get<QRgb>(value));
        break;
    case BoardControlKind::Number:
        static_cast<QSpinBox*>(w)->setValue(std::get<int>(value));
        break;
    case BoardControlKind::Check:
        static_cast<QCheckBox*>(w)->setChecked(std::get<bool>(value));
        break;
    case BoardControlKind::Label:
        break;
    }
}

// ---- layout ----

void TTextBoard::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Guarded([&] {
        // The window title is set again on each show, replacing the one the constructor set.
        BoardCaption = kBoardCaption;
        setWindowTitle(BoardCaption);
    });
}

void TTextBoard::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Guarded([&] {
        const int W = width(), H = height();
        // The tool column starts 70 pixels down, or higher on short windows; at height 400, T is
        // 50.
        const int T = std::min(70, (H - 300) / 2);
        // The tools by their slots under the select button, then a gap before the others.
        int last = 0;
        BntSelect->move(2, T);
        for (const BoardToolRow& t : tools_) {
            // Each tool button sits 30 pixels per slot below the select button. With T 70 and a
            // lowest slot of 9, the last tool is at 340, delete at 380 and the zoom buttons at 420
            // and 450.
            ToolButton[size_t(t.Page())]->move(2, T + 30 * t.Button.Slot);
            last = std::max(last, t.Button.Slot);
        }
        const int below = T + 30 * last;
        BntDelete->move(2, below + 40);
        BntOriginalSize->move(2, below + 80);
        BntFit->move(2, below + 110);
        BntOK->move(W - 74, H - 62);
        BntCancel->move(W - 74, H - 30);
        // The view fills all but a 31-pixel strip on the left and 85 pixels at the bottom, where
        // the 80-pixel pages panel sits; max(0, ...) keeps sizes from going negative on tiny
        // windows.
        ImageEnV->setGeometry(31, 0, std::max(0, W - 33), std::max(0, H - 85));
        PagesPanel->setGeometry(2, ImageEnV->height() + 2, std::max(0, W - 110), 80);
        Pages->setGeometry(0, 0, PagesPanel->width(), PagesPanel->height());
        ChkAntialias->setGeometry(BntOK->x() + 2, PagesPanel->y(), 72, 20);
        TipText->resize(std::max(0, Page[0]->width() - 16), TipText->height());
        // The view stays hidden until this first layout gives it a size.
        ImageEnV->show();
    });
}

// ---- settings ----

void TTextBoard::LoadFromSettings() {
    // Loading and TextOptions->Updating bracket the whole load and are cleared once Guarded
    // returns.
    Loading = true;
    TextOptions->Updating = true;
    Guarded([&] {
        const TTextBoardSettings& s = settings_;
        auto value = [&](const char* key) { return s.Value(BoardSettingsKeyIndex(key)); };
        for (const BoardToolRow& t : tools_) {
            const int page = t.Page();
            for (size_t i = 0; i < t.Controls.size(); ++i) {
                const BoardControl& c = t.Controls[i];
                if (!c.Key)
                    continue;
                // The stored variant must match the control's kind: colour and number keys are
                // read as int32, check keys as bool.
                const PropValue v = value(c.Key);
                switch (c.Kind) {
                case BoardControlKind::Colour:
                    SetControlValue(page, i, FromTColor(std::get<std::int32_t>(v)));
                    break;
                case BoardControlKind::Number:
                    SetControlValue(page, i, int(std::get<std::int32_t>(v)));
                    break;
                case BoardControlKind::Check:
                    SetControlValue(page, i, std::get<bool>(v));
                    break;
                case BoardControlKind::Label:
                    break;
                }
            }
            // Opacity, the shadow check and the shadow spec are loaded for every tool row, since
            // every page ends with them.
            Trans[size_t(page)]->setValue(std::get<std::int32_t>(value(t.TransShadow.TransKey)));
            Shadow[size_t(page)]->setChecked(std::get<bool>(value(t.TransShadow.ShadowKey)));
            ShadowSpec[size_t(page)] =
                TextToShadowSpec(std::get<QString>(value(t.TransShadow.ShadowValueKey)));
        }

        QFont font;
        font.setFamilies({s.TextFontName});
        // The up-down holds a 16-bit position; what it cannot hold falls back to 16.
        const int size = std::clamp(s.TextSize, 0, 32767);
        font.setPointSize(size > 0 ? size : 16);
        font.setBold(s.TextBold);
        font.setItalic(s.TextItalic);
        font.setUnderline(s.TextUnderline);
        // 0 is left, 1 centre, 2 right, and any other value justify; SaveToSettings writes 0 to 3
        // with the same mapping.
        const Qt::Alignment align = s.TextAlign == 0   ? Qt::AlignLeft
                                    : s.TextAlign == 1 ? Qt::AlignHCenter
                                    : s.TextAlign == 2 ? Qt::AlignRight
                                                       : Qt::AlignJustify;
        TextOptions->SetControls(font, FromTColor(s.TextColor), align);
        SampleFont->setFont(font);
        ChkAntialias->setChecked(s.AntiAlias);
        // Runs last, so the text page's layout follows the freshly loaded background check.
        UpdateTextBorderControls();
    });
    TextOptions->Updating = false;
    Loading = false;
}

// The mirror of LoadFromSettings: each keyed control, then opacity, shadow check and shadow spec
// text per row, then the text style from the style window.
void TTextBoard::SaveToSettings() {
    TTextBoardSettings& s = settings_;
    auto store = [&](const char* key, const PropValue& v) { s.SetValue(BoardSettingsKeyIndex(key), v); };
    for (const BoardToolRow& t : tools_) {
        const int page = t.Page();
        for (size_t i = 0; i < t.Controls.size(); ++i) {
            const BoardControl& c = t.Controls[i];
            if (!c.Key)
                continue;
            const BoardValue v = ControlValue(page, i);
            switch (c.Kind) {
            case BoardControlKind::Colour:
                store(c.Key, std::int32_t(ToTColorValue(std::get<QRgb>(v))));
                break;
            case BoardControlKind::Number:
                store(c.Key, std::int32_t(std::get<int>(v)));
                break;
            case BoardControlKind::Check:
                store(c.Key, std::get<bool>(v));
                break;
            case BoardControlKind::Label:
                break;
            }
        }
        store(t.TransShadow.TransKey, std::int32_t(Trans[size_t(page)]->value()));
        store(t.TransShadow.ShadowKey, Shadow[size_t(page)]->isChecked());
        store(t.TransShadow.ShadowValueKey, ShadowSpecToText(ShadowSpec[size_t(page)]));
    }
    const QFont font = TextOptions->ControlsFont();
    // The font name is saved only when the font box has a selection, so an empty box keeps the
    // stored name.
    if (TextOptions->FontName->currentIndex() >= 0)
        s.TextFontName = TextOptions->FontName->currentText();
    s.TextSize = TextOptions->FontSizeUpDown->value();
    s.TextBold = font.bold();
    s.TextItalic = font.italic();
    s.TextUnderline = font.underline();
    // The align buttons are tested in order centre, right, justify; when none is checked, the
    // value is 0, left.
    s.TextAlign = TextOptions->CenterAlign->isChecked()    ? 1
                  : TextOptions->RightAlign->isChecked()   ? 2
                  : TextOptions->JustifyAlign->isChecked() ? 3
                                                           : 0;
    s.TextColor = ToTColorValue(TextOptions->ControlsColor());
    s.AntiAlias = ChkAntialias->isChecked();
}

void TTextBoard::UpdateTextBorderControls() {
    // With the background check on, the border controls and the text page's shadow controls show,
    // and the spacing and opacity group moves 280 pixels right; for example, the space label goes
    // from 117 to 397.
    const bool on = ChkTextBackground->isChecked();
    const size_t text = size_t(BoardTool::Text);
    for (QWidget* w :
         std::initializer_list<QWidget*>{TextBorderColor, TextBackgroundColor, TextBorderLabel, TextWeight,
                                         TextRoundCorner, Shadow[text], ShadowButton[text]})
        w->setVisible(on);
    const int lefts[2][3] = {{117, 180, 249}, {397, 460, 529}};
    const int* l = lefts[on ? 1 : 0];
    TextSpaceLabel->move(l[0], TextSpaceLabel->y());
    TextSpace->move(l[1], TextSpace->y());
    TextTransLabel->move(l[2], TextTransLabel->y());
    // The slider keeps its distance from the label, which is as wide as its text.
    Trans[text]->move(l[2] + TextTransLabel->width() + 4, Trans[text]->y());
}

// ---- pages ----

void TTextBoard::ShowPage(int n) {
    // A repeat or an out-of-range page is ignored.
    if (n == CurrentPage || n < 0 || n >= PageCount())
        return;
    SetPanelRedraw(PagesPanel, true);
    // Only the chosen page's tab stays visible, so the tab bar shows a single caption; the tab
    // index is the page number.
    for (int i = 0; i < PageCount(); ++i)
        Pages->setTabVisible(i, i == n);
    Pages->setCurrentIndex(n);
    SetPanelRedraw(PagesPanel, false);
    CurrentPage = n;
}

const BoardToolRow* TTextBoard::ToolOfPage(int page) const {
    // Row i is page i + 1, so page 0 and pages past the last row have no tool.
    return page >= 1 && page <= int(tools_.size()) ? &tools_[size_t(page - 1)] : nullptr;
}

int TTextBoard::ObjectPage(const VectorObject& o) const {
    const BoardToolRow* t = ToolOfObject(tools_, o);
    // Objects that no row owns show the ready page.
    return t ? t->Page() : 0;
}

int TTextBoard::SelectedObjectId() const {
    // Only a single selection has an id; no selection or several give -1.
    return ImageEnV->SelectedCount() == 1 ? ImageEnV->SelectedId(0) : -1;
}

VectorObject* TTextBoard::SelectedObject() {
    const int id = SelectedObjectId();
    return id >= 0 ? ImageEnV->Object(id) : nullptr;
}

const BoardToolRow* TTextBoard::ToolOfCreation() const {
    using M = VectorView::CreationMode;
    const VectorObject& next = ImageEnV->NextObject();
    VectorKind kind = VectorKind::TextBox;
    switch (ImageEnV->Creation()) {
    case M::Select:
        return nullptr;
    case M::PutText:
        kind = VectorKind::TextBox;
        break;
    case M::PutPolyline:
        kind = VectorKind::Polyline;
        break;
    case M::PutLine:
        kind = VectorKind::Line;
        break;
    case M::PutBox:
        kind = VectorKind::Box;
        break;
    case M::PutEllipse:
        kind = VectorKind::Ellipse;
        break;
    case M::PutPicture:
        kind = VectorKind::Picture;
        break;
    }
    // The next object's highlight and fill pick between tools that draw the same kind, such as the
    // plain and the filled rectangle.
    return ToolOfObject(tools_, kind, next.Highlight, next.BrushSolid);
}

void TTextBoard::SyncPage() {
    // In select mode the page follows the single selected object; while drawing, it follows the
    // tool whose object the view will create; otherwise it is page 0.
    int page = 0;
    if (ImageEnV->Creation() == VectorView::CreationMode::Select) {
        if (const VectorObject* o = SelectedObject())
            page = ObjectPage(*o);
    } else if (const BoardToolRow* t = ToolOfCreation()) {
        page = t->Page();
    }
    ShowPage(page);
}

} // namespace zc
