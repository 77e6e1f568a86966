#include "app/UMainPanel.h"
#include "app/CaptureDecoration.h"
#include "app/FullScreenViewerHandoff.h"
#include "app/PanelFiles.h"
#include "app/PanelHotkeys.h"
#include "app/PanelIcons.h"
#include "app/PanelLayout.h"
#include "app/PanelMenus.h"
#include "app/PanelSettingsStore.h"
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
#include <QDeadlineTimer>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>

namespace zc {
namespace {

constexpr int kButtonWidth = 23;
constexpr int kButtonHeight = 22;
constexpr int kSeparatorWidth = 4;
constexpr int kOutputWidth = 32;
constexpr int kSettingsWidth = 26;

int ScreenDpi() {
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? qRound(s->logicalDotsPerInch()) : 96;
}

QSize VirtualDesktopSize() {
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->virtualGeometry().size() : QSize();
}

QList<QRect> WorkAreas() {
    QList<QRect> areas;
    for (const QScreen* s : QGuiApplication::screens())
        areas.append(s->availableGeometry());
    return areas;
}

} // namespace

PanelEnvironment DefaultPanelEnvironment() {
    PanelEnvironment env;
    env.ProgramFolder = AddTrailingBackslash(QCoreApplication::applicationDirPath());
    env.AppDataFolder = GetAppDataFolder();
    env.Arguments = QCoreApplication::arguments().mid(1);
    env.FullScreenViewer = ShowFullScreenViewer;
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
    if (!env_.Inform)
        env_.Inform = [](QWidget* parent, const QString& text) {
            QString shown = text;
            shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
            QMessageBox::information(parent, QStringLiteral("Zembrite Capture"), shown);
        };
    store_ = std::make_unique<PanelSettingsStore>(env_.ProgramFolder, env_.AppDataFolder, ScreenDpi(),
                                                  [this] { return Now(); });
    MakeCollaborators();
    BuildWidgets();
    FormCreate();
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &TMainPanel::FollowActiveWindow);
}

TMainPanel::~TMainPanel() {
    SetTwoPanePreviewHandoff({});
    FormDestroy();
}

// ---- creation and destruction ----

void TMainPanel::FormCreate() {
    // No taskbar button: the panel is a tool window (see the window flags).
    Guarded([&] {
        TProgramSettings& settings = *Settings();
        ApplySkin();
        LayoutToolbar();
        // Loading repaired it already; this covers values set in between.
        if (settings.CaptureDestination < 0 || settings.CaptureDestination >= kDestinationCount)
            settings.CaptureDestination = ToInt(CaptureDestination::Editor);
        UpdateOutputMenu();
        const QScreen* primary = QGuiApplication::primaryScreen();
        const int primaryWidth = primary ? primary->geometry().width() : 1024;
        move(PanelStartPosition(VirtualDesktopSize(), settings.LastDeskWidth, settings.LastDeskHeight,
                                settings.LastMainX, settings.LastMainY, primaryWidth, panelWidth_));
        FitPanel();
        for (int n = 1; n <= 5; ++n)
            HotkeyCode(settings, n) = ValidHotkeyCode(HotkeyCode(settings, n));
        hotkeys_->RegisterHotkeys(true);
        // Only the first argument is looked at.
        if (settings.MinimizeAtStartUp ||
            (!env_.Arguments.isEmpty() && env_.Arguments.first().toUpper() == QLatin1String("-SILENT")))
            startHidden_ = true;
        LoadCursors();
        ApplyCloseButtonMode();
    });
    setAcceptDrops(true);
    ready_ = true;
}

