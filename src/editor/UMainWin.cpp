/*
 * Builds the editor's top-level window around a single TimgFrame and keeps track of its placement.
 * Construction runs FormCreate, which picks a saved or default position and creates the frame. The
 * first activation starts the frame's checker timer and focuses the view. Move, resize and state
 * changes keep normalRect_ as the restored rectangle. A close first asks about unsaved changes,
 * then writes the maximised state and normalRect_ into the settings. Every event handler runs its
 * work inside Guarded.
 */
#include "editor/UMainWin.h"

#include "editor/EditorGeometry.h"
#include "editor/UimgFrame.h"
#include "util/Guarded.h"
#include "view/ImageView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace zc {

namespace {
// QPointer clears itself when the window is destroyed, so EditorWindow returns null afterwards
// rather than a dangling pointer.
QPointer<TMainWin> g_editorWindow;
// This is only ever incremented, so it counts the windows made, not the windows still alive.
int g_created = 0;
} // namespace

TMainWin* TMainWin::EditorWindow() {
    return g_editorWindow.data();
}

int TMainWin::CreatedCount() {
    return g_created;
}

TMainWin::TMainWin(EditorContext ctx, QWidget* parent)
    : QWidget(parent), ctx_(CompleteEditorContext(std::move(ctx))) {
    ++g_created;
    setObjectName("MainWin");
    setWindowTitle(QStringLiteral("Zembrite 编辑器"));
    resize(698, 478);
    settings_ = ctx_.Settings;
    MPanel = new QWidget(this);
    MPanel->setObjectName("MPanel");
    MPanel->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(MPanel);
    auto* panelLayout = new QVBoxLayout(MPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);

    SetForegroundTimer = new QTimer(this);
    SetForegroundTimer->setObjectName("SetForegroundTimer");
    SetForegroundTimer->setSingleShot(true);
    connect(SetForegroundTimer, &QTimer::timeout, this,
            [this] { Guarded([&] { SetForegroundTimerTimer(); }); });

    // Esc closes as the close command does, ahead of the view.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, [this] { Guarded([&] { close(); }); });

    // If FormCreate throws before creating the frame, the fallback below makes one. The destructor
    // and close handling check Frame before use, but FormActivate and ApplyBackground's caller
    // expect it to exist.
    Guarded([&] { FormCreate(); });
    if (!Frame) { // the frame must exist whatever happened above
        Frame = new TimgFrame(ctx_, MPanel);
        Frame->Window = this;
    }
}

TMainWin::~TMainWin() {
    // ReleaseResources writes the drawing-board styles. It runs guarded because a destructor must
    // not let an exception escape.
    Guarded([&] {
        if (Frame)
            Frame->ReleaseResources();
    });
}

void TMainWin::FormCreate() {
    BaseCaption = windowTitle();
    Activated = false;
    ChildDialogOpen = false;
    g_editorWindow = this;

    const QRect panelMonitor = ctx_.PanelMonitor();
    const QSize def = DefaultEditorClientSize(panelMonitor.size());
    const QRect desk = ctx_.VirtualDesktop();
    bool useDefault = true;
    if (settings_) {
        const RememberedEditorPlace r{settings_->lastX,           settings_->lastY,
                                      settings_->lastWidth,       settings_->lastHeight,
                                      settings_->lastScreenWidth, settings_->lastScreenHeight};
        if (RememberedPlaceUsable(r, desk)) {
            const QRect g = RememberedWindowRect(r, desk);
            resize(g.size());
            move(g.topLeft());
            // A remembered place is kept only when its centre lies on the capture panel's monitor.
            // For example, a saved rectangle centred on a second monitor while the panel is on the
            // first falls back to the default size, centred on the panel's monitor.
            useDefault = ctx_.MonitorAt(QRect(g).center()) != panelMonitor;
        }
    }
    if (useDefault) {
        resize(def);
        move(CenterOnMonitorPos(frameGeometry().size(), panelMonitor));
    }
    // normalRect_ is seeded before a possible maximise, so FormClose has a restored rectangle even
    // if the window is never moved or resized.
    normalRect_ = QRect(pos(), size());
    if (EditorStartsMaximized(ctx_.PrimaryScreen().width(), settings_ ? settings_->Maximized : false))
        setWindowState(windowState() | Qt::WindowMaximized);

    Frame = new TimgFrame(ctx_, MPanel);
    Frame->Window = this;
    MPanel->layout()->addWidget(Frame);
    if (settings_) {
        const TColor c = settings_->EditorBackgroundColor;
        QPalette pal = MPanel->palette();
        // TColor keeps red in its low byte, green in the next and blue in the third, so 0x00FF8000
        // becomes QColor(0, 128, 255).
        pal.setColor(QPalette::Window, QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff));
        MPanel->setPalette(pal);
    }
}

