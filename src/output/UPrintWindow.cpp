/*
 * Runs the print dialog for one picture. BuildForm creates the controls. The first show calls
 * FormActivate, which fills them from the settings and only then sets PreviewReady, so the edits
 * made while loading draw nothing. From then on each control change calls printpreview, which
 * reads the controls into a PrintLayout, sets the printer's orientation, refreshes the page list
 * and draws a miniature through renderer_. PrintNow prints with the same layout functions, and
 * done stores the controls back into the settings on accept and reject alike; the print-setup
 * dialog and the error box come through services_.
 */
#include "output/UPrintWindow.h"

#include "util/Guarded.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

namespace zc {
namespace {

constexpr const char* kJobTitle = "Zembrite Capture 正在打印 ...";
constexpr const char* kPrintFailedText = "打印失败 !";
constexpr int kPreviewWidth = 220, kPreviewHeight = 236;

QString T(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Lengths and the gamma live in the settings as thousandths; a hand-edited file may hold
// anything, so they are shown no further than the edits can sensibly hold.
QString StoredDecimal(int thousandths) {
    // Example: 1500 shows as "1.50"; a negative value shows as "0.00", and the upper clamp keeps
    // the text within 100000.
    return FormatDecimal(std::clamp(thousandths, 0, 100000000) / 1000.0);
}

int ToThousandths(double v) {
    // Stores the shown number times 1000, e.g. 2.54 as 2540; the clamp keeps the result within int
    // range.
    return int(std::lround(std::clamp(v, 0.0, 1000000.0) * 1000));
}

} // namespace

bool PrinterAvailable() {
    // True when a default printer exists or any printer is listed.
    return !QPrinterInfo::defaultPrinter().isNull() || !QPrinterInfo::availablePrinters().isEmpty();
}

TPrintWindow::TPrintWindow(QWidget* parent, TProgramSettings& settings, QPrinter& printer,
                           const QImage& image, double dpiX, double dpiY, PrintWindowServices services)
    : QDialog(parent), settings_(settings), printer_(printer), services_(std::move(services)) {
    // Services left empty get the standard print dialog and a critical message box, so the window
    // works without them being supplied.
    if (!services_.PrintSetup)
        services_.PrintSetup = [](QWidget* p, QPrinter& pr) {
            QPrintDialog dialog(&pr, p);
            return dialog.exec() == QDialog::Accepted;
        };
    if (!services_.ShowError)
        services_.ShowError = [](QWidget* p, const QString& text) {
            QMessageBox::critical(p, QStringLiteral("Zembrite Capture"), text);
        };
    // The picture is prepared before the controls exist, and every preview draws from it.
    renderer_.SetImage(image, dpiX, dpiY);
    BuildForm();
}

TPrintWindow::~TPrintWindow() = default;

void TPrintWindow::BuildForm() {
    setObjectName("PrintWindow");
    setWindowTitle(T("打印"));
    auto* columns = new QHBoxLayout(this);

    // Adds an edit and a pair of arrow buttons to a grid. Up steps by +1 and down by -1 through
    // StepEdit, and auto-repeat steps again while a button is held.
    auto stepEdit = [this](QGridLayout* grid, int row, int col, const char* name, const char* upDown,
                           const char* text) {
        auto* edit = new QLineEdit(T(text), this);
        edit->setObjectName(name);
        edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00.00")) + 14);
        auto* box = new QWidget(this);
        box->setObjectName(upDown);
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        for (int dir : {1, -1}) {
            auto* b = new QToolButton(box);
            b->setObjectName(QString::fromLatin1(upDown) + (dir > 0 ? "Up" : "Down"));
            b->setArrowType(dir > 0 ? Qt::UpArrow : Qt::DownArrow);
            b->setFixedSize(16, 11);
            b->setAutoRepeat(true);
            connect(b, &QToolButton::clicked, this, [this, edit, dir] { StepEdit(edit, dir); });
            v->addWidget(b);
        }
        grid->addWidget(edit, row, col);
        grid->addWidget(box, row, col + 1);
        // Every text change asks for a redraw; printpreview ignores it until PreviewReady is set.
        connect(edit, &QLineEdit::textChanged, this, [this] { printpreview(); });
        return edit;
    };

    // ---- first column: margins and position ----
    auto* col1 = new QVBoxLayout;
    MarginGroup = new QGroupBox(this);
    MarginGroup->setObjectName("GroupBox1");
    auto* mg = new QGridLayout(MarginGroup);
    mg->addWidget(new QLabel(T("上"), MarginGroup), 0, 0, 1, 2, Qt::AlignCenter);
    Edit1 = stepEdit(mg, 1, 0, "Edit1", "UpDown1", "1");
    mg->addWidget(new QLabel(T("左"), MarginGroup), 2, 0);
    mg->addWidget(new QLabel(T("右"), MarginGroup), 2, 2);
    Edit2 = stepEdit(mg, 3, 0, "Edit2", "UpDown2", "1");
    Edit3 = stepEdit(mg, 3, 2, "Edit3", "UpDown3", "1");
    mg->addWidget(new QLabel(T("下"), MarginGroup), 4, 0, 1, 2, Qt::AlignCenter);
    Edit4 = stepEdit(mg, 5, 0, "Edit4", "UpDown4", "1");
    col1->addWidget(MarginGroup);

    auto* posGroup = new QGroupBox(T(" 位置"), this);
    posGroup->setObjectName("GroupBox2");
    auto* pg = new QGridLayout(posGroup);
    auto* positions = new QButtonGroup(this);
    positions->setExclusive(true);
    for (int i = 0; i < 9; ++i) {
        auto* b = new QToolButton(posGroup);
        b->setObjectName(QStringLiteral("SpeedButton%1").arg(i + 1));
        b->setCheckable(true);
        b->setFixedSize(22, 22);
        // Button ids 1 to 9 run row by row, the numbering AlignmentOfPosition reads; button index
        // 4 (id 5) is the centre.
        positions->addButton(b, i + 1);
        pg->addWidget(b, i / 3, i % 3);
        SpeedButton[i] = b;
    }
    SpeedButton[4]->setChecked(true);
    connect(positions, &QButtonGroup::idToggled, this, [this](int, bool on) {
        // An exclusive group toggles the old button off and the new one on; only the switch-on
        // redraws, so one click draws once.
        if (on)
            printpreview();
    });
    col1->addWidget(posGroup);
    col1->addStretch(1);
    columns->addLayout(col1);

    // ---- second column: size, gamma, unit ----
    auto* col2 = new QVBoxLayout;
    auto* sizeGroup = new QGroupBox(T(" 大小"), this);
    sizeGroup->setObjectName("GroupBox3");
    auto* sg = new QGridLayout(sizeGroup);
    ComboBox1 = new QComboBox(sizeGroup);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->addItems({T("标准"), T("适合页面"), T("拉伸至整页"), T("指定大小")});
    sg->addWidget(ComboBox1, 0, 0, 1, 4);
    auto* label5 = new QLabel(T(" 宽度:"), sizeGroup);
    label5->setObjectName("Label5");
    auto* label6 = new QLabel(T(" 高度:"), sizeGroup);
    label6->setObjectName("Label6");
    sg->addWidget(label5, 1, 0);
    sg->addWidget(label6, 2, 0);
    Edit5 = stepEdit(sg, 1, 1, "Edit5", "UpDown5", "6");
    Edit6 = stepEdit(sg, 2, 1, "Edit6", "UpDown6", "4");
    Label7 = new QLabel(sizeGroup);
    Label7->setObjectName("Label7");
    Label8 = new QLabel(sizeGroup);
    Label8->setObjectName("Label8");
    sg->addWidget(Label7, 1, 3);
    sg->addWidget(Label8, 2, 3);
    ChkAspectRatio = new QCheckBox(T("保持长宽比"), sizeGroup);
    ChkAspectRatio->setObjectName("ChkAspectRatio");
    sg->addWidget(ChkAspectRatio, 3, 0, 1, 4);
    // ComboBox1Change first shows or hides the size box, and then the preview follows the new
    // mode.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] {
        ComboBox1Change();
        printpreview();
    });
    connect(ChkAspectRatio, &QCheckBox::toggled, this, [this] { printpreview(); });
    col2->addWidget(sizeGroup);

