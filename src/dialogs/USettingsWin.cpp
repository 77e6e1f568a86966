/*
 * Builds the general options dialog as two columns of group boxes and moves values between the
 * widgets and the shared TProgramSettings object. The constructor creates every widget. The first
 * non-spontaneous show runs FormShow, which loads the settings into the widgets and copies the
 * eight hot keys into work arrays so that edits can be thrown away. OK runs BntOKClick, which
 * stores the file groups first and then the rest, calls the panel's services only for values that
 * changed, saves and accepts. Every way of closing passes through done, which runs FormClose once
 * to register the hot keys again when they were released or changed.
 */
#include "dialogs/USettingsWin.h"

#include "util/Guarded.h"
#include "util/OrvikUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace zc {

namespace {

// The dialog's fixed client size in pixels. The constructor applies it with setFixedSize after the
// layout is built, so both columns must fit their groups into 740 by 535.
constexpr int kClientWidth = 740;
constexpr int kClientHeight = 535;

// Creates a named combo box filled with `items`. Only the DPI value list passes editable, so that
// its text can be a number that is not in the list.
QComboBox* MakeList(QWidget* parent, const char* name, const QStringList& items, bool editable = false) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    box->setEditable(editable);
    return box;
}

QCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& text) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// A label whose buddy, when given, takes the focus from the label's mnemonic; unit labels such as
// the seconds and milliseconds text pass none.
QLabel* MakeLabel(QWidget* parent, const QString& text, QWidget* buddy = nullptr) {
    auto* label = new QLabel(text, parent);
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

// The index a list shows for a stored value, or none when the value names no entry.
int IndexOrNone(const QComboBox* box, int value) {
    // With four ratio entries, a stored 3 gives index 3 and a stored 5 gives -1, so the box shows
    // no entry instead of clamping the stored value.
    return value >= 0 && value < box->count() ? value : -1;
}

// A stored index from a list; the old value when nothing is chosen.
int IndexOrKeep(const QComboBox* box, int old) {
    // Pairs with IndexOrNone: a stored 5 that showed as no entry stays 5 on OK unless the user
    // picks an entry.
    return box->currentIndex() >= 0 ? box->currentIndex() : old;
}

// Clicks on a sunken key or colour panel.
class ClickFilter : public QObject {
  public:
    // Parented to the dialog, so the filter lives as long as the dialog. One filter can serve many
    // panels because the callback receives the watched object.
    ClickFilter(QObject* parent, std::function<void(QObject*)> onClick)
        : QObject(parent), onClick_(std::move(onClick)) {}

  protected:
    // A left-button release, Space, Return and Enter each call the callback with the watched panel
    // and consume the event. Consuming Return and Enter keeps them from reaching the dialog, where
    // they would press the default OK button. Every other event, including other keys and the
    // mouse press itself, passes on.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            onClick_(watched);
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
                onClick_(watched);
                return true;
            }
        }
        return false;
    }

  private:
    std::function<void(QObject*)> onClick_;
};

// A sunken label that acts as a button. StrongFocus lets Tab reach it, so ClickFilter's Space and
// Enter handling works. autoFillBackground makes the palette's Window colour visible, which the
// white hot-key panels and the colour panel rely on.
QLabel* MakeClickPanel(QWidget* parent, const char* name) {
    auto* panel = new QLabel(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAutoFillBackground(true);
    panel->setCursor(Qt::PointingHandCursor);
    panel->setFocusPolicy(Qt::StrongFocus);
    panel->setMinimumHeight(20);
    return panel;
}

} // namespace

