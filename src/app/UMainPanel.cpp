#include "app/UMainPanel.h"
#include "app/FullScreenViewerHandoff.h"

#include "app/PanelIcons.h"
#include "app/PanelLayout.h"
#include "app/Themes.h"
#include "capture/UFrozenScreenForm.h"
#include "capture/UScreenGrab.h"
#include "editor/UMainWin.h"
#include "platform/HotkeyApi.h"
#include "platform/PlatformApi.h"
#include "platform/desktop/Sound.h"
#include "util/Guarded.h"
#include "util/OrvikUtils.h"
#include "util/OrvikWidgetUtils.h"
#include "view/Cursors.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

namespace zc {
namespace {

constexpr int kButtonWidth = 23;
constexpr int kButtonHeight = 22;
constexpr int kSeparatorWidth = 4;
constexpr int kOutputWidth = 32;
constexpr int kSettingsWidth = 26;

// The file-open button leads the toolbar; the capture commands follow in table order.
constexpr const char* kOpenFileItem = "BntOpenFile";
constexpr const char* kOpenFileCaption = "在编辑器中打开文件";

int ScreenDpi() {
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? qRound(s->logicalDotsPerInch()) : 96;
}

QSize VirtualDesktopSize() {
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->virtualGeometry().size() : QSize();
}

} // namespace

PanelEnvironment DefaultPanelEnvironment() {
    PanelEnvironment env;
    env.ProgramFolder = AddTrailingBackslash(QCoreApplication::applicationDirPath());
    env.AppDataFolder = GetAppDataFolder();
    env.Arguments = QCoreApplication::arguments().mid(1);
    env.FullScreenViewer = ShowFullScreenViewerStandIn;
    return env;
}

TMainPanel::TMainPanel(PanelEnvironment env, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), env_(std::move(env)) {
    setObjectName(QStringLiteral("MainPanel"));
    setWindowTitle(QStringLiteral("Zembrite Capture"));
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);

    startUpTimer_ = new QTimer(this);
    startUpTimer_->setSingleShot(true);
    startUpTimer_->setInterval(30);
    connect(startUpTimer_, &QTimer::timeout, this, &TMainPanel::StartUpTimerTimer);
    minimizeRAMTimer_ = new QTimer(this);
    minimizeRAMTimer_->setSingleShot(true);
    minimizeRAMTimer_->setInterval(2000);
    connect(minimizeRAMTimer_, &QTimer::timeout, this, &TMainPanel::MinimizeRAMTimerTimer);
    captureTimer_ = new QTimer(this);
    captureTimer_->setSingleShot(true);
    captureTimer_->setInterval(30);
    connect(captureTimer_, &QTimer::timeout, this, [this] { Guarded([&] { CaptureTimerTimer(); }); });
    fullPreviewTimer_ = new QTimer(this);
    fullPreviewTimer_->setSingleShot(true);
    fullPreviewTimer_->setInterval(50);
    connect(fullPreviewTimer_, &QTimer::timeout, this, [this] { Guarded([&] { FullPreviewTimerTimer(); }); });

    if (!env_.CreateHotkeys)
        env_.CreateHotkeys = [](QObject* parent) { return platform::CreateHotkeyService(parent); };
    if (!env_.Inform)
        env_.Inform = [](QWidget* parent, const QString& text) {
            QString shown = text;
            shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
            QMessageBox::information(parent, QStringLiteral("Zembrite Capture"), shown);
        };
    hotkeys_ = env_.CreateHotkeys(this);
    connect(hotkeys_.get(), &platform::IHotkeyService::pressed, this,
            [this](int slot) { Guarded([&] { OnHotkeyPressed(slot); }); });

    BuildWidgets();
    FormCreate();
}

TMainPanel::~TMainPanel() {
    FormDestroy();
}

// ---- creation and destruction ----