    auto* gammaGroup = new QGroupBox(T(" 灰度校正"), this);
    gammaGroup->setObjectName("GroupBox4");
    auto* gg = new QGridLayout(gammaGroup);
    gg->addWidget(new QLabel(T("值:"), gammaGroup), 0, 0);
    Edit7 = stepEdit(gg, 0, 1, "Edit7", "UpDown7", "1");
    col2->addWidget(gammaGroup);

    auto* unitGroup = new QGroupBox(T(" 度量单位"), this);
    unitGroup->setObjectName("GroupBox5");
    auto* ug = new QHBoxLayout(unitGroup);
    ug->addWidget(new QLabel(T("单位:"), unitGroup));
    ComboBox2 = new QComboBox(unitGroup);
    ComboBox2->setObjectName("ComboBox2");
    ComboBox2->addItems({T("英寸"), T("厘米")});
    ug->addWidget(ComboBox2);
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this] {
        ComboBox2Change();
        printpreview();
    });
    col2->addWidget(unitGroup);
    col2->addStretch(1);
    columns->addLayout(col2);

    // ---- third column: orientation and long documents ----
    auto* col3 = new QVBoxLayout;
    auto* orientGroup = new QGroupBox(T("定位"), this);
    orientGroup->setObjectName("GroupBox6");
    auto* og = new QVBoxLayout(orientGroup);
    RadLandscape = new QRadioButton(T("风景"), orientGroup);
    RadLandscape->setObjectName("RadLandscape");
    RadPortrait = new QRadioButton(T("人像"), orientGroup);
    RadPortrait->setObjectName("RadPortrait");
    RadLandscape->setChecked(true);
    og->addWidget(RadLandscape);
    og->addWidget(RadPortrait);
    connect(RadPortrait, &QRadioButton::toggled, this, [this] { printpreview(); });
    col3->addWidget(orientGroup);

    auto* longGroup = new QGroupBox(T("长文档"), this);
    longGroup->setObjectName("GroupBox7");
    auto* lg = new QGridLayout(longGroup);
    lg->addWidget(new QLabel(T("自动分页:"), longGroup), 0, 0);
    DividedbyScreenSize = new QComboBox(longGroup);
    DividedbyScreenSize->setObjectName("Print_DividedbyScreenSize");
    DividedbyScreenSize->addItems({T("(不分页)"), T("垂直"), T("水平")});
    lg->addWidget(DividedbyScreenSize, 0, 1, 1, 3);
    Label12 = new QLabel(T("页:"), longGroup);
    Label12->setObjectName("Label12");
    PageList = new QComboBox(longGroup);
    PageList->setObjectName("PageList");
    BntPrevious = new QPushButton(T("<"), longGroup);
    BntPrevious->setObjectName("BntPrevious");
    BntPrevious->setToolTip(T("前一页"));
    BntNext = new QPushButton(T(">"), longGroup);
    BntNext->setObjectName("BntNext");
    BntNext->setToolTip(T("后一页"));
    for (QPushButton* b : {BntPrevious, BntNext}) {
        b->setFixedWidth(24);
        b->setAutoDefault(false);
    }
    lg->addWidget(Label12, 1, 0);
    lg->addWidget(PageList, 1, 1);
    lg->addWidget(BntPrevious, 1, 2);
    lg->addWidget(BntNext, 1, 3);
    ChkCurrentPage = new QCheckBox(T("仅打印当前页"), longGroup);
    ChkCurrentPage->setObjectName("ChkCurrentPage");
    lg->addWidget(ChkCurrentPage, 2, 0, 1, 4);
    connect(DividedbyScreenSize, &QComboBox::currentIndexChanged, this, [this] { printpreview(); });
    connect(PageList, &QComboBox::currentIndexChanged, this, [this] {
        // filling_ keeps the rebuild in FillPageList from starting a redraw inside a redraw.
        if (!filling_)
            printpreview();
    });
    connect(BntPrevious, &QPushButton::clicked, this, [this] { BntPreviousClick(); });
    connect(BntNext, &QPushButton::clicked, this, [this] { BntNextClick(); });
    col3->addWidget(longGroup);
    col3->addStretch(1);
    columns->addLayout(col3);

    // ---- fourth column: preview and buttons ----
    auto* col4 = new QVBoxLayout;
    auto* previewGroup = new QGroupBox(T(" 预览"), this);
    previewGroup->setObjectName("GroupBox8");
    auto* pv = new QVBoxLayout(previewGroup);
    ImageEnView1 = new QLabel(previewGroup);
    ImageEnView1->setObjectName("ImageEnView1");
    ImageEnView1->setFixedSize(kPreviewWidth, kPreviewHeight);
    ImageEnView1->setAlignment(Qt::AlignCenter);
    pv->addWidget(ImageEnView1);
    col4->addWidget(previewGroup);
    auto* buttons = new QGridLayout;
    BntPrint = new QPushButton(T("打印"), this);
    BntPrint->setObjectName("BntPrint");
    BntPrint->setDefault(true);
    ButtonCancel = new QPushButton(T("取消"), this);
    ButtonCancel->setObjectName("ButtonCancel");
    BntSetup = new QPushButton(T("打印设置"), this);
    BntSetup->setObjectName("BntSetup");
    BntReset = new QPushButton(T("重置"), this);
    BntReset->setObjectName("BntReset");
    for (QPushButton* b : {ButtonCancel, BntSetup, BntReset})
        b->setAutoDefault(false);
    buttons->addWidget(BntPrint, 0, 0);
    buttons->addWidget(ButtonCancel, 0, 1);
    buttons->addWidget(BntSetup, 1, 0);
    buttons->addWidget(BntReset, 1, 1);
    connect(BntPrint, &QPushButton::clicked, this, [this] { BntPrintClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BntSetup, &QPushButton::clicked, this, [this] { BntSetupClick(); });
    connect(BntReset, &QPushButton::clicked, this, [this] { BntResetClick(); });
    col4->addLayout(buttons);
    columns->addLayout(col4);

    // Checks every 500 ms whether the application has just become active; FormActivate starts it
    // and done stops it.
    CheckerTimer = new QTimer(this);
    CheckerTimer->setObjectName("CheckerTimer");
    CheckerTimer->setInterval(500);
    connect(CheckerTimer, &QTimer::timeout, this, [this] { CheckerTimerTimer(); });

    // Sets the captions for the current unit, and hides the size box, as ComboBox1 starts at index
    // 0.
    ShowUnitCaptions();
    ComboBox1Change();
    resize(677, 327);
}

