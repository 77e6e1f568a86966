#pragma once
// The editor's working surface: the image view with its menu bar, tool bar, context menus
// and status bar. It dispatches commands; the arithmetic lives in UZoomSteps and the image
// operations in the view's processing object.
#include "editor/EditorContext.h"
#include "output/UFileTemplate.h"
#include "view/EditableAnnotations.h"
#include "view/ImageView.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <climits>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QStatusBar;
class QTimer;
class QToolBar;
class QToolButton;

namespace zc {

class TMainWin;
class TTextBoardSettings;

class TimgFrame : public QWidget {
    Q_OBJECT
  public:
    explicit TimgFrame(EditorContext ctx, QWidget* parent = nullptr);
    ~TimgFrame() override;

    // ---- controls ----
    ImageView* ImageEn = nullptr;
    QStatusBar* StatusBar = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QMenu* SelectionPopUpMenu = nullptr;
    QTimer* CheckerTimer = nullptr;
    QToolButton* SelectModeButton = nullptr; // the drop-down `SelectMode`
    // Any menu item or tool-bar action by its control name ("BntCrop", "MenuUndo").
    QAction* Action(const QString& name) const { return actions_.value(name); }
    QLabel* StatusPanel(int i) const { return statusPanels_[i]; }
    QMenu* Menu(const QString& name) const { return menus_.value(name); }

    // ---- state ----
    bool MouseIsDown = false;
    int PanStartX = INT_MAX, PanStartY = INT_MAX;
    int PanViewX = INT_MAX, PanViewY = INT_MAX;
    int PolygonPointsAtDown = 0;
    int VScrollWidth = 0, HScrollHeight = 0;
    QStringList ImageExtensions;
    QString FileName;
    // The drawing board's styles: read when the board first opens, written when the editor closes.
    std::unique_ptr<TTextBoardSettings> BoardSettings;
    bool LoadedFromFile = false;
    // The format of the file the image was read from (opened or reloaded after a save).
    codecs::FileType LoadedFileType = codecs::FileType::Unknown;
    // Why the last OpenImageFile failed; empty after a success and after a cancel.
    QString LastOpenError;
    // Whether the user cancelled the last OpenImageFile while the file was read.
    bool LastOpenCancelled = false;
    // The drawing board's objects that are still editable on the pictures they were drawn on.
    EditableAnnotations Annotations;

    // The window hosting the frame (caption, ChildDialogOpen, close); may be null.
    QPointer<TMainWin> Window;
    TProgramSettings& Settings() { return *settings_; }
    const EditorContext& Context() const { return ctx_; }

    // ---- operations offered to the program ----
    // Loads a file into the view. A file that cannot be read changes nothing (a modified
    // image is not lost) and returns false with LastOpenError set; callers that need the
    // empty-view test clear the view first. The file is read and decoded off the GUI
    // thread; the user may cancel a slow one (false, LastOpenCancelled, nothing changed).
    bool OpenImageFile(const QString& path);
    // A capture: the image without its alpha channel at the panel's output resolution
    // (converted only where it is not already), recording no undo step (the editor starts
    // not modified). False when it is too large.
    bool LoadCaptureImage(const QImage& bitmap, int outputDpi);
    void ZoomIn();
    void ZoomOut();
    void ZoomToFit();
    double FitZoom() const;
    double StretchFitZoom() const;
    void UpdateStatusBar();
    void CheckerTimerTimer();
    void ApplySelectMode();
    void UpdateViewCursor();
    bool PointerInSelection(int x, int y) const;
    bool IsModified() const;
    void LoadBoardSettings();
    void SaveBoardSettings();
    void ReleaseResources();

    // ---- commands of the core ----
    void BntCropClick();
    void BntCopyClick();
    void BntCutClick();
    // `fromMenuBar`: the menu item acts silently only when there is a picture.
    void BntPasteClick(bool fromMenuBar = false);
    void DeleteMenuClick();
    void MenuUndoClick();
    void MenuRedoClick();
    void MenuSelectAllClick();
    void MenuSelectNoneClick();
    void MenuInvertSelectionClick();
    void ZoomActualSizeClick();
    void FitToWindowClick();
    void ZoomFixedClick(int percent);
    void ZoomToSelectionClick();
    void SetSelectMode(int mode);
    void MenuExitClick();