void TMainPanel::FormCreate() {
    try {
        PanelReady = false;
        HasCaptureRegion = false;
        CaptureRegion = QRegion();
        CaptureShaped = false;
        CaptureRegionBounds = QRect();
        EndSessionSaveTime = QDateTime();
        BusyMessageShown = false;
        Editor = nullptr;
        // No taskbar button: the panel is a tool window (see the window flags).
        WindowsVersion = GetWindowsVersionCode();
        const SettingsFolders folders =
            LocateDataFolder(env_.ProgramFolder, env_.AppDataFolder, WindowsVersion);
        ProgramFolder = folders.ProgramFolder;
        DataFolder = folders.DataFolder;
        Settings = LoadSettings(folders, WindowsVersion, ScreenDpi());
        ApplySkin();
        UpdateOutputMenu();
        Busy = false;
        Dragging = false;
        LayoutToolbar();
        DroppedFile.clear();
        // Loading repaired it already; this covers values set in between.
        if (Settings->CaptureDestination < 0 || Settings->CaptureDestination >= kDestinationCount)
            Settings->CaptureDestination = ToInt(CaptureDestination::Editor);
        UpdateOutputMenu();
        setFixedSize(PanelWidth, kPanelHeight);
        const QScreen* primary = QGuiApplication::primaryScreen();
        const int primaryWidth = primary ? primary->geometry().width() : 1024;
        move(PanelStartPosition(VirtualDesktopSize(), Settings->LastDeskWidth, Settings->LastDeskHeight,
                                Settings->LastMainX, Settings->LastMainY, primaryWidth, PanelWidth));
        for (int n = 1; n <= 5; ++n)
            HotkeyCode(*Settings, n) = ValidHotkeyCode(HotkeyCode(*Settings, n));
        RegisterHotkeys(true);
        // Only the first argument is looked at.
        if (Settings->MinimizeAtStartUp ||
            (!env_.Arguments.isEmpty() && env_.Arguments.first().toUpper() == QLatin1String("-SILENT")))
            StartHidden();
        LoadCursors();
        ApplyCloseButtonMode();
        DroppedFile.clear();
        DroppedFileData.clear();
        CaptionText.clear();
    } catch (...) {
        // The panel still comes up, with default settings where they could not be read.
        LogCaught();
    }
    if (!Settings)
        Settings = std::make_unique<TProgramSettings>(ScreenDpi());
    Guarded([&] { RegisterDropTarget(true); });
    PanelReady = true;
}

void TMainPanel::FormDestroy() {
    Guarded([&] {
        const QDateTime now = Now();
        if (!EndSessionSaveTime.isValid() || qAbs(EndSessionSaveTime.msecsTo(now)) > 30 * 1000)
            SaveSettings();
    });
    Guarded([&] { UnregisterHotkeys(); });
    Guarded([&] { Settings.reset(); });
    Guarded([&] {
        if (Editor)
            delete Editor.data();
    });
    Guarded([&] { RegisterDropTarget(false); });
    Guarded([&] {
        CaptureRegion = QRegion();
        HasCaptureRegion = false;
    });
}

void TMainPanel::ShowAtStart() {
    if (startHidden_) {
        // The panel is never mapped on a silent start: the timer only finishes the start.
        startUpTimer_->start();
        return;
    }
    winId(); // the native window must exist before its class is set
    platform::Platform().SetWindowClass(windowHandle(), "zembrite-capture", "ZembriteScreenCapturePanel");
    show();
}

void TMainPanel::StartHidden() {
    startHidden_ = true;
}

void TMainPanel::StartUpTimerTimer() {
    startUpTimer_->stop();
    if (startUpTimerTag_ == 1)
        return;
    startUpTimerTag_ = 1;
    Guarded([&] {
        if (isVisible())
            hide();
        setFixedSize(PanelWidth, kPanelHeight);
        ScheduleTrim();
    });
}

void TMainPanel::ScheduleTrim() {
    TrimWorkingSet();
    minimizeRAMTimer_->start();
}

void TMainPanel::MinimizeRAMTimerTimer() {
    minimizeRAMTimer_->stop();
    if (!Busy)
        TrimWorkingSet();
}

// ---- settings ----

void TMainPanel::SaveSettings() {
    if (!Settings)
        return;
    Guarded([&] {
        const QSize desk = VirtualDesktopSize();
        if (desk.isValid()) {
            Settings->LastDeskWidth = desk.width();
            Settings->LastDeskHeight = desk.height();
            SyncPosition();
            const QPoint p = pos();
            Settings->LastMainX = p.x();
            Settings->LastMainY = p.y();
        }
        WriteSettingsFile(*Settings, DataFolder);
    });
}

void TMainPanel::OnEndSession() {
    Guarded([&] {
        SaveSettings();
        EndSessionSaveTime = Now();
    });
}

void TMainPanel::OnInstanceMessage(const QByteArray& text) {
    if (!PanelReady)
        return;
    if (text == QByteArrayLiteral("Show Me") && !isVisible())
        CoolTrayIcon1Click();
}