void TPrintWindow::ShowUnitCaptions() {
    // UnitCode 3 means centimetres and 2 means inches.
    const bool cm = UnitCode == 3;
    MarginGroup->setTitle(cm ? QStringLiteral(" ") + T("页边距") + QStringLiteral(" (cm) ")
                             : T(" 页边距 (英寸) "));
    Label7->setText(cm ? QStringLiteral("cm") : T("英寸"));
    Label8->setText(Label7->text());
}

void TPrintWindow::ComboBox1Change() {
    // Only index 3, the specified size, shows the width and height edits, their arrows, the unit
    // labels and the aspect-ratio box.
    const bool specified = ComboBox1->currentIndex() == 3;
    for (const char* name :
         {"Label5", "Label6", "Label7", "Label8", "Edit5", "Edit6", "UpDown5", "UpDown6", "ChkAspectRatio"})
        if (auto* w = findChild<QWidget*>(QLatin1String(name)))
            w->setVisible(specified);
}

void TPrintWindow::ComboBox2Change() {
    Guarded([&] {
        // Index 1 is centimetres; choosing the unit already shown changes nothing.
        const int code = ComboBox2->currentIndex() == 1 ? 3 : 2;
        if (code == UnitCode)
            return;
        const bool ready = PreviewReady;
        PreviewReady = false; // one redraw after all six, not six
        // Only the six lengths are converted; Edit7 holds the gamma. Example: "1.00" inch becomes
        // "2.54" cm, and "2.54" cm becomes "1.00" inch.
        for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6})
            e->setText(ConvertLengthText(e->text(), code == 3));
        // PreviewReady is restored rather than set, so a change made while loading stays silent;
        // the connected slot redraws afterwards.
        PreviewReady = ready;
        UnitCode = code;
        ShowUnitCaptions();
    });
}

