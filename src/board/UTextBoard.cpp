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

QRgb FromTColor(TColor c) {
    return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

TColor ToTColorValue(QRgb rgb) {
    return TColor((qBlue(rgb) << 16) | (qGreen(rgb) << 8) | qRed(rgb));
}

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
                      const BoardServices& services) {
    if (image.isNull())
        return false;
    TTextBoard board(settings, services, parent);
    board.SetPicture(image);
    board.exec();
    if (!board.Merged)
        return false;
    image = board.Result;
    return true;
}

TTextBoard::TTextBoard(TTextBoardSettings& settings, const BoardServices& services, QWidget* parent)
    : QDialog(parent), settings_(settings), services_(services) {
    setWindowTitle(QStringLiteral("绘画"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    resize(928, 575);
    setWindowState(Qt::WindowMaximized);
    CreateControls();
    CreatePages();

    ImageEnV->PickTolerance = 10;
    ImageEnV->GripSize = 3;
    ImageEnV->EditTextOnPlace = true;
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
    if (IsOldWindows()) {
        ChkAntialias->setChecked(false);
        ChkAntialias->hide();
    }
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
    ImageEnV->RemoveAllObjects();
    ImageEnV->SetImage(image);
}

void TTextBoard::SetPanelColour(QToolButton* panel, QRgb colour) {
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
    BntText = tool("BntText", QStringLiteral("文本"), true, "draw-text");
    BntPolyline = tool("BntPolyline", QStringLiteral("画笔"), true, "draw-freehand");
    BntLine = tool("BntLine", QStringLiteral("直线"), true, "draw-line");
    BntRectangle1 = tool("BntRectangle1", QStringLiteral("矩形 (仅边框)"), true, "select-rectangular");
    BntRectangle2 = tool("BntRectangle2", QStringLiteral("矩形"), true, "draw-rectangle");
    BntEllipse1 = tool("BntEllipse1", QStringLiteral("椭圆 (仅边框)"), true, "draw-ellipse");
    BntEllipse2 = tool("BntEllipse2", QStringLiteral("椭圆"), true, "draw-circle");
    BntMarker = tool("BntMarker", QStringLiteral("高亮"), true, "draw-highlight");
    BntWatermark = tool("BntWatermark", QStringLiteral("水印图象"), true, "insert-image");
    auto* tools = new QButtonGroup(this);
    tools->setExclusive(true);
    for (QToolButton* b : {BntSelect, BntText, BntPolyline, BntLine, BntRectangle1, BntRectangle2,
                           BntEllipse1, BntEllipse2, BntMarker, BntWatermark})
        tools->addButton(b);
    BntSelect->setChecked(true);
    BntDelete = tool("BntDelete", QStringLiteral("删除"), false, "edit-delete");
    BntOriginalSize = tool("BntOriginalSize", QStringLiteral("100%"), true, "zoom-original");
    BntFit = tool("BntFit", QStringLiteral("适合"), true, "zoom-fit-best");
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
    SetPanelColour(b, qRgb(0, 0, 0));
    return b;
}

QSpinBox* TTextBoard::WeightEdit(QWidget* page, const char* name, int lo, int x) {
    auto* s = new QSpinBox(page);
    s->setObjectName(QLatin1String(name));
    s->setRange(lo, 60);
    s->setGeometry(x, 10, 55, 24);
    return s;
}

void TTextBoard::TransAndShadow(int page, int x) {
    static const char* names[10][3] = {
        {"", "", ""},
        {"TextTrans", "TextShadow", "BntTextShadowSettings"},
        {"FreeHandTrans", "FreeHandShadow", "BntFreehandShadowSettings"},
        {"SLineTrans", "SLineShadow", "BntSLineShadowSettings"},
        {"RectTrans", "RectShadow", "BntRectShadowSettings"},
        {"Rect2Trans", "Rect2Shadow", "BntRect2ShadowSettings"},
        {"EllipseTrans", "EllipseShadow", "BntEllipseShadowSettings"},
        {"Ellipse2Trans", "Ellipse2Shadow", "BntEllipse2ShadowSettings"},
        {"MarkerTrans", "MarkerShadow", "BntMarkerShadowSettings"},
        {"WatermarkTrans", "WatermarkShadow", "BntWatermarkShadowSettings"},
    };
    QWidget* p = Page[size_t(page)];
    auto* label = PageLabel(p, QStringLiteral("不透明度:"), x, 60);
    auto* bar = new QSlider(Qt::Horizontal, p);
    bar->setObjectName(QLatin1String(names[page][0]));
    bar->setRange(0, 100);
    bar->setGeometry(x + 45, 10, 110, 24);
    Trans[size_t(page)] = bar;
    auto* shadow = PageCheck(p, names[page][1], QStringLiteral("阴影"), x + 170, 55);
    Shadow[size_t(page)] = shadow;
    auto* dots = new QToolButton(p);
    dots->setObjectName(QLatin1String(names[page][2]));
    dots->setText(QStringLiteral("..."));
    dots->setToolTip(QStringLiteral("阴影设置"));
    dots->setGeometry(x + 225, 10, 24, 24);
    ShadowButton[size_t(page)] = dots;
    if (page == 1) {
        TextTransLabel = label;
        // The text page places these itself (UpdateTextBorderControls).
        shadow->move(300, 12);
        dots->move(355, 10);
    }
}

void TTextBoard::CreatePages() {
    QWidget* p0 = NewPage(0, QStringLiteral("就绪"));
    TipText =
        new QLabel(QStringLiteral("此工具可让你在图像上摆放文本、线条、矩形、椭圆形、高亮区和水印"), p0);
    TipText->setObjectName(QStringLiteral("TipText"));
    TipText->setGeometry(8, 12, 600, 20);

    QWidget* p1 = NewPage(1, QStringLiteral("文本 (提示: 在文本对象上双击可以编辑其内容)"));
    ChkTextBackground = PageCheck(p1, "ChkTextBackground", QStringLiteral("背景"), 8, 55);
    TextBorderColor = ColourPanel(p1, "TextBorderColor", QStringLiteral("边框颜色"), 68);
    TextBackgroundColor = ColourPanel(p1, "TextBackgroundColor", QStringLiteral("背景颜色"), 98);
    TextBorderLabel = PageLabel(p1, QStringLiteral("边框:"), 135, 35);
    TextWeight = WeightEdit(p1, "TextWeight", 0, 170);
    TextRoundCorner = PageCheck(p1, "TextRoundCorner", QStringLiteral("圆角"), 232, 60);
    TextSpaceLabel = PageLabel(p1, QStringLiteral("行距:"), 397, 40);
    TextSpace = WeightEdit(p1, "TextSpace", 0, 460);
    TransAndShadow(1, 529);

    QWidget* p2 = NewPage(2, QStringLiteral("画笔"));
    FreeHandColor = ColourPanel(p2, "FreeHandColor", QStringLiteral("线条颜色"), 8);
    PageLabel(p2, QStringLiteral(" 宽度:"), 40, 40);
    FreeHandWeight = WeightEdit(p2, "FreeHandWeight", 1, 80);
    TransAndShadow(2, 150);

    QWidget* p3 = NewPage(3, QStringLiteral("直线"));
    SLineColor = ColourPanel(p3, "SLineColor", QStringLiteral("线条颜色"), 8);
    PageLabel(p3, QStringLiteral(" 宽度:"), 40, 40);
    SLineWeight = WeightEdit(p3, "SLineWeight", 1, 80);
    SLineArrow = PageCheck(p3, "SLineArrow", QStringLiteral("箭头"), 145, 60);
    TransAndShadow(3, 215);

    QWidget* p4 = NewPage(4, QStringLiteral("矩形 (仅边框)"));
    RectColor = ColourPanel(p4, "RectColor", QStringLiteral("边框颜色"), 8);
    PageLabel(p4, QStringLiteral(" 宽度:"), 40, 40);
    RectWeight = WeightEdit(p4, "RectWeight", 1, 80);
    RectRoundCorner = PageCheck(p4, "RectRoundCorner", QStringLiteral("圆角"), 145, 60);
    TransAndShadow(4, 215);

    QWidget* p5 = NewPage(5, QStringLiteral("矩形"));
    Rect2FColor = ColourPanel(p5, "Rect2FColor", QStringLiteral("边框颜色"), 8);
    Rect2BColor = ColourPanel(p5, "Rect2BColor", QStringLiteral("背景颜色"), 38);
    PageLabel(p5, QStringLiteral(" 宽度:"), 70, 40);
    Rect2Weight = WeightEdit(p5, "Rect2Weight", 0, 110);
    Rect2RoundCorner = PageCheck(p5, "Rect2RoundCorner", QStringLiteral("圆角"), 175, 60);
    TransAndShadow(5, 245);

    QWidget* p6 = NewPage(6, QStringLiteral("椭圆 (仅边框)"));
    EllipseColor = ColourPanel(p6, "EllipseColor", QStringLiteral("边框颜色"), 8);
    PageLabel(p6, QStringLiteral(" 宽度:"), 40, 40);
    EllipseWeight = WeightEdit(p6, "EllipseWeight", 1, 80);
    TransAndShadow(6, 150);

    QWidget* p7 = NewPage(7, QStringLiteral("椭圆"));
    Ellipse2FColor = ColourPanel(p7, "Ellipse2FColor", QStringLiteral("边框颜色"), 8);
    Ellipse2BColor = ColourPanel(p7, "Ellipse2BColor", QStringLiteral("背景颜色"), 38);
    PageLabel(p7, QStringLiteral(" 宽度:"), 70, 40);
    Ellipse2Weight = WeightEdit(p7, "Ellipse2Weight", 0, 110);
    TransAndShadow(7, 180);

    QWidget* p8 = NewPage(8, QStringLiteral("高亮"));
    MarkerColor = ColourPanel(p8, "MarkerColor", QStringLiteral("高亮颜色"), 8);
    TransAndShadow(8, 45);

    QWidget* p9 = NewPage(9, QStringLiteral("水印"));
    WatermarkBackground = PageCheck(p9, "WatermarkBackground", QStringLiteral("背景"), 8, 60);
    TransAndShadow(9, 75);
}

// ---- layout ----

void TTextBoard::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Guarded([&] {
        BoardCaption = kBoardCaption;
        setWindowTitle(BoardCaption);
    });
}

void TTextBoard::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Guarded([&] {
        const int W = width(), H = height();
        const int T = std::min(70, (H - 300) / 2);
        const std::pair<QToolButton*, int> column[] = {
            {BntSelect, 0},       {BntText, 30},        {BntLine, 60},      {BntPolyline, 90},
            {BntRectangle1, 120}, {BntRectangle2, 150}, {BntEllipse1, 180}, {BntEllipse2, 210},
            {BntMarker, 240},     {BntWatermark, 270},  {BntDelete, 310},   {BntOriginalSize, 350},
            {BntFit, 380}};
        for (const auto& [button, dy] : column)
            button->move(2, T + dy);
        BntOK->move(W - 74, H - 62);
        BntCancel->move(W - 74, H - 30);
        ImageEnV->setGeometry(31, 0, std::max(0, W - 33), std::max(0, H - 85));
        PagesPanel->setGeometry(2, ImageEnV->height() + 2, std::max(0, W - 110), 80);
        Pages->setGeometry(0, 0, PagesPanel->width(), PagesPanel->height());
        ChkAntialias->setGeometry(BntOK->x() + 2, PagesPanel->y(), 72, 20);
        TipText->resize(std::max(0, Page[0]->width() - 16), TipText->height());
        ImageEnV->show();
    });
}