// ---- window events ----

void TMainPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Guarded([&] {
        BringPanelToTop();
        ScheduleTrim();
    });
}

void TMainPanel::closeEvent(QCloseEvent* event) {
    // Closing is always allowed; the panel disappears at once and the loop ends.
    event->accept();
    hide();
    QCoreApplication::quit();
}

void TMainPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F12 &&
        !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        Guarded([&] { ShowSettings(false); });
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TMainPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == titleImage_) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() == Qt::LeftButton) {
                SyncPosition();
                Dragging = true;
                DragLast = me->globalPosition().toPoint();
            }
            return true;
        }
        case QEvent::MouseMove:
            if (Dragging) {
                const QPoint now = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
                move(pos() + (now - DragLast));
                DragLast = now;
            }
            return true;
        case QEvent::MouseButtonRelease:
            Dragging = false;
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TMainPanel::paintEvent(QPaintEvent*) {
    // Panel2: a lowered bevel around the whole form.
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.setPen(palette().dark().color());
    p.drawLine(0, 0, width() - 1, 0);
    p.drawLine(0, 0, 0, height() - 1);
    p.setPen(palette().light().color());
    p.drawLine(width() - 1, 0, width() - 1, height() - 1);
    p.drawLine(0, height() - 1, width() - 1, height() - 1);
}

// ---- widgets ----

void TMainPanel::BuildWidgets() {
    panel1_ = new QWidget(this);
    panel1_->setObjectName(QStringLiteral("Panel1"));
    panel1_->setGeometry(1, 1, 282, kTitleStripHeight);

    titleImage_ = new QLabel(QStringLiteral("  Zembrite Capture"), panel1_);
    titleImage_->setObjectName(QStringLiteral("TitleImage"));
    titleImage_->setCursor(Qt::SizeAllCursor);
    titleImage_->setStyleSheet(
        QStringLiteral("QLabel{color:white;font-weight:bold;"
                       "background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #4a78b5,stop:1 #2b4f86);}"));
    titleImage_->installEventFilter(this);

    // White glyphs that read on the title strip's blue.
    auto titleButton = [&](const char* name, const QString& hint, bool close) {
        auto* b = new QToolButton(panel1_);
        b->setObjectName(QLatin1String(name));
        b->setAutoRaise(true);
        b->setFixedSize(18, 18);
        b->setToolTip(hint);
        QPixmap glyph(20, 20);
        glyph.fill(Qt::transparent);
        QPainter p(&glyph);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
        if (close) {
            p.drawLine(QPointF(5, 5), QPointF(15, 15));
            p.drawLine(QPointF(15, 5), QPointF(5, 15));
        } else {
            p.drawLine(QPointF(5, 14), QPointF(15, 14));
        }
        p.end();
        b->setIcon(QIcon(glyph));
        b->setIconSize(QSize(10, 10));
        b->setStyleSheet(
            QStringLiteral("QToolButton{border:none;background:transparent;}"
                           "QToolButton:hover{background:rgba(255,255,255,60);border-radius:2px;}"));
        return b;
    };
    auto* bntMinimize = titleButton("BntMinimize", QStringLiteral("最小化"), false);
    auto* bntClose = titleButton("BntClose", QStringLiteral("退出"), true);
    connect(bntMinimize, &QToolButton::clicked, this, [this] { Guarded([&] { BntMinimizeClick(); }); });
    connect(bntClose, &QToolButton::clicked, this, [this] { Guarded([&] { BntCloseClick(); }); });

    dock_ = new QWidget(this);
    dock_->setObjectName(QStringLiteral("TBDock1"));
    auto toolButton = [&](const char* name, const char* caption, int image) {
        auto* b = new QToolButton(dock_);
        b->setObjectName(QLatin1String(name));
        b->setAutoRaise(true);
        b->setIcon(PanelIcon(image));
        b->setToolTip(QString::fromUtf8(caption));
        b->setFixedSize(kButtonWidth, kButtonHeight);
        return b;
    };
    connect(toolButton(kOpenFileItem, kOpenFileCaption, imgOpenFile), &QToolButton::clicked, this,
            [this] { Guarded([&] { OpenFileMenuClick(); }); });
    for (const CommandRow& row : env_.Commands) {
        QToolButton* b = toolButton(row.toolbarItem, row.caption, row.image);
        const CaptureCommand command = row.command;
        connect(b, &QToolButton::clicked, this,
                [this, command] { Guarded([&] { RunCaptureCommand(command); }); });
    }

    outputList_ = new QMenu(QStringLiteral("输出"), this);
    outputList_->setObjectName(QStringLiteral("OutputList"));
    auto* output = new QToolButton(dock_);
    output->setObjectName(QStringLiteral("BntOutput"));
    output->setAutoRaise(true);
    output->setIcon(PanelIcon(imgOutput));
    output->setToolTip(QStringLiteral("输出"));
    output->setPopupMode(QToolButton::InstantPopup);
    output->setMenu(outputList_);
    output->setFixedSize(kOutputWidth, kButtonHeight);

    BuildSettingsMenu();
    BuildTray();
    BuildOutputMenus();
    auto* settings = new QToolButton(dock_);
    settings->setObjectName(QStringLiteral("BntSettings"));
    settings->setAutoRaise(true);
    settings->setIcon(PanelIcon(imgSettings));
    settings->setToolTip(QStringLiteral("设置"));
    settings->setPopupMode(QToolButton::InstantPopup);
    settings->setMenu(settingsPopup_);
    settings->setFixedSize(kSettingsWidth, kButtonHeight);
    settings->setStyleSheet(QStringLiteral("QToolButton::menu-indicator{image:none;}"));
}