void TPrintWindow::StepEdit(QLineEdit* edit, int direction) {
    Guarded([&] {
        const bool gamma = edit == Edit7;
        const bool margin = edit == Edit1 || edit == Edit2 || edit == Edit3 || edit == Edit4;
        // Gamma steps by 0.1 and lengths by 0.01. Unreadable text starts from 0 for a margin and
        // from 1 for the size box and the gamma.
        edit->setText(StepDecimal(edit->text(), direction * (gamma ? 0.1 : 0.01), margin ? 0 : 1));
    });
}

int TPrintWindow::PositionDown() const {
    for (int i = 0; i < 9; ++i)
        if (SpeedButton[i]->isChecked())
            return i + 1;
    // Gives 0 when no button is checked, which AlignmentOfPosition turns into the centre.
    return 0;
}

PrintLayout TPrintWindow::ReadLayout() const {
    // The edits hold the shown unit; dividing by 2.54 in centimetres gives the inches every layout
    // function expects. Example: 2.54 cm becomes 1 inch.
    const double f = UnitCode == 3 ? kCentimetresPerInch : 1;
    auto length = [f](const QLineEdit* e, double fallback) {
        // Negative entries count as 0.
        return std::max(0.0, ReadDecimal(e->text(), fallback)) / f;
    };
    PrintLayout l;
    l.top = length(Edit1, 0);
    l.left = length(Edit2, 0);
    l.right = length(Edit3, 0);
    l.bottom = length(Edit4, 0);
    l.width = length(Edit5, 1);
    l.height = length(Edit6, 1);
    // Gamma is not clamped here; the layout functions ignore a gamma of 0 or less.
    l.gamma = ReadDecimal(Edit7->text(), 1);
    AlignmentOfPosition(PositionDown(), &l.vertical, &l.horizontal);
    // Index 1, and any index not listed, means Fit.
    switch (ComboBox1->currentIndex()) {
    case 0:
        l.size = PrintSizeMode::Normal;
        break;
    case 2:
        l.size = PrintSizeMode::Stretch;
        break;
    case 3:
        l.size = PrintSizeMode::Specified;
        break;
    default:
        l.size = PrintSizeMode::Fit;
        break;
    }
    return l;
}