    // ---- commands that open files, dialogs and other windows (UimgFrameSave, UimgFrameCommands) ----
    void BntOpenClick();
    void BntSaveClick();
    void SaveSelectiontoFile1Click();
    void BntEmailClick();
    void BntPrintClick();
    void RotateFlip(char code);
    void MenuResizeClick();
    void MenuCanvasSizeClick(int tag);
    void MenuSelectSizeClick();
    void MenuBGCClick();
    void MenuHSLClick();
    void MenuRGBClick();
    void MenuSBClick();
    void MenuTBClick();
    void MenuDrawClick();
    void MenuCaptureClick();
    void MenuEdgeClick();
    void MenuGrayClick();
    void MenuSpeiaClick();
    void MenuNegativeClick();
    void SettingsMenuClick();
    void HelpMenuClick();
    void TutorialMenuClick();
    void BntAboutClick();

    // What printing and e-mail take: the selection alone (outside its shape white) when
    // there is one, else the whole picture; null without a picture.
    QImage PictureToSend();
    // The save dialog's filter, title and the writer's presets for `image`.
    void PrepareSaveDialog(SaveDialogRequest& request, const QString& title, const QImage& image);
    // 1..100, or -1 when the file is not a JPEG file.
    static int EstimateJpegQuality(const QString& path);
    // The clock and the file system as the name templates see them.
    FileNameEnvironment FileNames() const;
    // The quality the loaded JPEG file was written with (1..100), or -1 when the picture
    // did not come from a JPEG file that is still there.
    int LoadedJpegQuality(const FileNameEnvironment& names) const;

    // Enables every command by the image, the selection, the undo lists and the clipboard;
    // run whenever one of them changes.
    void UpdateCommandStates();
    // Menu enabling when a menu opens (public for tests).
    void EditMenuPopup();
    void FileMenuPopup();
    void PopupMenu1Popup();
    // "识别文字": the selection's text, or the picture's, in a small window.
    void MenuRecognizeTextClick();
    // Whether the recognition models are installed; the hint names the packages when not.
    static bool TextRecognitionAvailable(QString* hint = nullptr);
    bool LastRecognitionCancelled = false;

  private:
    void SaveImage();
    // Makes the objects kept in a file just opened editable again; the log says why not.
    void RestoreAnnotations(const codecs::ImageParams& params);
    // Runs a modal dialog's part with ChildDialogOpen set on the editor window.
    void WithChildDialog(const std::function<void()>& show);
    // Runs `body` with the panel's Busy set, restoring it whatever happens.
    void WithBusy(const std::function<void()>& body);
    void ApplyToSelectionOrImage(void (*op)(QImage&, const QImage&, QRect));
    void BuildMenus();
    void BuildToolbar();
    void BuildPopups();
    QAction* AddAction(QWidget* to, const char* name, const QString& text, const QKeySequence& key,
                       std::function<void()> handler);
    void Inform(const QString& text);
    // Runs a command: failures are dropped (out of memory reported) and the view unlocked.
    void Command(const std::function<void()>& body);
    bool HasImage() const { return ImageEn && !ImageEn->IsEmpty(); }
    void ZoomAboutCentre(double zoom);
    void ApplyZoomRule(qint64 pixelsBefore);
    void SetEnabledIfDifferent(const char* name, bool enabled);
    void ShowTextRecognitionState(QAction* action);
    void UpdateToolbarStates();
    bool ClipboardHasImage() const;

    void OnMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint pos);
    void OnMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, QPoint pos);
    void OnMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint pos);
    void OnDblClick(QPoint pos);
    void OnWheel(int delta, Qt::KeyboardModifiers mods);
    void OnKeyDown(QKeyEvent* event);
    void OnKeyUp(QKeyEvent* event);

    EditorContext ctx_;
    std::unique_ptr<TProgramSettings> ownSettings_;
    TProgramSettings* settings_ = nullptr;
    QHash<QString, QAction*> actions_;
    QHash<QString, QMenu*> menus_;
    QLabel* statusPanels_[3] = {};
    QMenuBar* menuBar_ = nullptr; // TBXToolbar1
    QToolBar* toolBar_ = nullptr; // TBXToolbar2
    QPointer<class TRecognizedTextWin> textWin_;
};

} // namespace zc
