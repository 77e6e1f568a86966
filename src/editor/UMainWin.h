#pragma once
// The editor window: hosts the frame, remembers its place between runs, asks before a
// modified image is closed, and keeps a dialog opened from the editor in front.
#include "editor/EditorContext.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

class QTimer;

namespace zc {

class TimgFrame;

class TMainWin : public QWidget {
    Q_OBJECT
  public:
    // Creates the window hidden, with the frame and an empty view. `ctx` carries the
    // settings, the screens and the services of the capture panel.
    explicit TMainWin(EditorContext ctx, QWidget* parent = nullptr);
    ~TMainWin() override;

    // The most recently created editor window, or null once it is gone.
    static TMainWin* EditorWindow();
    // How many editor windows this process has made (tests count them).
    static int CreatedCount();

    bool Activated = false;
    TimgFrame* Frame = nullptr;
    bool ChildDialogOpen = false;
    QString BaseCaption;
    QWidget* MPanel = nullptr;
    QTimer* SetForegroundTimer = nullptr;
    // Run for "Yes" in the close query; the frame's save command when not given.
    std::function<void()> SaveForClose;

    // Caption after a file was opened or saved: the file name, " - ", BaseCaption.
    void SetFileCaption(const QString& fileName);
    // Sizes `form` so that its client area is w × h.
    void SetFormClientSize(QWidget* form, int w, int h);
    // Centres `form` on the monitor that holds this window.
    void CenterOnEditorMonitor(QWidget* form);
    // The background around the image, changed while the window is open.
    void ApplyBackground(const QColor& colour);
    // The first activation's work; runs once (public for tests and the capture panel).
    void FormActivate();
    // The restored rectangle, also while maximised.
    QRect NormalRect() const { return normalRect_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void FormCreate();
    bool FormCloseQuery();
    void FormClose();
    void SetForegroundTimerTimer();
    void RememberNormalRect();

    EditorContext ctx_;
    TProgramSettings* settings_ = nullptr;
    QRect normalRect_;
};

} // namespace zc