PrintDivision TPrintWindow::Division() const {
    switch (DividedbyScreenSize->currentIndex()) {
    case 1:
        return PrintDivision::Vertical;
    case 2:
        return PrintDivision::Horizontal;
    default:
        return PrintDivision::None;
    }
}

PrinterPage TPrintWindow::Page() const {
    const int res = printer_.resolution();
    // The printable rectangle in printer pixels at the printer's resolution; it depends on the
    // orientation set before the call.
    const QRect area = printer_.pageLayout().paintRectPixels(res);
    const QSizeF dpi = GetPrinterDPI(res, res);
    return {area.width(), area.height(), dpi.width(), dpi.height()};
}

int TPrintWindow::PageNumber() const {
    // An empty list has index -1, which reads as page 1.
    return std::max(0, PageList->currentIndex()) + 1;
}

void TPrintWindow::SetOrientation() {
    printer_.setPageOrientation(RadPortrait->isChecked() ? QPageLayout::Portrait : QPageLayout::Landscape);
}

void TPrintWindow::FillPageList() {
    const PrintDivision division = Division();
    const bool divided = division != PrintDivision::None;
    // The page controls are shown only when the picture is divided.
    for (QWidget* w :
         std::initializer_list<QWidget*>{Label12, PageList, BntPrevious, BntNext, ChkCurrentPage})
        w->setVisible(divided);
    if (!divided)
        return;
    const int n = PageCount(renderer_.Picture(), Page(), ReadLayout(), division);
    // The list is rebuilt only when the count changes, so moving between pages does not reset it.
    if (PageList->count() == n)
        return;
    const int previous = PageList->currentIndex();
    filling_ = true;
    // Blocking signals keeps clear and addItems from reporting index changes while the list is
    // rebuilt.
    const QSignalBlocker block(PageList);
    PageList->clear();
    QStringList items;
    items.reserve(n);
    for (int i = 1; i <= n; ++i)
        items << QStringLiteral("%1 / %2").arg(i).arg(n);
    PageList->addItems(items);
    // Keeps the old page when it still exists, otherwise the last page. Example: page 5 in a list
    // shrinking to 3 pages becomes page 3.
    PageList->setCurrentIndex(previous < 0 ? 0 : std::min(previous, n - 1));
    filling_ = false;
}