void TMainWin::ApplyBackground(const QColor& colour) {
    QPalette pal = MPanel->palette();
    pal.setColor(QPalette::Window, colour);
    MPanel->setPalette(pal);
    if (Frame && Frame->ImageEn) {
        Frame->ImageEn->SetBackground(colour);
        Frame->ImageEn->update();
    }
}

void TMainWin::SetFileCaption(const QString& fileName) {
    setWindowTitle(fileName + " - " + BaseCaption);
}

void TMainWin::SetFormClientSize(QWidget* form, int w, int h) {
    if (form)
        form->resize(w, h); // Qt sizes the client area itself
}

void TMainWin::CenterOnEditorMonitor(QWidget* form) {
    Guarded([&] {
        if (!form)
            return;
        const QRect m = ctx_.MonitorAt(frameGeometry().center());
        form->move(CenterOnMonitorPos(form->frameGeometry().size(), m));
    });
}

void TMainWin::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Guarded([&] {
        raise();
        activateWindow();
    });
}

void TMainWin::FormActivate() {
    // Activation events repeat whenever focus returns. Activated limits this work to the first
    // one, and it is set even when the guarded block throws.
    if (Activated)
        return;
    Guarded([&] {
        Frame->CheckerTimer->start();
        Frame->CheckerTimerTimer();
        Frame->UpdateStatusBar();
        Frame->ImageEn->setFocus(); // the zoom and scroll keys go to the view
        raise();
        activateWindow();
    });
    Activated = true;
}

void TMainWin::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    Guarded([&] {
        if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
            FormActivate();
            // A click on the editor while its dialog is open: give the dialog the focus back.
            if (ChildDialogOpen)
                SetForegroundTimer->start(30);
        }
        if (event->type() == QEvent::WindowStateChange)
            RememberNormalRect();
    });
}

void TMainWin::SetForegroundTimerTimer() {
    // The timer can fire after the dialog has closed or the window has been hidden, so both are
    // checked again here.
    if (!isVisible() || !ChildDialogOpen)
        return;
    if (QWidget* dialog = QApplication::activeModalWidget(); dialog && dialog != this) {
        dialog->raise();
        dialog->activateWindow();
    }
}

void TMainWin::RememberNormalRect() {
    // Only the normal state is recorded. A maximised, minimised or full-screen window keeps its
    // last restored rectangle for FormClose.
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
        normalRect_ = QRect(pos(), size());
}

void TMainWin::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    Guarded([&] { RememberNormalRect(); });
}

void TMainWin::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Guarded([&] { RememberNormalRect(); });
}

// Returns whether the window may close. An unmodified image closes at once, No closes without
// saving, Cancel keeps the window open, and Yes saves first.
bool TMainWin::FormCloseQuery() {
    if (!Frame || !Frame->IsModified())
        return true;
    const auto answer = ctx_.AskYesNoCancel(QStringLiteral("截图已被改动，在编辑器关闭前你要保存它吗？"));
    if (answer == QMessageBox::Yes) {
        // The window closes whether or not the save went through.
        Guarded([&] {
            if (SaveForClose)
                SaveForClose();
            else
                Frame->BntSaveClick();
        });
        return true;
    }
    return answer == QMessageBox::No;
}

void TMainWin::FormClose() {
    // When WorthRemembering rejects the rectangle, the previous place stays in the settings, but
    // the maximised flag above has already been written.
    if (!settings_)
        return;
    settings_->Maximized = isMaximized();
    const QRect r = normalRect_;
    const QRect desk = ctx_.VirtualDesktop();
    if (!WorthRemembering(r, desk))
        return;
    settings_->lastWidth = r.width();
    settings_->lastHeight = r.height();
    settings_->lastX = r.left();
    settings_->lastY = r.top();
    settings_->lastScreenWidth = desk.width();
    settings_->lastScreenHeight = desk.height();
}

void TMainWin::closeEvent(QCloseEvent* event) {
    // Starts as true, so a throw inside FormCloseQuery leaves the close allowed.
    bool allow = true;
    Guarded([&] { allow = FormCloseQuery(); });
    if (!allow) {
        event->ignore();
        return;
    }
    Guarded([&] {
        // The checker timer is stopped before FormClose so it no longer refreshes the frame while
        // the window goes away.
        if (Frame)
            Frame->CheckerTimer->stop();
        FormClose();
    });
    event->accept();
}

} // namespace zc