void TMainPanel::FormDestroy() {
    Guarded([&] {
        if (editor_)
            delete editor_.data();
    });
    Guarded([&] {
        if (!store_->SavedForEndOfSessionRecently())
            SaveSettings();
    });
    Guarded([&] { hotkeys_->UnregisterHotkeys(); });
    setAcceptDrops(false);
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

void TMainPanel::StartUpTimerTimer() {
    startUpTimer_->stop();
    if (startUpDone_)
        return;
    startUpDone_ = true;
    Guarded([&] {
        if (isVisible())
            hide();
        setFixedSize(panelWidth_, kPanelHeight);
        ScheduleTrim();
    });
}

void TMainPanel::ScheduleTrim() {
    TrimWorkingSet();
    minimizeRAMTimer_->start();
}

void TMainPanel::MinimizeRAMTimerTimer() {
    minimizeRAMTimer_->stop();
    if (!IsBusy())
        TrimWorkingSet();
}

// ---- settings ----

bool TMainPanel::SaveSettings() {
    Guarded([&] {
        TProgramSettings& settings = *Settings();
        const QSize desk = VirtualDesktopSize();
        if (desk.isValid()) {
            settings.LastDeskWidth = desk.width();
            settings.LastDeskHeight = desk.height();
            SyncPosition();
            const QPoint p = pos();
            settings.LastMainX = p.x();
            settings.LastMainY = p.y();
        }
    });
    return store_->Save();
}

void TMainPanel::OnEndSession() {
    Guarded([&] {
        SaveSettings();
        store_->MarkSavedForEndOfSession();
    });
}

void TMainPanel::OnInstanceMessage(const QByteArray& text) {
    if (!ready_)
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
    if (event->type() == QEvent::Show && watched != this) {
        if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isWindow())
            PlaceDialog(dialog);
    }
    if (watched == titleImage_) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() == Qt::LeftButton) {
                SyncPosition();
                dragging_ = true;
                dragLast_ = me->globalPosition().toPoint();
            }
            return true;
        }
        case QEvent::MouseMove:
            if (dragging_) {
                const QPoint now = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
                move(pos() + (now - dragLast_));
                dragLast_ = now;
            }
            return true;
        case QEvent::MouseButtonRelease:
            dragging_ = false;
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
            [this] { Guarded([&] { files_->OpenFileMenuClick(); }); });
    for (const CommandRow& row : env_.Commands) {
        QToolButton* b = toolButton(row.toolbarItem, row.caption, row.image);
        const CaptureCommand command = row.command;
        connect(b, &QToolButton::clicked, this,
                [this, command] { Guarded([&] { RunCaptureCommand(command); }); });
    }

    auto* output = new QToolButton(dock_);
    output->setObjectName(QStringLiteral("BntOutput"));
    output->setAutoRaise(true);
    output->setIcon(PanelIcon(imgOutput));
    output->setToolTip(QStringLiteral("输出"));
    output->setPopupMode(QToolButton::InstantPopup);
    output->setMenu(menus_->OutputList());
    output->setFixedSize(kOutputWidth, kButtonHeight);

    auto* settings = new QToolButton(dock_);
    settings->setObjectName(QStringLiteral("BntSettings"));
    settings->setAutoRaise(true);
    settings->setIcon(PanelIcon(imgSettings));
    settings->setToolTip(QStringLiteral("设置"));
    settings->setPopupMode(QToolButton::InstantPopup);
    settings->setMenu(menus_->SettingsPopup());
    settings->setFixedSize(kSettingsWidth, kButtonHeight);
    settings->setStyleSheet(QStringLiteral("QToolButton::menu-indicator{image:none;}"));
}

QToolButton* TMainPanel::Button(const char* objectName) const {
    return findChild<QToolButton*>(QLatin1String(objectName));
}