void TPrintWindow::printpreview() {
    if (!PreviewReady)
        return;
    Guarded([&] {
        // The orientation is set before Page() reads the printable area, and the page list is
        // refilled before PageNumber reads it, so the page asked for always exists.
        const PrintLayout layout = ReadLayout();
        SetOrientation();
        FillPageList();
        const PrinterPage page = Page();
        // The part is cut with the layout as entered; only the box it is drawn into follows the
        // part's proportions.
        const QRect part = PreparePage(PageNumber(), renderer_.Picture(), page, layout, Division());
        preview_ =
            renderer_.DrawPrintPreview(kPreviewWidth, kPreviewHeight, page,
                                       LayoutForPart(layout, part.size(), ChkAspectRatio->isChecked()), part);
        // The sheet on a grey desk, with a shadow at its lower right.
        QPixmap view(kPreviewWidth, kPreviewHeight);
        view.fill(QColor(128, 128, 128));
        if (!preview_.isNull()) {
            QPainter p(&view);
            // The sheet is centred in the view less the 5 pixels that DrawPrintPreview held back,
            // and its shadow is offset by 4 pixels.
            const QPoint at((kPreviewWidth - 5 - preview_.width()) / 2,
                            (kPreviewHeight - 5 - preview_.height()) / 2);
            p.fillRect(QRect(at + QPoint(4, 4), preview_.size()), QColor(64, 64, 64));
            p.drawImage(at, preview_);
        }
        ImageEnView1->setPixmap(view);
    });
}

void TPrintWindow::FormActivate() {
    Guarded([&] {
        // Raised and activated on every call; the loading below runs only while PreviewReady is
        // still unset.
        raise();
        activateWindow();
        if (PreviewReady)
            return;
        TProgramSettings& s = settings_;
        {
            // Signals from the unit box are blocked so that ComboBox2Change does not convert the
            // stored lengths, which are already in the stored unit.
            const QSignalBlocker unit(ComboBox2);
            ComboBox2->setCurrentIndex(s.Print_Unit != 0 ? 1 : 0);
        }
        UnitCode = s.Print_Unit != 0 ? 3 : 2;
        ShowUnitCaptions();
        // The settings hold thousandths of the numbers as shown in that unit. Example: 2540 stored
        // with centimetres shows as "2.54".
        Edit1->setText(StoredDecimal(s.Print_Top));
        Edit2->setText(StoredDecimal(s.Print_Left));
        Edit3->setText(StoredDecimal(s.Print_Right));
        Edit4->setText(StoredDecimal(s.Print_Bottem));
        Edit5->setText(StoredDecimal(s.Print_CustomedWidth));
        Edit6->setText(StoredDecimal(s.Print_CustomedHeight));
        Edit7->setText(StoredDecimal(s.Print_GammaCorrection));
        ChkAspectRatio->setChecked(s.Print_AspectRatio);
        // A stored position outside 1 to 9 leaves the current button checked.
        if (s.Print_Position >= 1 && s.Print_Position <= 9)
            SpeedButton[s.Print_Position - 1]->setChecked(true);
        (s.Print_Orientation != 0 ? RadLandscape : RadPortrait)->setChecked(true);
        const int division = s.Print_DividedbyScreenSize;
        // An index outside a box's range falls back to the box's first entry.
        DividedbyScreenSize->setCurrentIndex(
            division >= 0 && division < DividedbyScreenSize->count() ? division : 0);
        const int size = s.Print_Size;
        ComboBox1->setCurrentIndex(size >= 0 && size < ComboBox1->count() ? size : 0);
        // Called directly, since setting the index the box already has emits no signal.
        ComboBox1Change();
        ChkCurrentPage->setChecked(s.Print_CurrentPageOnly);
    });
    // Only from here on do the control signals redraw; this single redraw shows the loaded state.
    PreviewReady = true;
    printpreview();
    CheckerTimer->start();
}

