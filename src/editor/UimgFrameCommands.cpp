// The frame's commands whose dialogs and writers are built with other parts of the program.
// Each is reachable from its menu items and buttons already; until its part lands it does
// nothing. Rotation and flipping need nothing beyond the view and are complete.
#include "app/Guarded.h"
#include "editor/UMainWin.h"
#include "editor/UimgFrame.h"

namespace zc {

void TimgFrame::RotateFlip(char code) {
    Command([&] {
        if (!HasImage())
            return;
        ImageEn->LockUpdate();
        auto& proc = ImageEn->Proc();
        switch (code) {
        case 'L':
            proc.RotateQuarter(1);
            break;
        case 'R':
            proc.RotateQuarter(-1);
            break;
        case 'H':
            proc.Flip(Qt::Horizontal);
            break;
        case 'V':
            proc.Flip(Qt::Vertical);
            break;
        default:
            break;
        }
        ImageEn->UnlockUpdate();
    });
}

// ---- not yet built: open and save dialogs, print, e-mail ----
void TimgFrame::BntOpenClick() {}
void TimgFrame::BntSaveClick(QObject*) {}
void TimgFrame::SaveSelectiontoFile1Click() {}
void TimgFrame::BntEmailClick() {}
void TimgFrame::BntPrintClick(QObject*) {}

// ---- not yet built: resize, canvas and selection-size dialogs ----
void TimgFrame::MenuResizeClick() {}
void TimgFrame::MenuCanvasSizeClick(int) {}
void TimgFrame::MenuSelectSizeClick() {}

// ---- not yet built: colour dialogs and effects ----
void TimgFrame::MenuBGCClick() {}
void TimgFrame::MenuHSLClick() {}
void TimgFrame::MenuRGBClick() {}
void TimgFrame::MenuSBClick() {}
void TimgFrame::MenuTBClick() {}
void TimgFrame::MenuGrayClick() {}
void TimgFrame::MenuSpeiaClick() {}
void TimgFrame::MenuNegativeClick() {}

// ---- not yet built: drawing board, caption, edges ----
void TimgFrame::MenuDrawClick() {}
void TimgFrame::MenuCaptureClick() {}
void TimgFrame::MenuEdgeClick() {}

// ---- the capture panel's commands ----
// While one of their windows is up, a click on the editor hands the focus back to it.
static void WithChildDialog(TMainWin* window, const std::function<void()>& show) {
    if (window)
        window->ChildDialogOpen = true;
    Guarded(show);
    if (window)
        window->ChildDialogOpen = false;
}

void TimgFrame::SettingsMenuClick() {
    WithChildDialog(Window, ctx_.ShowSettings);
}
void TimgFrame::HelpMenuClick() {
    WithChildDialog(Window, ctx_.ShowHelp);
}
void TimgFrame::TutorialMenuClick() {
    Guarded([&] { ctx_.ShowTutorial(); });
}
void TimgFrame::BntAboutClick() {
    WithChildDialog(Window, ctx_.ShowAbout);
}

} // namespace zc