// Builds every widget at once, but reads no settings here; FormShow reads them at the first show.
// The services are moved into sv_, and each callback is checked for emptiness where it is used.
TSettingsWin::TSettingsWin(TProgramSettings& settings, SettingsWinServices services, QWidget* parent)
    : QDialog(parent), settings_(settings), sv_(std::move(services)) {
    setObjectName(QStringLiteral("SettingsWin"));
    setWindowTitle(QStringLiteral("设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    // Left column: capture, magnifier and editor. Right column: hot keys, file name, auto-save and
    // DPI. Both columns get equal stretch and a trailing stretch, so their groups stay at the top.
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(BuildCaptureGroup());
    left->addWidget(BuildMagnifierGroup());
    left->addWidget(BuildEditorGroup());
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(BuildHotkeyGroup());
    right->addWidget(BuildFileNameGroup());
    right->addWidget(BuildAutoSaveGroup());
    right->addWidget(BuildDpiGroup());
    right->addStretch(1);
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);

    BntOK = new QPushButton(QStringLiteral("确定"), this);
    BntOK->setObjectName(QStringLiteral("BntOK"));
    BntOK->setDefault(true);
    BntCancel = new QPushButton(QStringLiteral("取消"), this);
    BntCancel->setObjectName(QStringLiteral("BntCancel"));
    // OK goes through BntOKClick, which may keep the dialog open when a file-group check fails;
    // Cancel rejects directly and stores nothing.
    connect(BntOK, &QPushButton::clicked, this, [this] { Guarded([&] { BntOKClick(); }); });
    connect(BntCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BntOK);
    buttons->addWidget(BntCancel);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 6, 8, 8);
    outer->setSpacing(4);
    outer->addLayout(columns, 1);
    outer->addLayout(buttons);
    setFixedSize(kClientWidth, kClientHeight);
}