void TPrintWindow::StoreSettings() {
    // A window that never showed its controls would store the form's defaults.
    if (!PreviewReady || stored_)
        return;
    // Set before storing, so that any later call stores nothing.
    stored_ = true;
    Guarded([&] {
        TProgramSettings& s = settings_;
        // Each edit is stored as thousandths of its number in the shown unit; Print_Unit is saved
        // alongside, so FormActivate reads the numbers back without converting.
        auto stored = [](const QLineEdit* e, double fallback) {
            return ToThousandths(ReadDecimal(e->text(), fallback));
        };
        s.Print_Top = stored(Edit1, 0);
        s.Print_Left = stored(Edit2, 0);
        s.Print_Right = stored(Edit3, 0);
        s.Print_Bottem = stored(Edit4, 0);
        s.Print_CustomedWidth = stored(Edit5, 1);
        s.Print_CustomedHeight = stored(Edit6, 1);
        s.Print_GammaCorrection = stored(Edit7, 1);
        s.Print_AspectRatio = ChkAspectRatio->isChecked();
        // With no position checked, the stored position is kept.
        if (const int pos = PositionDown())
            s.Print_Position = pos;
        s.Print_DividedbyScreenSize = DividedbyScreenSize->currentIndex();
        s.Print_Size = ComboBox1->currentIndex();
        s.Print_Unit = ComboBox2->currentIndex();
        // 1 means landscape and 0 portrait, as FormActivate reads it.
        s.Print_Orientation = RadPortrait->isChecked() ? 0 : 1;
        s.Print_CurrentPageOnly = ChkCurrentPage->isChecked();
    });
}

void TPrintWindow::BntResetClick() {
    Guarded([&] {
        // Redraws are held off during the reset and made once at the end.
        PreviewReady = false;
        {
            const QSignalBlocker unit(ComboBox2);
            // Switched to inches without converting, since every length edit is overwritten below.
            ComboBox2->setCurrentIndex(0);
        }
        UnitCode = 2;
        ShowUnitCaptions();
        for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4, Edit7})
            e->setText(QStringLiteral("1.00"));
        Edit5->setText(QStringLiteral("6.00"));
        Edit6->setText(QStringLiteral("4.00"));
        SpeedButton[4]->setChecked(true);
        // Index 1 is Fit.
        ComboBox1->setCurrentIndex(1);
        DividedbyScreenSize->setCurrentIndex(0);
        RadLandscape->setChecked(true);
        ChkCurrentPage->setChecked(false);
    });
    PreviewReady = true;
    printpreview();
}

void TPrintWindow::BntPreviousClick() {
    // Changing the index fires currentIndexChanged, which redraws the new page.
    if (PageList->currentIndex() > 0)
        PageList->setCurrentIndex(PageList->currentIndex() - 1);
}

void TPrintWindow::BntNextClick() {
    if (PageList->currentIndex() + 1 < PageList->count())
        PageList->setCurrentIndex(PageList->currentIndex() + 1);
}