void TMainPanel::BuildSettingsMenu() {
    settingsPopup_ = new QMenu(this);
    auto add = [&](const char* name, const QString& text, auto handler) {
        QAction* a = settingsPopup_->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, handler] { Guarded([&] { handler(this); }); });
        return a;
    };
    QAction* settingsItem =
        add("SettingsMenu", QStringLiteral("设置"), [](TMainPanel* p) { p->ShowSettings(false); });
    QFont bold = settingsItem->font();
    bold.setBold(true);
    settingsItem->setFont(bold);
    settingsPopup_->addSeparator();
    add("MenuHelp", QStringLiteral("帮助"), [](TMainPanel* p) { p->MenuHelpClick(); });
    add("MenuTutorial", QStringLiteral("下载教程"), [](TMainPanel* p) { p->MenuTutorialClick(); });
    settingsPopup_->addSeparator();
    add("OpenFileMenu", QString::fromUtf8(kOpenFileCaption), [](TMainPanel* p) { p->OpenFileMenuClick(); });
    // Twins of the optional toolbar buttons, shown while the button is hidden.
    for (const CommandRow& row : env_.Commands) {
        if (!row.settingsMenuItem)
            continue;
        const CaptureCommand command = row.command;
        add(row.settingsMenuItem, QString::fromUtf8(row.caption),
            [command](TMainPanel* p) { p->RunCaptureCommand(command); });
    }
    settingsPopup_->addSeparator();
    QMenu* skins = settingsPopup_->addMenu(QStringLiteral("皮肤"));
    skins->setObjectName(QStringLiteral("SkinMenu"));
    const char* skinNames[] = {"雅典", "蓝色", "银色", "黄色"};
    for (int i = 0; i < 4; ++i) {
        QAction* a = skins->addAction(QString::fromUtf8(skinNames[i]));
        a->setObjectName(QStringLiteral("SkinMenu%1").arg(i + 1));
        a->setCheckable(true);
        a->setData(i + 1);
        connect(a, &QAction::triggered, this, [this, i] {
            Guarded([&] {
                Settings->SkinNO = i + 1;
                ApplySkin();
                SaveSettings();
            });
        });
    }
    settingsPopup_->addSeparator();
    add("AboutMenu", QStringLiteral("关于"), [](TMainPanel* p) { p->AboutMenuClick(); });
    settingsPopup_->addSeparator();
    add("ExitMenu", QStringLiteral("退出"), [](TMainPanel* p) { p->ExitMenuClick(); });
}