// ---- settings ----

void TTextBoard::LoadFromSettings() {
    Loading = true;
    TextOptions->Updating = true;
    Guarded([&] {
        const TTextBoardSettings& s = settings_;
        ChkTextBackground->setChecked(s.TextChkBackground);
        SetPanelColour(TextBorderColor, FromTColor(s.TextBorderColor));
        SetPanelColour(TextBackgroundColor, FromTColor(s.TextBackgroundColor));
        TextWeight->setValue(s.TextWeight);
        TextRoundCorner->setChecked(s.TextRoundCorner);
        Trans[1]->setValue(s.TextTrans);
        Shadow[1]->setChecked(s.TextShadow);
        ShadowSpec[1] = TextToShadowSpec(s.TextShadowValue);
        TextSpace->setValue(s.TextSpace);

        SetPanelColour(FreeHandColor, FromTColor(s.FreeHandColor));
        FreeHandWeight->setValue(s.FreeHandWeight);
        Trans[2]->setValue(s.FreeHandTrans);
        Shadow[2]->setChecked(s.FreeHandShadow);
        ShadowSpec[2] = TextToShadowSpec(s.FreehandShadowValue);

        SetPanelColour(SLineColor, FromTColor(s.SLineColor));
        SLineWeight->setValue(s.SLineWeight);
        SLineArrow->setChecked(s.SLineArrow);
        Trans[3]->setValue(s.SLineTrans);
        Shadow[3]->setChecked(s.SLineShadow);
        ShadowSpec[3] = TextToShadowSpec(s.SlineShadowValue);

        SetPanelColour(RectColor, FromTColor(s.RectColor));
        RectWeight->setValue(s.RectWeight);
        RectRoundCorner->setChecked(s.RectRoundCorner);
        Trans[4]->setValue(s.RectTrans);
        Shadow[4]->setChecked(s.RectShadow);
        ShadowSpec[4] = TextToShadowSpec(s.RectShadowValue);

        SetPanelColour(Rect2FColor, FromTColor(s.Rect2FColor));
        SetPanelColour(Rect2BColor, FromTColor(s.Rect2BColor));
        Rect2Weight->setValue(s.Rect2Weight);
        Rect2RoundCorner->setChecked(s.Rect2RoundCorner);
        Trans[5]->setValue(s.Rect2Trans);
        Shadow[5]->setChecked(s.Rect2Shadow);
        ShadowSpec[5] = TextToShadowSpec(s.Rect2ShadowValue);

        SetPanelColour(EllipseColor, FromTColor(s.EllipseColor));
        EllipseWeight->setValue(s.EllipseWeight);
        Trans[6]->setValue(s.EllipseTrans);
        Shadow[6]->setChecked(s.EllipseShadow);
        ShadowSpec[6] = TextToShadowSpec(s.EllipseShadowValue);

        SetPanelColour(Ellipse2FColor, FromTColor(s.Ellipse2FColor));
        SetPanelColour(Ellipse2BColor, FromTColor(s.Ellipse2BColor));
        Ellipse2Weight->setValue(s.Ellipse2Weight);
        Trans[7]->setValue(s.Ellipse2Trans);
        Shadow[7]->setChecked(s.Ellipse2Shadow);
        ShadowSpec[7] = TextToShadowSpec(s.Ellipse2ShadowValue);

        SetPanelColour(MarkerColor, FromTColor(s.MarkerColor));
        Trans[8]->setValue(s.MarkerTrans);
        Shadow[8]->setChecked(s.MarkerShadow);
        ShadowSpec[8] = TextToShadowSpec(s.MarkerShadowValue);

        WatermarkBackground->setChecked(s.WatermarkBackground);
        Trans[9]->setValue(s.WatermarkTrans);
        Shadow[9]->setChecked(s.WatermarkShadow);
        ShadowSpec[9] = TextToShadowSpec(s.WatermarkShadowValue);

        QFont font;
        font.setFamilies({s.TextFontName});
        // The up-down holds a 16-bit position; what it cannot hold falls back to 16.
        const int size = std::clamp(s.TextSize, 0, 32767);
        font.setPointSize(size > 0 ? size : 16);
        font.setBold(s.TextBold);
        font.setItalic(s.TextItalic);
        font.setUnderline(s.TextUnderline);
        const Qt::Alignment align = s.TextAlign == 0   ? Qt::AlignLeft
                                    : s.TextAlign == 1 ? Qt::AlignHCenter
                                    : s.TextAlign == 2 ? Qt::AlignRight
                                                       : Qt::AlignJustify;
        TextOptions->SetControls(font, FromTColor(s.TextColor), align);
        SampleFont->setFont(font);
        ChkAntialias->setChecked(s.AntiAlias);
        UpdateTextBorderControls();
    });
    TextOptions->Updating = false;
    Loading = false;
}