void TPrintWindow::BntPrintClick() {
    // While this is set, CheckerTimer raises the active modal window when the application is
    // reactivated.
    SystemDialogOpen = true;
    Guarded([&] {
        bool go = true;
        // With ShowPrintSetup set, the setup dialog comes first, and cancelling it prints nothing.
        if (settings_.ShowPrintSetup) {
            go = services_.PrintSetup(this, printer_);
            if (go) // the orientation chosen there is the one printed
                (printer_.pageLayout().orientation() == QPageLayout::Portrait ? RadPortrait : RadLandscape)
                    ->setChecked(true);
        }
        if (go)
            PrintNow();
    });
    SystemDialogOpen = false;
}

void TPrintWindow::BntSetupClick() {
    SystemDialogOpen = true;
    Guarded([&] {
        if (services_.PrintSetup(this, printer_))
            (printer_.pageLayout().orientation() == QPageLayout::Portrait ? RadPortrait : RadLandscape)
                ->setChecked(true);
    });
    // Redrawn even after Cancel, since the printer's page may have changed.
    printpreview();
    SystemDialogOpen = false;
}

void TPrintWindow::PrintNow() {
    // Disabled at once, so a second click cannot start a second job while this one runs.
    BntPrint->setEnabled(false);
    QPainter painter;
    try {
        const PrintLayout layout = ReadLayout();
        SetOrientation();
        printer_.setDocName(T(kJobTitle));
        if (!painter.begin(&printer_))
            throw std::runtime_error("the printer refused the job");
        const PrinterPage page = Page();
        const PrintPicture& picture = renderer_.Picture();
        const QImage& image = renderer_.Image();
        const bool aspect = ChkAspectRatio->isChecked();
        const PrintDivision division = Division();
        if (division == PrintDivision::None) {
            PrintImageToPage(painter, image, image.rect(), picture.dpiX, picture.dpiY, page,
                             LayoutForPart(layout, image.size(), aspect));
        } else {
            // Each strip takes the box as entered: fitted to the whole picture first, a strip
            // would print at a fraction of the page.
            const int count = PageCount(picture, page, layout, division);
            const bool onlyCurrent = ChkCurrentPage->isChecked();
            // The current page is capped at the count, so only-current always names a page that is
            // printed.
            const int current = std::min(PageNumber(), count);
            bool first = true;
            for (int n = 1; n <= count; ++n) {
                if (onlyCurrent && n != current)
                    continue;
                // Every page but the first starts a new sheet.
                if (!first && !printer_.newPage())
                    throw std::runtime_error("the printer refused a new sheet");
                first = false;
                const QRect part = PreparePage(n, picture, page, layout, division);
                PrintImageToPage(painter, image, part, picture.dpiX, picture.dpiY, page,
                                 LayoutForPart(layout, part.size(), aspect));
            }
        }
        if (!painter.end() || printer_.printerState() == QPrinter::Error)
            throw std::runtime_error("the job did not reach the printer");
    } catch (...) {
        LogCaught();
        if (painter.isActive()) {
            // A started job is aborted before the painter is ended.
            printer_.abort();
            painter.end();
        }
        // Print stays disabled: the job is broken off, and only Cancel is left.
        outcome_ = PrintOutcome::Failed;
        Guarded([&] { services_.ShowError(this, T(kPrintFailedText)); });
        return;
    }
    // Success accepts, and done then stores the settings.
    outcome_ = PrintOutcome::Printed;
    accept();
}

void TPrintWindow::CheckerTimerTimer() {
    const bool active = QGuiApplication::applicationState() == Qt::ApplicationActive;
    // Acts only on the tick where the application turns active, and only while a system dialog is
    // open; it raises and activates the active modal widget.
    if (SystemDialogOpen && active && !WasActive)
        Guarded([&] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                w->raise();
                w->activateWindow();
            }
        });
    WasActive = active;
}

void TPrintWindow::done(int result) {
    // Every close, accepted or rejected, stops the timer and stores the settings.
    CheckerTimer->stop();
    StoreSettings();
    QDialog::done(result);
}

void TPrintWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // FormActivate loads the settings on the first show only.
    if (!PreviewReady)
        FormActivate();
}

void TPrintWindow::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Once the settings are loaded, regaining activation repaints the window.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && PreviewReady)
        update();
}

} // namespace zc