void TMainPanel::BuildTray() {
    trayMenu_ = new QMenu(this);
    trayMenu_->setObjectName(QStringLiteral("TrayMenu"));
    auto add = [&](const char* name, const QString& text, int image, std::function<void()> handler) {
        QAction* a = trayMenu_->addAction(text);
        a->setObjectName(QLatin1String(name));
        if (image >= 0)
            a->setIcon(PanelIcon(image));
        connect(a, &QAction::triggered, this, [handler] { Guarded(handler); });
        return a;
    };
    QAction* minimize = add("MinimizeMenu", QStringLiteral("最小化"), -1, [this] { CoolTrayIcon1Click(); });
    trayMenu_->addSeparator();
    // The captures, the Output menu and opening a file, then the screen tools.
    QList<QAction*> busyItems;
    auto addCommands = [&](bool tools) {
        for (const CommandRow& row : env_.Commands) {
            if (IsScreenTool(row.command) != tools)
                continue;
            const CaptureCommand command = row.command;
            busyItems << add(row.trayItem, QString::fromUtf8(row.caption), row.image,
                             [this, command] { RunFromTray(command); });
        }
    };
    addCommands(false);
    trayMenu_->addSeparator();
    trayOutput_ = new QMenu(QStringLiteral("输出"), trayMenu_);
    trayOutput_->menuAction()->setObjectName(QStringLiteral("OutputDestination1"));
    trayMenu_->addMenu(trayOutput_);
    busyItems << trayOutput_->menuAction();
    trayMenu_->addSeparator();
    busyItems << add("OpenFile1", QString::fromUtf8(kOpenFileCaption), imgOpenFile,
                     [this] { OpenFile1Click(); });
    addCommands(true);
    trayMenu_->addSeparator();
    add("Settings1", QStringLiteral("设置"), imgSettings, [this] { ShowSettings(false); });
    add("About1", QStringLiteral("关于"), -1, [this] { AboutMenuClick(); });
    trayMenu_->addSeparator();
    add("Exit1", QStringLiteral("退出"), -1, [this] { Exit1Click(); });
    connect(trayMenu_, &QMenu::aboutToShow, this, [this, minimize, busyItems] {
        Guarded([&] {
            minimize->setText(isVisible() ? QStringLiteral("最小化") : QStringLiteral("恢复"));
            minimize->setVisible(!Busy);
            for (QAction* a : busyItems)
                a->setEnabled(!Busy);
        });
    });

    tray_ = new QSystemTrayIcon(PanelIcon(imgTray), this);
    tray_->setObjectName(QStringLiteral("CoolTrayIcon1"));
    tray_->setToolTip(QStringLiteral("Zembrite Capture"));
    tray_->setContextMenu(trayMenu_);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger)
            Guarded([&] { CoolTrayIcon1Click(); });
    });
    // Without a tray host the icon simply never appears; the panel stays reachable
    // through a second start ("Show Me").
    tray_->show();
}

QToolButton* TMainPanel::Button(const char* objectName) const {
    return findChild<QToolButton*>(QLatin1String(objectName));
}

void TMainPanel::LayoutToolbar() {
    const ToolbarLayout l =
        LayoutToolbarRule(Settings->IncludeFileOpen, Settings->IncludeMagnifier, Settings->IncludePicker);
    PanelWidth = l.PanelWidth;
    Button("BntMinimize")->move(l.MinimizeLeft, 2);
    Button("BntClose")->move(l.CloseLeft, 2);
    panel1_->setGeometry(1, 1, PanelWidth - 2, kTitleStripHeight);
    // The title picture fills the strip; the two title buttons sit on it.
    titleImage_->setGeometry(0, 0, PanelWidth - 2, kTitleStripHeight);
    Button("BntMinimize")->raise();
    Button("BntClose")->raise();

    Button(kOpenFileItem)->setVisible(l.OpenFileVisible);
    settingsPopup_->findChild<QAction*>(QStringLiteral("OpenFileMenu"))->setVisible(!l.OpenFileVisible);
    for (const CommandRow& row : env_.Commands) {
        if (!row.settingsMenuItem)
            continue;
        const bool onToolbar = row.command == CaptureCommand::Magnifier     ? l.MagnifierVisible
                               : row.command == CaptureCommand::ColorPicker ? l.PickerVisible
                                                                            : true;
        Button(row.toolbarItem)->setVisible(onToolbar);
        settingsPopup_->findChild<QAction*>(QLatin1String(row.settingsMenuItem))->setVisible(!onToolbar);
    }

    int x = 2;
    auto place = [&](const char* name) {
        QToolButton* b = Button(name);
        if (b->isHidden())
            return;
        b->move(x, 2);
        x += kButtonWidth;
    };
    place(kOpenFileItem);
    for (const CommandRow& row : env_.Commands)
        place(row.toolbarItem);
    x += kSeparatorWidth;
    Button("BntOutput")->move(x, 2);
    x += kOutputWidth + kSeparatorWidth;
    Button("BntSettings")->move(x, 2);
    dock_->setGeometry(1, 1 + kTitleStripHeight + 1, PanelWidth - 2, kToolbarDockHeight);
}