void TTextBoard::SaveToSettings() {
    TTextBoardSettings& s = settings_;
    s.TextChkBackground = ChkTextBackground->isChecked();
    s.TextBorderColor = ToTColorValue(PanelColour(TextBorderColor));
    s.TextBackgroundColor = ToTColorValue(PanelColour(TextBackgroundColor));
    s.TextWeight = TextWeight->value();
    s.TextRoundCorner = TextRoundCorner->isChecked();
    s.TextTrans = Trans[1]->value();
    s.TextShadow = Shadow[1]->isChecked();
    s.TextShadowValue = ShadowSpecToText(ShadowSpec[1]);
    s.TextSpace = TextSpace->value();
    const QFont font = TextOptions->ControlsFont();
    if (TextOptions->FontName->currentIndex() >= 0)
        s.TextFontName = TextOptions->FontName->currentText();
    s.TextSize = TextOptions->FontSizeUpDown->value();
    s.TextBold = font.bold();
    s.TextItalic = font.italic();
    s.TextUnderline = font.underline();
    s.TextAlign = TextOptions->CenterAlign->isChecked()    ? 1
                  : TextOptions->RightAlign->isChecked()   ? 2
                  : TextOptions->JustifyAlign->isChecked() ? 3
                                                           : 0;
    s.TextColor = ToTColorValue(TextOptions->ControlsColor());

    s.FreeHandColor = ToTColorValue(PanelColour(FreeHandColor));
    s.FreeHandWeight = FreeHandWeight->value();
    s.FreeHandTrans = Trans[2]->value();
    s.FreeHandShadow = Shadow[2]->isChecked();
    s.FreehandShadowValue = ShadowSpecToText(ShadowSpec[2]);

    s.SLineColor = ToTColorValue(PanelColour(SLineColor));
    s.SLineWeight = SLineWeight->value();
    s.SLineArrow = SLineArrow->isChecked();
    s.SLineTrans = Trans[3]->value();
    s.SLineShadow = Shadow[3]->isChecked();
    s.SlineShadowValue = ShadowSpecToText(ShadowSpec[3]);

    s.RectColor = ToTColorValue(PanelColour(RectColor));
    s.RectWeight = RectWeight->value();
    s.RectRoundCorner = RectRoundCorner->isChecked();
    s.RectTrans = Trans[4]->value();
    s.RectShadow = Shadow[4]->isChecked();
    s.RectShadowValue = ShadowSpecToText(ShadowSpec[4]);

    s.Rect2FColor = ToTColorValue(PanelColour(Rect2FColor));
    s.Rect2BColor = ToTColorValue(PanelColour(Rect2BColor));
    s.Rect2Weight = Rect2Weight->value();
    s.Rect2RoundCorner = Rect2RoundCorner->isChecked();
    s.Rect2Trans = Trans[5]->value();
    s.Rect2Shadow = Shadow[5]->isChecked();
    s.Rect2ShadowValue = ShadowSpecToText(ShadowSpec[5]);

    s.EllipseColor = ToTColorValue(PanelColour(EllipseColor));
    s.EllipseWeight = EllipseWeight->value();
    s.EllipseTrans = Trans[6]->value();
    s.EllipseShadow = Shadow[6]->isChecked();
    s.EllipseShadowValue = ShadowSpecToText(ShadowSpec[6]);

    s.Ellipse2FColor = ToTColorValue(PanelColour(Ellipse2FColor));
    s.Ellipse2BColor = ToTColorValue(PanelColour(Ellipse2BColor));
    s.Ellipse2Weight = Ellipse2Weight->value();
    s.Ellipse2Trans = Trans[7]->value();
    s.Ellipse2Shadow = Shadow[7]->isChecked();
    s.Ellipse2ShadowValue = ShadowSpecToText(ShadowSpec[7]);

    s.MarkerColor = ToTColorValue(PanelColour(MarkerColor));
    s.MarkerTrans = Trans[8]->value();
    s.MarkerShadow = Shadow[8]->isChecked();
    s.MarkerShadowValue = ShadowSpecToText(ShadowSpec[8]);

    s.WatermarkBackground = WatermarkBackground->isChecked();
    s.WatermarkTrans = Trans[9]->value();
    s.WatermarkShadow = Shadow[9]->isChecked();
    s.WatermarkShadowValue = ShadowSpecToText(ShadowSpec[9]);
    s.AntiAlias = ChkAntialias->isChecked();
}