QGroupBox* TSettingsWin::BuildCaptureGroup() {
    auto* g = new QGroupBox(QStringLiteral("捕捉"), this);
    g->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(g);
    grid->setVerticalSpacing(3);
    ChkMinimizeAtStartUp =
        MakeCheck(g, "ChkMinimizeAtStartUp", QStringLiteral("安静启动 (最小化到系统托盘区)"));
    ChkDisplayMouseCursor = MakeCheck(g, "ChkDisplayMouseCursor", QStringLiteral("捕捉的图像中包括鼠标"));
    ChkAudioNotification = MakeCheck(g, "ChkAudioNotification", QStringLiteral("声音提示"));
    RunWhenWinStarts = MakeCheck(g, "RunWhenWinStarts", QStringLiteral("登录时自动运行"));
    ChkShowNotification = MakeCheck(g, "ChkShowNotification", QStringLiteral("捕捉送出后显示桌面通知"));
    // Each of the five check boxes spans all three columns; `row` then keeps counting for the
    // lists below.
    int row = 0;
    for (QCheckBox* c : {ChkMinimizeAtStartUp, ChkDisplayMouseCursor, ChkAudioNotification, RunWhenWinStarts,
                         ChkShowNotification})
        grid->addWidget(c, row++, 0, 1, 3);

    // Eleven entries, 0 to 10, so a list index equals the delay in seconds and FormShow can use
    // the stored value directly as the index.
    QStringList delays;
    for (int i = 0; i <= 10; ++i)
        delays << QString::number(i);
    DelayBeforeCapture = MakeList(g, "DelayBeforeCapture", delays);
    grid->addWidget(MakeLabel(g, QStringLiteral("捕捉前延时 :"), DelayBeforeCapture), row, 0);
    grid->addWidget(DelayBeforeCapture, row, 1);
    grid->addWidget(MakeLabel(g, QStringLiteral("秒")), row++, 2);
    // Thirteen entries with indexes 0..12. The setting stores the index, not the milliseconds, so
    // index 4 shows 200 ms and FormShow's fallback of 1 shows 50.
    DelayBeforeScroll = MakeList(
        g, "DelayBeforeScroll",
        {"25", "50", "100", "150", "200", "250", "300", "500", "1000", "1500", "2000", "3000", "5000"});
    grid->addWidget(MakeLabel(g, QStringLiteral("滚动刷新时间:"), DelayBeforeScroll), row, 0);
    grid->addWidget(DelayBeforeScroll, row, 1);
    grid->addWidget(MakeLabel(g, QStringLiteral("毫秒")), row++, 2);
    CloseButtonList =
        MakeList(g, "CloseButtonList", {QStringLiteral("退出程序"), QStringLiteral("最小化到系统托盘区")});
    auto* label23 = MakeLabel(g, QStringLiteral("按钮 \"X\" 是用于 :"), CloseButtonList);
    label23->setObjectName(QStringLiteral("Label23"));
    grid->addWidget(label23, row, 0);
    grid->addWidget(CloseButtonList, row++, 1, 1, 2);
    DropToFullScreenViewer =
        MakeList(g, "DropToFullScreenViewer", {QStringLiteral("编辑"), QStringLiteral("全屏")});
    grid->addWidget(MakeLabel(g, QStringLiteral("将文件拖放到捕捉面板时 :"), DropToFullScreenViewer), row, 0);
    grid->addWidget(DropToFullScreenViewer, row++, 1, 1, 2);

    grid->addWidget(MakeLabel(g, QStringLiteral("捕捉面板上的按钮 :")), row, 0);
    auto* pictures = new QHBoxLayout;
    ChkIncludeFileOpen = MakeCheck(g, "ChkIncludeFileOpen", {});
    ChkIncludeMagnifier = MakeCheck(g, "ChkIncludeMagnifier", {});
    ChkIncludePicker = MakeCheck(g, "ChkIncludePicker", {});
    const std::array<QCheckBox*, 3> checks{ChkIncludeFileOpen, ChkIncludeMagnifier, ChkIncludePicker};
    const std::array<QString, 3> tips{QStringLiteral("在编辑器中打开文件"), QStringLiteral("屏幕放大镜"),
                                      QStringLiteral("屏幕取色器")};
    // Each of the three options gets a check box and a flat picture button with the same tooltip.
    // Clicking the picture toggles the check box. The order matches IncludePictures: open file,
    // magnifier, picker.
    for (int i = 0; i < 3; ++i) {
        auto* image = new QToolButton(g);
        image->setObjectName(QStringLiteral("Image%1").arg(i));
        image->setAutoRaise(true);
        image->setToolTip(tips[size_t(i)]);
        image->setFocusPolicy(Qt::NoFocus);
        // A null pixmap leaves the button without an icon. The icon size comes from the
        // device-independent size, so a pixmap with a device pixel ratio above 1 is not drawn
        // larger than its logical size.
        if (!sv_.IncludePictures[size_t(i)].isNull()) {
            image->setIcon(QIcon(sv_.IncludePictures[size_t(i)]));
            image->setIconSize(sv_.IncludePictures[size_t(i)].deviceIndependentSize().toSize());
        }
        QCheckBox* check = checks[size_t(i)];
        check->setToolTip(tips[size_t(i)]);
        connect(image, &QToolButton::clicked, check, [check] { check->toggle(); });
        IncludeImages[size_t(i)] = image;
        pictures->addWidget(check);
        pictures->addWidget(image);
        pictures->addSpacing(6);
    }
    pictures->addStretch(1);
    grid->addLayout(pictures, row++, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    return g;
}

QGroupBox* TSettingsWin::BuildHotkeyGroup() {
    auto* g = new QGroupBox(QStringLiteral("快捷键"), this);
    g->setObjectName(QStringLiteral("GroupBox5"));
    auto* grid = new QGridLayout(g);
    grid->setVerticalSpacing(2);
    // Room between the key panels' sunken frames and the group's own frame.
    grid->setContentsMargins(9, 6, 12, 8);
    auto* h1 = MakeLabel(g, QStringLiteral("功能"));
    auto* h2 = MakeLabel(g, QStringLiteral("快捷键"));
    QFont bold = h1->font();
    bold.setBold(true);
    h1->setFont(bold);
    h2->setFont(bold);
    grid->addWidget(h1, 0, 0);
    grid->addWidget(h2, 0, 1);
    const char* captions[] = {"捕捉活动窗口 :", "捕捉窗口 / 对象 :", "捕捉矩形区域 :", "捕捉手绘区域 :",
                              "捕捉全屏幕 :",   "捕捉滚动窗口 :",    "屏幕放大镜 :",   "拾取屏幕颜色 :"};
    // One filter serves all eight panels; the panel's "hotkey" property, set in the loop below,
    // tells which hot key 1..8 was clicked.
    auto* clicks = new ClickFilter(this, [this](QObject* panel) {
        const int n = panel->property("hotkey").toInt();
        Guarded([&] { editHotKeyCode(n); });
    });
    // Panels are numbered from 1 so that KeyS, workCtrl_ and workCode_ share the numbering of
    // HotkeyCtrl and HotkeyCode, and index 0 stays empty. captions[n - 1] maps that numbering onto
    // the zero-based caption table.
    for (int n = 1; n <= 8; ++n) {
        QLabel* panel = MakeClickPanel(g, QStringLiteral("KeyS%1").arg(n).toLatin1().constData());
        panel->setProperty("hotkey", n);
        // A white Window colour, visible because MakeClickPanel sets autoFillBackground.
        // RefreshKeyPanels changes only the WindowText colour, so the white stays.
        QPalette pal = panel->palette();
        pal.setColor(QPalette::Window, Qt::white);
        panel->setPalette(pal);
        panel->setIndent(4);
        panel->installEventFilter(clicks);
        KeyS[size_t(n)] = panel;
        grid->addWidget(MakeLabel(g, QString::fromUtf8(captions[n - 1]), panel), n, 0);
        grid->addWidget(panel, n, 1);
    }
    grid->setColumnStretch(1, 1);
    return g;
}

QGroupBox* TSettingsWin::BuildDpiGroup() {
    auto* g = new QGroupBox(QStringLiteral("DPI"), this);
    g->setObjectName(QStringLiteral("GroupBox2"));
    auto* row = new QHBoxLayout(g);
    DPIList = MakeList(g, "DPIList", {QStringLiteral("和屏幕相同的 DPI"), QStringLiteral("自定义")});
    // Editable, so any number can be typed. BntOKClick accepts 10..5000 and stores the screen DPI
    // otherwise.
    DPIValue =
        MakeList(g, "DPIValue", {"96", "120", "150", "200", "250", "300", "350", "400", "500", "600"}, true);
    // Shows DPIValue only for the custom entry. FormShow also calls DPIListChange directly,
    // because setting the index that is already current emits no signal.
    connect(DPIList, &QComboBox::currentIndexChanged, this, [this] { Guarded([&] { DPIListChange(); }); });
    row->addWidget(MakeLabel(g, QStringLiteral("DPI :"), DPIList));
    row->addWidget(DPIList, 1);
    row->addWidget(DPIValue);
    return g;
}

QGroupBox* TSettingsWin::BuildMagnifierGroup() {
    auto* g = new QGroupBox(QStringLiteral("屏幕放大镜"), this);
    g->setObjectName(QStringLiteral("GroupBox6"));
    auto* grid = new QGridLayout(g);
    // These lists keep their indexes in the settings; FormShow shows an out-of-range index as no
    // entry through IndexOrNone.
    MagnifierRatio = MakeList(g, "MagnifierRatio", {"1.5", "2.0", "2.5", "3.0"});
    MagnifierSize =
        MakeList(g, "MagnifierSize",
                 {"100", "150", "200", "300", "400", "500", "550", "600", "650", QStringLiteral("全屏")});
    MagnifierShape = MakeList(g, "MagnifierShape",
                              {QStringLiteral("矩形"), QStringLiteral("圆角矩形"), QStringLiteral("圆形")});
    ChkSmooth = MakeCheck(g, "ChkSmooth", QStringLiteral("平滑"));
    grid->addWidget(MakeLabel(g, QStringLiteral("缩放:"), MagnifierRatio), 0, 0);
    grid->addWidget(MagnifierRatio, 0, 1);
    grid->addWidget(MakeLabel(g, QStringLiteral("大小:"), MagnifierSize), 0, 2);
    grid->addWidget(MagnifierSize, 0, 3);
    grid->addWidget(MakeLabel(g, QStringLiteral("形状:"), MagnifierShape), 1, 0);
    grid->addWidget(MagnifierShape, 1, 1);
    grid->addWidget(ChkSmooth, 1, 2, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return g;
}

QGroupBox* TSettingsWin::BuildEditorGroup() {
    auto* g = new QGroupBox(QStringLiteral("编辑"), this);
    g->setObjectName(QStringLiteral("GroupBox7"));
    auto* grid = new QGridLayout(g);
    MouseWheelZoomList = MakeList(g, "MouseWheelZoomList",
                                  {QStringLiteral("放大 / 缩小"), QStringLiteral("向上滚动 / 向下滚动")});
    EditorBackgroundColor = MakeClickPanel(g, "EditorBackgroundColor");
    EditorBackgroundColor->setToolTip(QStringLiteral("背景颜色"));
    EditorBackgroundColor->setFixedWidth(60);
    // The filter ignores which object was clicked, since this panel is the only one it watches.
    EditorBackgroundColor->installEventFilter(
        new ClickFilter(this, [this](QObject*) { Guarded([&] { EditorBackgroundColorClick(); }); }));
    AutoCloseEditor = MakeCheck(g, "AutoCloseEditor", QStringLiteral("捕捉的图像保存后关闭 Zembrite 编辑器"));
    grid->addWidget(MakeLabel(g, QStringLiteral("鼠标滚轮 :"), MouseWheelZoomList), 0, 0);
    grid->addWidget(MouseWheelZoomList, 0, 1);
    grid->addWidget(MakeLabel(g, QStringLiteral("背景颜色 :")), 1, 0);
    grid->addWidget(EditorBackgroundColor, 1, 1, Qt::AlignLeft);
    grid->addWidget(AutoCloseEditor, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    return g;
}

void TSettingsWin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. shown_ limits loading to the first show, so a later show does not overwrite edits
    // in progress with the stored settings.
    if (event->spontaneous() || shown_)
        return;
    shown_ = true;
    Guarded([&] { FormShow(); });
    // A caller sets FocusFolder before showing to start in the output folder box. This runs after
    // FormShow, so the box already holds the stored folder.
    if (FocusFolder) {
        FocusFolder = false;
        OutputFolder->setFocus(Qt::OtherFocusReason);
    }
}

void TSettingsWin::FormShow() {
    // Where the start-up option is not available, the check box is disabled and shows unchecked.
    // BntOKClick checks isEnabled, so it then never touches the start-up entry.
    const bool startup = StartupOptionAvailable(sv_.Startup);
    RunWhenWinStarts->setEnabled(startup);
    RunWhenWinStarts->setChecked(startup && StartupShortcutExists(sv_.Startup));
    if (sv_.Center)
        sv_.Center(this);
    // Both flags start false for this session. editHotKeyCode and BntOKClick set them, and
    // FormClose reads them.
    HotkeysChanged = false;
    HotkeysSuspended = false;
    // The file-name and auto-save groups are filled first; FillFileGroups may write a default
    // template list into the settings.
    FillFileGroups();

    TProgramSettings& s = settings_;
    ChkMinimizeAtStartUp->setChecked(s.MinimizeAtStartUp);
    ChkDisplayMouseCursor->setChecked(s.DisplayMouseCursor);
    ChkAudioNotification->setChecked(s.AudioNotification);
    ChkShowNotification->setChecked(s.ShowNotification);
    // A delay the lists cannot show is repaired in the settings themselves.
    if (s.DelayBeforeCapture < 0 || s.DelayBeforeCapture > 10)
        s.DelayBeforeCapture = 0;
    DelayBeforeCapture->setCurrentIndex(s.DelayBeforeCapture);
    if (s.DelayBeforeScroll < 0 || s.DelayBeforeScroll > 12)
        s.DelayBeforeScroll = 1;
    DelayBeforeScroll->setCurrentIndex(s.DelayBeforeScroll);
    // Boolean settings map to two-entry lists, with false as index 0 and true as index 1.
    // MouseWheelZoom is the exception: true is index 0.
    CloseButtonList->setCurrentIndex(s.CloseButtonOnly ? 1 : 0);
    DropToFullScreenViewer->setCurrentIndex(s.DropToFullScreenViewer ? 1 : 0);
    ChkIncludeFileOpen->setChecked(s.IncludeFileOpen);
    ChkIncludeMagnifier->setChecked(s.IncludeMagnifier);
    ChkIncludePicker->setChecked(s.IncludePicker);
    DPIList->setCurrentIndex(s.UseScreenDPI ? 0 : 1);
    MagnifierRatio->setCurrentIndex(IndexOrNone(MagnifierRatio, s.MagnifierRatio));
    MagnifierSize->setCurrentIndex(IndexOrNone(MagnifierSize, s.MagnifierSize));
    MagnifierShape->setCurrentIndex(IndexOrNone(MagnifierShape, s.MagnifierShape));
    ChkSmooth->setChecked(s.SmoothMagnifier);
    MouseWheelZoomList->setCurrentIndex(s.MouseWheelZoom ? 0 : 1);
    // The stored colour keeps red in the low byte, green in the next byte and blue in the third.
    // For example, 0x00FF8040 gives red 0x40, green 0x80 and blue 0xFF. BntOKClick packs it back
    // the same way.
    SetBackgroundPanel(QColor(s.EditorBackgroundColor & 0xff, (s.EditorBackgroundColor >> 8) & 0xff,
                              (s.EditorBackgroundColor >> 16) & 0xff));
    AutoCloseEditor->setChecked(s.AutoCloseEditor);

    DPIListChange();
    // Sets the edit text even when the stored DPI is not one of the entries, for example 110.
    DPIValue->setCurrentText(QString::number(s.DPI));

    // Work copies of the eight hot keys. editHotKeyCode changes only these, and only BntOKClick
    // copies them back, so Cancel discards every hot-key edit.
    for (int n = 1; n <= 8; ++n) {
        workCtrl_[size_t(n)] = HotkeyCtrl(s, n);
        workCode_[size_t(n)] = HotkeyCode(s, n);
    }
    RefreshKeyPanels();
}

// Each panel shows HotkeyToText of its combination. A key code of 0 means none and is drawn in
// plain black; an assigned key is drawn in bold blue.
void TSettingsWin::RefreshKeyPanels() {
    for (int n = 1; n <= 8; ++n) {
        QLabel* panel = KeyS[size_t(n)];
        const int key = workCode_[size_t(n)];
        panel->setText(HotkeyToText(workCtrl_[size_t(n)], key));
        QFont f = panel->font();
        f.setBold(key != 0);
        panel->setFont(f);
        QPalette pal = panel->palette();
        pal.setColor(QPalette::WindowText, key != 0 ? QColor(Qt::blue) : QColor(Qt::black));
        panel->setPalette(pal);
    }
}

// background_ holds the chosen colour apart from the settings until OK; the palette change is what
// the user sees.
void TSettingsWin::SetBackgroundPanel(const QColor& c) {
    background_ = c;
    QPalette pal = EditorBackgroundColor->palette();
    pal.setColor(QPalette::Window, c);
    EditorBackgroundColor->setPalette(pal);
}

void TSettingsWin::editHotKeyCode(int n) {
    // A number outside 1..8, or no EditHotkey service, returns before any hot key is released.
    if (n < 1 || n > 8 || !sv_.EditHotkey)
        return;
    int modifiers = workCtrl_[size_t(n)];
    int key = workCode_[size_t(n)];
    // The current combinations must reach the hot-key dialog, not start a capture.
    if (sv_.UnregisterHotkeys)
        sv_.UnregisterHotkeys();
    // Set even when the edit is then cancelled, so FormClose registers the hot keys again
    // whichever way the dialog closes.
    HotkeysSuspended = true;
    // EditHotkey receives copies of the work values and changes them in place. On false (Cancel)
    // the work arrays keep their old values.
    if (sv_.EditHotkey(this, modifiers, key)) {
        workCtrl_[size_t(n)] = modifiers;
        workCode_[size_t(n)] = key;
        RefreshKeyPanels();
    }
}

void TSettingsWin::EditorBackgroundColorClick() {
    // Starts the colour dialog at the current colour. An invalid result is ignored, as is a
    // cancel.
    QColor c = background_;
    if (sv_.ChooseColor && sv_.ChooseColor(this, c) && c.isValid())
        SetBackgroundPanel(c);
}

void TSettingsWin::DPIListChange() {
    DPIValue->setVisible(DPIList->currentIndex() == 1);
}

void TSettingsWin::BntOKClick() {
    // StoreFileGroups runs first and writes the file-name and auto-save settings. If one of its
    // checks fails, it returns false before writing any of them; then nothing else is stored and
    // the dialog stays open.
    if (!StoreFileGroups())
        return;
    TProgramSettings& s = settings_;
    // The start-up entry is written or deleted only when the check box disagrees with what exists.
    // A failed write is only logged, and the rest of the settings are still stored.
    if (RunWhenWinStarts->isEnabled() &&
        RunWhenWinStarts->isChecked() != StartupShortcutExists(sv_.Startup)) {
        if (RunWhenWinStarts->isChecked()) {
            QString why;
            if (!CreateStartupShortcut(sv_.Startup, sv_.ProgramFile, &why))
                qCWarning(lcSettings, "cannot write the start-up entry %s: %s",
                          qUtf8Printable(StartupShortcutPath(sv_.Startup.User)), qUtf8Printable(why));
        } else
            DeleteStartupShortcuts(sv_.Startup);
    }
    s.MinimizeAtStartUp = ChkMinimizeAtStartUp->isChecked();
    s.DisplayMouseCursor = ChkDisplayMouseCursor->isChecked();
    s.DropToFullScreenViewer = DropToFullScreenViewer->currentIndex() == 1;
    s.AudioNotification = ChkAudioNotification->isChecked();
    s.ShowNotification = ChkShowNotification->isChecked();
    s.MouseWheelZoom = MouseWheelZoomList->currentIndex() == 0;
    s.AutoCloseEditor = AutoCloseEditor->isChecked();
    // A list with nothing chosen gives -1, which is stored as 0.
    s.DelayBeforeCapture = std::max(0, DelayBeforeCapture->currentIndex());
    s.DelayBeforeScroll = std::max(0, DelayBeforeScroll->currentIndex());

    // Packs red, green and blue into the low three bytes, the inverse of FormShow's unpacking. The
    // editor is told only when the packed value differs from the stored one.
    const TColor colour = TColor(background_.red() | (background_.green() << 8) | (background_.blue() << 16));
    if (colour != s.EditorBackgroundColor) {
        s.EditorBackgroundColor = colour;
        if (sv_.ApplyEditorBackground)
            sv_.ApplyEditorBackground(background_);
    }
    // Each of these settings calls its service only on an actual change, so OK without edits does
    // not lay out the toolbar again or reapply the close-button mode.
    const bool closeOnly = CloseButtonList->currentIndex() == 1;
    if (closeOnly != s.CloseButtonOnly) {
        s.CloseButtonOnly = closeOnly;
        if (sv_.ApplyCloseButtonMode)
            sv_.ApplyCloseButtonMode();
    }
    if (ChkIncludeFileOpen->isChecked() != s.IncludeFileOpen ||
        ChkIncludeMagnifier->isChecked() != s.IncludeMagnifier ||
        ChkIncludePicker->isChecked() != s.IncludePicker) {
        s.IncludeFileOpen = ChkIncludeFileOpen->isChecked();
        s.IncludeMagnifier = ChkIncludeMagnifier->isChecked();
        s.IncludePicker = ChkIncludePicker->isChecked();
        if (sv_.LayoutToolbar)
            sv_.LayoutToolbar();
    }
    s.SmoothMagnifier = ChkSmooth->isChecked();
    s.MagnifierRatio = IndexOrKeep(MagnifierRatio, s.MagnifierRatio);
    s.MagnifierSize = IndexOrKeep(MagnifierSize, s.MagnifierSize);
    s.MagnifierShape = IndexOrKeep(MagnifierShape, s.MagnifierShape);

    // Any index but 1 means screen DPI. The typed value is trimmed and parsed. Text that is not a
    // number, such as "abc", or a value outside 10..5000, such as "5", is replaced by the screen
    // DPI, while "110" is kept.
    s.UseScreenDPI = DPIList->currentIndex() != 1;
    bool ok = false;
    const int dpi = TrimControl(DPIValue->currentText()).toInt(&ok);
    s.DPI = ok && dpi >= 10 && dpi <= 5000 ? dpi : sv_.ScreenDpi;

    // A comparison with the stored values sets HotkeysChanged. When any one combination differs,
    // all eight are copied back together.
    for (int n = 1; n <= 8; ++n)
        if (workCtrl_[size_t(n)] != HotkeyCtrl(s, n) || workCode_[size_t(n)] != HotkeyCode(s, n))
            HotkeysChanged = true;
    if (HotkeysChanged)
        for (int n = 1; n <= 8; ++n) {
            HotkeyCtrl(s, n) = workCtrl_[size_t(n)];
            HotkeyCode(s, n) = workCode_[size_t(n)];
        }
    // The settings are saved first. accept then runs done and so FormClose, which registers the
    // changed hot keys.
    if (sv_.SaveSettings)
        sv_.SaveSettings();
    accept();
}

// Every close path reaches done: OK's accept, Cancel's reject, Esc and the close box. closed_
// makes FormClose run only once even if done is called again.
void TSettingsWin::done(int result) {
    if (!closed_) {
        closed_ = true;
        Guarded([&] { FormClose(); });
    }
    QDialog::done(result);
}

void TSettingsWin::FormClose() {
    // The hot keys were given up while one was being chosen, or have changed: take them
    // again, whatever closed the dialog.
    if ((HotkeysChanged || HotkeysSuspended) && sv_.RegisterHotkeys)
        sv_.RegisterHotkeys();
    // Cleared after registering, so the suspension counts as handled.
    HotkeysSuspended = false;
}

} // namespace zc