void TMainPanel::ApplyCloseButtonMode() {
    QToolButton* minimize = Button("BntMinimize");
    QToolButton* close = Button("BntClose");
    if (Settings->CloseButtonOnly) {
        minimize->hide();
        close->setToolTip(minimize->toolTip());
    } else {
        minimize->show();
        close->setToolTip(QStringLiteral("退出"));
    }
}

void TMainPanel::SyncPosition() {
    // A window manager that reparents the panel into a frame can leave Qt with a stale
    // idea of where it is; ask the display, and tell Qt when they differ.
    if (!isVisible() || !windowHandle())
        return;
    auto& platform = platform::Platform();
    if (const auto r = platform.WindowRect(platform.NativeId(windowHandle())); r && r->topLeft() != pos())
        move(r->topLeft());
}

void TMainPanel::BringPanelToTop() {
    show();
    raise();
}

void TMainPanel::ShowPanel() {
    show();
    BringPanelToTop();
}

// ---- tray and closing ----

void TMainPanel::CoolTrayIcon1Click() {
    Guarded([&] {
        if (Busy) {
            if (Editor && Editor->isVisible()) {
                Editor->show();
                if (Editor->isMinimized())
                    Editor->showNormal();
                platform::Platform().ForceForegroundWindow(Editor->windowHandle());
            }
            return;
        }
        if (isVisible()) {
            SyncPosition();
            hide();
            ScheduleTrim();
        } else {
            if (!windowHandle() || !testAttribute(Qt::WA_WState_Created)) {
                winId();
                platform::Platform().SetWindowClass(windowHandle(), "zembrite-capture",
                                                    "ZembriteScreenCapturePanel");
            }
            ShowPanel();
            platform::Platform().ForceForegroundWindow(windowHandle());
        }
    });
}

void TMainPanel::BntMinimizeClick() {
    CoolTrayIcon1Click();
    if (!Settings->ShowMinizeTip) {
        Settings->ShowMinizeTip = true;
        const QString title = QStringLiteral("Zembrite Capture 已最小化。");
        const QString text =
            QStringLiteral("要再次显示捕捉面板，在此图标上点击。\r要终止程序，在此图标上右击并选择 "
                           "\"退出\"。");
        if (env_.ShowBalloon) {
            env_.ShowBalloon(title, text);
        } else if (tray_ && QSystemTrayIcon::isSystemTrayAvailable()) {
            QString shown = text;
            tray_->showMessage(title, shown.replace(QLatin1Char('\r'), QLatin1Char('\n')),
                               QSystemTrayIcon::NoIcon, 15000);
        }
    }
}

void TMainPanel::BntCloseClick() {
    if (Settings->CloseButtonOnly)
        BntMinimizeClick();
    else
        close();
}

void TMainPanel::ExitMenuClick() {
    close();
}

void TMainPanel::Exit1Click() {
    if (Editor)
        Editor->close();
    close();
}

void TMainPanel::RegisterDropTarget(bool on) {
    setAcceptDrops(on);
}

int TMainPanel::ShowPanelDialog(QDialog* dialog) {
    const bool wasBusy = Busy;
    Busy = true;
    int result = QDialog::Rejected;
    Guarded([&] {
        // An idle panel's dialog stands on its own in the taskbar; a busy one's belongs
        // to what is in progress.
        dialog->setWindowFlag(Qt::Tool, false);
        if (!wasBusy)
            dialog->setWindowFlag(Qt::Dialog, true);
        result = dialog->exec();
    });
    Busy = wasBusy;
    return result;
}

void TMainPanel::CenterOnPanelMonitor(QWidget* form) {
    form->move(CenteredOn(PanelMonitorRect(), form->frameGeometry().size()));
}

void TMainPanel::SetClientSize(QWidget* form, int width, int height) {
    form->setFixedSize(width, height);
}

// ---- pieces that later work fills in ----

void TMainPanel::ApplySkin() {
    Guarded([&] {
        if (!Settings)
            return;
        ApplyTheme(ThemeOfSkin(Settings->SkinNO));
        for (int i = 1; i <= 4; ++i)
            if (auto* a = settingsPopup_->findChild<QAction*>(QStringLiteral("SkinMenu%1").arg(i)))
                a->setChecked(Settings->SkinNO == i);
    });
}

} // namespace zc