void TMainPanel::LayoutToolbar() {
    const ToolbarLayout l = LayoutToolbarRule(Settings()->IncludeFileOpen, Settings()->IncludeMagnifier,
                                              Settings()->IncludePicker);
    panelWidth_ = l.PanelWidth;
    Button("BntMinimize")->move(l.MinimizeLeft, 2);
    Button("BntClose")->move(l.CloseLeft, 2);
    panel1_->setGeometry(1, 1, panelWidth_ - 2, kTitleStripHeight);
    // The title picture fills the strip; the two title buttons sit on it.
    titleImage_->setGeometry(0, 0, panelWidth_ - 2, kTitleStripHeight);
    Button("BntMinimize")->raise();
    Button("BntClose")->raise();

    Button(kOpenFileItem)->setVisible(l.OpenFileVisible);
    menus_->ShowTwin("OpenFileMenu", !l.OpenFileVisible);
    for (const CommandRow& row : env_.Commands) {
        if (!row.settingsMenuItem)
            continue;
        const bool onToolbar = row.command == CaptureCommand::Magnifier     ? l.MagnifierVisible
                               : row.command == CaptureCommand::ColorPicker ? l.PickerVisible
                                                                            : true;
        Button(row.toolbarItem)->setVisible(onToolbar);
        menus_->ShowTwin(row.settingsMenuItem, !onToolbar);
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
    dock_->setGeometry(1, 1 + kTitleStripHeight + 1, panelWidth_ - 2, kToolbarDockHeight);
}

void TMainPanel::FitPanel() {
    // A fixed size, so that no window manager offers to resize the panel; it is set anew
    // each time, as a plain resize cannot get past the previous one.
    setFixedSize(panelWidth_, kPanelHeight);
    const QPoint target = KeptInWorkArea(QRect(pos(), size()), WorkAreas());
    if (target == pos())
        return;
    move(target);
    if (!isVisible() || !windowHandle())
        return;
    // The window manager moves a shown panel a moment later; until then the display still
    // reports the old place, which SyncPosition (saving the settings, say) would take back.
    auto& platform = platform::Platform();
    const QDeadlineTimer limit(300);
    while (!limit.hasExpired()) {
        const auto r = platform.WindowRect(platform.NativeId(windowHandle()));
        if (!r || r->topLeft() == target)
            break;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        QThread::msleep(5);
    }
}

void TMainPanel::ApplyCloseButtonMode() {
    QToolButton* minimize = Button("BntMinimize");
    QToolButton* close = Button("BntClose");
    if (Settings()->CloseButtonOnly) {
        minimize->hide();
        close->setToolTip(minimize->toolTip());
    } else {
        minimize->show();
        close->setToolTip(QStringLiteral("退出"));
    }
}

// The pointer comes in before any click on the panel: its drop-down menus open where Qt
// believes the panel is, so that belief is checked first.
void TMainPanel::enterEvent(QEnterEvent* event) {
    Guarded([&] { SyncPosition(); });
    QWidget::enterEvent(event);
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

void TMainPanel::FollowActiveWindow(QWindow* active) {
    // Above everything, except below our own windows while one of them is in use: the
    // editor and the dialogs must not sit under the panel. Its menus change nothing.
    // Only while shown: a flag changed on the hidden window keeps it from showing again.
    QWindow* own = windowHandle();
    if (!own || !isVisible() || (active && (active->type() == Qt::Popup || active->type() == Qt::ToolTip)))
        return;
    const bool above = !active || active == own;
    if (own->flags().testFlag(Qt::WindowStaysOnTopHint) != above)
        own->setFlag(Qt::WindowStaysOnTopHint, above);
}

void TMainPanel::BringPanelToTop() {
    show();
    // Lowered for one of our windows when it was hidden: above everything again.
    if (QWindow* own = windowHandle(); own && !own->flags().testFlag(Qt::WindowStaysOnTopHint))
        own->setFlag(Qt::WindowStaysOnTopHint, true);
    raise();
}

void TMainPanel::ShowPanel() {
    show();
    BringPanelToTop();
}

// ---- tray and closing ----

void TMainPanel::CoolTrayIcon1Click() {
    Guarded([&] {
        if (IsBusy()) {
            if (editor_ && editor_->isVisible()) {
                editor_->show();
                if (editor_->isMinimized())
                    editor_->showNormal();
                platform::Platform().ForceForegroundWindow(editor_->windowHandle());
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
    if (!Settings()->ShowMinizeTip) {
        Settings()->ShowMinizeTip = true;
        const QString title = QStringLiteral("Zembrite Capture 已最小化。");
        const QString text =
            QStringLiteral("要再次显示捕捉面板，在此图标上点击。\r要终止程序，在此图标上右击并选择 "
                           "\"退出\"。");
        if (env_.ShowBalloon)
            env_.ShowBalloon(title, text);
        else
            menus_->ShowBalloon(title, text);
    }
}

void TMainPanel::BntCloseClick() {
    if (Settings()->CloseButtonOnly)
        BntMinimizeClick();
    else
        close();
}

void TMainPanel::ExitMenuClick() {
    close();
}

void TMainPanel::Exit1Click() {
    if (editor_)
        editor_->close();
    close();
}

int TMainPanel::ShowPanelDialog(QDialog* dialog) {
    const BusyFlag::Hold busy = busy_.Raise();
    int result = QDialog::Rejected;
    Guarded([&] {
        // A dialog window with a title bar, modal over whatever it belongs to. Only the type
        // changes: clearing the tool type's bits would make it a title-less child widget
        // that blocks nothing, as happened while the editor was open.
        dialog->setWindowFlags((dialog->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
        result = dialog->exec();
    });
    return result;
}

void TMainPanel::PlaceDialog(QDialog* dialog) {
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
        // Room for the whole title beside the window manager's icon and buttons; the box
        // sizes itself to its contents when it is shown, after this.
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            const int title = box->fontMetrics().horizontalAdvance(box->windowTitle());
            label->setMinimumWidth(std::max(label->minimumWidth(), title + 120));
        }
    }
    // A dialog over a visible window other than the panel stands where that window put it.
    // Over the panel, or over an editor not shown yet, Qt would centre it on that small or
    // hidden window: it belongs in the middle of the panel's monitor instead.
    const QWidget* owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    if (owner && owner != this && owner->isVisible())
        return;
    if (!owner && !isVisible())
        return;
    const QSize size = dialog->size().expandedTo(dialog->sizeHint());
    dialog->move(CenteredOn(PanelMonitorRect(), size));
}

void TMainPanel::CenterOnPanelMonitor(QWidget* form) {
    form->move(CenteredOn(PanelMonitorRect(), form->frameGeometry().size()));
}

void TMainPanel::ApplySkin() {
    Guarded([&] {
        ApplyTheme(ThemeOfSkin(Settings()->SkinNO));
        menus_->ShowSkin(Settings()->SkinNO);
    });
}

} // namespace zc