void TTextBoard::UpdateTextBorderControls() {
    const bool on = ChkTextBackground->isChecked();
    for (QWidget* w :
         std::initializer_list<QWidget*>{TextBorderColor, TextBackgroundColor, TextBorderLabel, TextWeight,
                                         TextRoundCorner, Shadow[1], ShadowButton[1]})
        w->setVisible(on);
    const int lefts[2][4] = {{117, 180, 249, 294}, {397, 460, 529, 574}};
    const int* l = lefts[on ? 1 : 0];
    TextSpaceLabel->move(l[0], TextSpaceLabel->y());
    TextSpace->move(l[1], TextSpace->y());
    TextTransLabel->move(l[2], TextTransLabel->y());
    Trans[1]->move(l[3], Trans[1]->y());
}

// ---- pages ----

void TTextBoard::ShowPage(int n) {
    if (n == CurrentPage || n < 0 || n > 9)
        return;
    SetPanelRedraw(PagesPanel, true);
    for (int i = 0; i < 10; ++i)
        Pages->setTabVisible(i, i == n);
    Pages->setCurrentIndex(n);
    SetPanelRedraw(PagesPanel, false);
    CurrentPage = n;
}

int TTextBoard::ObjectPage(const VectorObject& o) const {
    switch (o.Kind) {
    case VectorKind::TextBox:
        return 1;
    case VectorKind::Polyline:
        return 2;
    case VectorKind::Line:
        return 3;
    case VectorKind::Box:
        return o.Highlight ? 8 : !o.BrushSolid ? 4 : 5;
    case VectorKind::Ellipse:
        return !o.BrushSolid ? 6 : 7;
    case VectorKind::Picture:
        return 9;
    }
    return 0;
}

int TTextBoard::SelectedObjectId() const {
    return ImageEnV->SelectedCount() == 1 ? ImageEnV->SelectedId(0) : -1;
}

VectorObject* TTextBoard::SelectedObject() {
    const int id = SelectedObjectId();
    return id >= 0 ? ImageEnV->Object(id) : nullptr;
}

void TTextBoard::SyncPage() {
    using M = VectorView::CreationMode;
    const VectorObject& next = ImageEnV->NextObject();
    int page = 0;
    switch (ImageEnV->Creation()) {
    case M::Select:
        if (const VectorObject* o = SelectedObject())
            page = ObjectPage(*o);
        break;
    case M::PutText:
        page = 1;
        break;
    case M::PutPolyline:
        page = 2;
        break;
    case M::PutLine:
        page = 3;
        break;
    case M::PutBox:
        page = next.Highlight ? 8 : !next.BrushSolid ? 4 : 5;
        break;
    case M::PutEllipse:
        page = !next.BrushSolid ? 6 : 7;
        break;
    case M::PutPicture:
        page = 9;
        break;
    }
    ShowPage(page);
}

} // namespace zc
