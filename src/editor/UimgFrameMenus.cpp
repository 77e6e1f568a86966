// The frame's menu bar, large-button tool bar and context menus: every control by its
// name, caption and shortcut, wired to the frame's commands.
#include "editor/UimgFrame.h"
#include "util/Guarded.h"
#include "view/AppIcons.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zc {
namespace {

// Every image of the tool bar and the menus comes from one icon set, by freedesktop name, so
// the editor looks like the rest of the user's desktop; the same command shows the same
// image wherever it is offered.
struct IconOf {
    // Object name of an action, as given to AddAction, matched against the frame's registered
    // actions.
    const char* action;
    // Icon-theme name handed to AppIcon.
    const char* icon;
};
// Some commands appear under different object names in the menu bar, the tool bar and the context
// menus, so the same image name is listed once for each object name. An action whose name is not
// in this table gets no image from GiveIcons.
constexpr IconOf kIcons[] = {
    // menu bar
    {"MenuOpen", "document-open"},
    {"MenuSave", "document-save-as"},
    {"MenuEmail", "mail-send"},
    {"MenuPrint", "document-print"},
    {"MenuExit", "window-close"},
    {"MenuUndo", "edit-undo"},
    {"MenuRedo", "edit-redo"},
    {"MenuCut", "edit-cut"},
    {"MenuCopy", "edit-copy"},
    {"MenuPaste", "edit-paste"},
    {"DeleteMenu", "edit-delete"},
    {"MenuSelectAll", "edit-select-all"},
    {"MenuSelectNone", "edit-select-none"},
    {"MenuInvertSelection", "edit-select-invert"},
    {"MenuCrop", "transform-crop"},
    {"MenuRL", "object-rotate-left"},
    {"MenuRR", "object-rotate-right"},
    {"MenuFH", "object-flip-horizontal"},
    {"MenuFV", "object-flip-vertical"},
    {"MenuResize", "transform-scale"},
    {"MenuDraw", "draw-freehand"},
    {"MenuCapture", "insert-text"},
    {"MenuEdge", "bordertool"},
    {"TBXItem11", "zoom-in"},
    {"TBXItem12", "zoom-out"},
    {"MenuActualSize", "zoom-original"},
    {"MenuFitToWindow", "zoom-fit-best"},
    {"SettingsMenu", "configure"},
    {"HelpMenu", "help-contents"},
    {"BntAbout", "help-about"},
    // tool bar
    {"BntOpen", "document-open"},
    {"BntSave", "document-save-as"},
    {"BntPrint", "document-print"},
    {"BntEmail", "mail-send"},
    {"BntCopy", "edit-copy"},
    {"BntCut", "edit-cut"},
    {"BntPaste", "edit-paste"},
    {"BntCrop", "transform-crop"},
    {"BntZoomIn", "zoom-in"},
    {"BntZoomOut", "zoom-out"},
    {"BntFitToWindow", "zoom-fit-best"},
    {"BntResize", "transform-scale"},
    {"BntDraw", "draw-freehand"},
    {"BntText", "insert-text"},
    {"BntEdge", "bordertool"},
    {"BntClose", "window-close"},
    // context menus
    {"Open1", "document-open"},
    {"PopSave", "document-save-as"},
    {"PopEmail", "mail-send"},
    {"Print1", "document-print"},
    {"PopCopy", "edit-copy"},
    {"PopCut", "edit-cut"},
    {"PopPaste", "edit-paste"},
    {"PopDelete", "edit-delete"},
    {"PopCrop", "transform-crop"},
    {"RotateLeft1", "object-rotate-left"},
    {"RotateRight1", "object-rotate-right"},
    {"FlipHorizontally1", "object-flip-horizontal"},
    {"FlipVertically1", "object-flip-vertical"},
    {"PopResize", "transform-scale"},
    {"PopText", "insert-text"},
    {"ZoomActualSize", "zoom-original"},
    {"Crop1", "transform-crop"},
    {"CopytoClip1", "edit-copy"},
    {"CuttoClipboard1", "edit-cut"},
    {"Paste1", "edit-paste"},
    {"Delete1", "edit-delete"},
    {"Print2", "document-print"},
    {"ClearSelection1", "edit-select-none"},
    {"InvertSelection1", "edit-select-invert"},
    {"ZoomIn2", "zoom-select"},
    {"PanMode", "transform-browse"},
    {"RectangleMode", "select-rectangular"},
    {"CircleMode", "draw-ellipse"},
    {"FreehandMode", "edit-select-lasso"},
};

// Gives the actions made so far their images; BuildMenus calls it again after each batch it adds.
void GiveIcons(const TimgFrame& frame) {
    // Runs over the whole table on every call. Because of the null-icon test, an action that
    // already has an image keeps it, so repeated calls only fill in actions created since the last
    // call. Names whose actions are not built yet return no action and are passed over.
    for (const IconOf& i : kIcons)
        if (QAction* a = frame.Action(QString::fromLatin1(i.action)); a && a->icon().isNull())
            a->setIcon(AppIcon(i.icon));
}

} // namespace

// Creates one command: an action owned by the frame, named so it can be found again, optionally
// given a shortcut, wired to its handler, placed in the widget it belongs to and registered in
// actions_. Every menu, tool-bar and context item in this file is made here.
QAction* TimgFrame::AddAction(QWidget* to, const char* name, const QString& text, const QKeySequence& key,
                              std::function<void()> handler) {
    auto* a = new QAction(text, this);
    a->setObjectName(QString::fromLatin1(name));
    // An empty sequence, as the tool bar and most context items pass, leaves the action with no
    // shortcut at all.
    if (!key.isEmpty()) {
        a->setShortcut(key);
        // The shortcut fires while the frame's top-level window is active, whichever child has the
        // focus, but only once the action has been added to a widget in that window.
        a->setShortcutContext(Qt::WindowShortcut);
    }
    // The handler is moved into the slot, so the connection owns it for the action's lifetime;
    // each trigger runs it through Guarded.
    connect(a, &QAction::triggered, this, [h = std::move(handler)] { Guarded(h); });
    // A null target still yields a registered action, just one that no widget shows.
    if (to)
        to->addAction(a);
    // Registration is by object name, and that name is how GiveIcons and the twin loop in
    // BuildPopups reach the action again through Action.
    actions_.insert(a->objectName(), a);
    return a;
}

// Puts the menu bar into a margin-free container, appends that to the frame's layout, then fills
// seven top-level menus. The frame's layout must already exist and be a QVBoxLayout, because it is
// cast without a check. Widgets stack top to bottom in the order the Build methods add them, so
// calling this before BuildToolbar puts the menu bar above the tool bar.
void TimgFrame::BuildMenus() {
    auto* dock = new QWidget(this);
    dock->setObjectName("MainDock");
    auto* dockLayout = new QVBoxLayout(dock);
    // No margins or spacing, so the container is exactly as tall as the menu bar.
    dockLayout->setContentsMargins(0, 0, 0, 0);
    dockLayout->setSpacing(0);
    menuBar_ = new QMenuBar(dock);
    menuBar_->setObjectName("TBXToolbar1");
    // Keeps the bar inside the frame instead of letting the platform move it into a global menu
    // bar.
    menuBar_->setNativeMenuBar(false);
    dockLayout->addWidget(menuBar_);
    static_cast<QVBoxLayout*>(layout())->addWidget(dock);

    // Each top-level menu is named and registered in menus_, so it can be looked up by name the
    // same way the actions are.
    auto menu = [&](const char* name, const char* title) {
        QMenu* m = menuBar_->addMenu(QString::fromUtf8(title));
        m->setObjectName(QString::fromLatin1(name));
        menus_.insert(m->objectName(), m);
        return m;
    };
    // Passing this to AddAction means no shortcut.
    const auto none = QKeySequence();
    // Parses Qt's portable text form, so "Ctrl+Shift+I" becomes the three-key combination.
    auto ks = [](const char* k) { return QKeySequence(QString::fromLatin1(k)); };

    QMenu* file = menu("MenuFile", "文件");
    AddAction(file, "MenuOpen", "打开", ks("Ctrl+O"), [this] { BntOpenClick(); });
    AddAction(file, "MenuSave", "另存为", ks("Ctrl+S"), [this] { BntSaveClick(); });
    AddAction(file, "MenuSaveSelection", "选区另存为", ks("Alt+S"), [this] { SaveSelectiontoFile1Click(); });
    file->addSeparator();
    AddAction(file, "MenuEmail", "Email", none, [this] { BntEmailClick(); });
    AddAction(file, "MenuPrint", "打印", ks("Ctrl+P"), [this] { BntPrintClick(); });
    file->addSeparator();
    AddAction(file, "MenuExit", "关闭", ks("Alt+X"), [this] { MenuExitClick(); });
    // FileMenuPopup runs every time, just before the menu opens, so the items can reflect the
    // current picture rather than the state at build time.
    connect(file, &QMenu::aboutToShow, this, [this] { FileMenuPopup(); });

    QMenu* edit = menu("MenuEdit", "编辑");
    AddAction(edit, "MenuUndo", "撤销", ks("Ctrl+Z"), [this] { MenuUndoClick(); });
    AddAction(edit, "MenuRedo", "重做", ks("Ctrl+Y"), [this] { MenuRedoClick(); });
    edit->addSeparator();
    AddAction(edit, "MenuCut", "剪切", ks("Ctrl+X"), [this] { BntCutClick(); });
    AddAction(edit, "MenuCopy", "复制", ks("Ctrl+C"), [this] { BntCopyClick(); });
    // The menu bar passes true to BntPasteClick, while the tool bar and both context menus pass
    // false.
    AddAction(edit, "MenuPaste", "粘贴", ks("Ctrl+V"), [this] { BntPasteClick(true); });
    AddAction(edit, "DeleteMenu", "删除", QKeySequence(Qt::Key_Delete), [this] { DeleteMenuClick(); });
    edit->addSeparator();
    AddAction(edit, "MenuSelectAll", "选择全部", ks("Ctrl+A"), [this] { MenuSelectAllClick(); });
    AddAction(edit, "MenuSelectNone", "全部不选", ks("Ctrl+D"), [this] { MenuSelectNoneClick(); });
    AddAction(edit, "MenuInvertSelection", "反向选择", ks("Ctrl+Shift+I"),
              [this] { MenuInvertSelectionClick(); });
    AddAction(edit, "MenuSelectSize", "选择大小", ks("Ctrl+K"), [this] { MenuSelectSizeClick(); });
    edit->addSeparator();
    // Crop, rotate and flip answer single unmodified letters (X, L, R, H, V). With the
    // WindowShortcut context these keys work across the whole window.
    AddAction(edit, "MenuCrop", "裁剪", ks("X"), [this] { BntCropClick(); });
    // RotateFlip takes one letter per operation: L and R go with the rotate captions, H and V with
    // the flip captions.
    AddAction(edit, "MenuRL", "向左旋转", ks("L"), [this] { RotateFlip('L'); });
    AddAction(edit, "MenuRR", "向右旋转", ks("R"), [this] { RotateFlip('R'); });
    AddAction(edit, "MenuFH", "水平翻转", ks("H"), [this] { RotateFlip('H'); });
    AddAction(edit, "MenuFV", "垂直翻转", ks("V"), [this] { RotateFlip('V'); });
    edit->addSeparator();
    AddAction(edit, "MenuResize", "调整大小", ks("Ctrl+R"), [this] { MenuResizeClick(); });
    // Both canvas commands share MenuCanvasSizeClick: the item captioned 画布大小 passes 0 and 扩大画布
    // passes 1.
    AddAction(edit, "MenuCanvasSize", "画布大小", ks("Ctrl+U"), [this] { MenuCanvasSizeClick(0); });
    AddAction(edit, "MenuExpandCanvas", "扩大画布", ks("Ctrl+E"), [this] { MenuCanvasSizeClick(1); });
    edit->addSeparator();
    AddAction(edit, "MenuTB", "实行背景透明", ks("Ctrl+T"), [this] { MenuTBClick(); });
    edit->addSeparator();
    AddAction(edit, "MenuOcr", "识别文字", ks("Ctrl+Shift+T"), [this] { MenuRecognizeTextClick(); });
    connect(edit, &QMenu::aboutToShow, this, [this] { EditMenuPopup(); });

    QMenu* paint = menu("MenuPaint", "绘画");
    AddAction(paint, "MenuDraw", "绘制文本、线条 ...", ks("D"), [this] { MenuDrawClick(); });
    AddAction(paint, "MenuCapture", "题注", ks("N"), [this] { MenuCaptureClick(); });
    AddAction(paint, "MenuEdge", "边缘 / 水印", ks("G"), [this] { MenuEdgeClick(); });

    QMenu* effects = menu("MenuEffects", "效果");
    AddAction(effects, "MenuBGC", "亮度 对比度 灰度", ks("Ctrl+B"), [this] { MenuBGCClick(); });
    AddAction(effects, "MenuHSL", "色度 饱和度 明度", none, [this] { MenuHSLClick(); });
    AddAction(effects, "MenuRGB", "RGB 级别", ks("Ctrl+L"), [this] { MenuRGBClick(); });
    AddAction(effects, "MenuSB", "锐化 / 模糊", ks("Ctrl+Shift+S"), [this] { MenuSBClick(); });
    effects->addSeparator();
    AddAction(effects, "MenuGray", "灰度级", none, [this] { MenuGrayClick(); });
    AddAction(effects, "MenuSpeia", "深褐色", none, [this] { MenuSpeiaClick(); });
    AddAction(effects, "MenuNegative", "负片", none, [this] { MenuNegativeClick(); });

    QMenu* view = menu("MenuView", "查看");
    // The + and − keys reach the view itself; the captions only show them.
    AddAction(view, "TBXItem11", "放大   +", none, [this] { ZoomIn(); });
    AddAction(view, "TBXItem12", "缩小   -", none, [this] { ZoomOut(); });
    view->addSeparator();
    AddAction(view, "MenuActualSize", "实际大小", ks("A"), [this] { ZoomActualSizeClick(); });
    AddAction(view, "MenuFitToWindow", "适合窗口", ks("B"), [this] { FitToWindowClick(); });
    view->addSeparator();
    // Builds nine fixed zoom levels. For n = 3 the action is named Menu300, captioned 300%,
    // answers the 3 key and calls ZoomFixedClick(300); Qt::Key_0 + 3 is Qt::Key_3 because the
    // digit key codes are consecutive.
    for (int n = 1; n <= 9; ++n) {
        // The byte array must live through the AddAction call, because only its constData pointer
        // is passed; AddAction copies it into the object name at once.
        const QByteArray name = "Menu" + QByteArray::number(n * 100);
        AddAction(view, name.constData(), QStringLiteral("%1%").arg(n * 100), QKeySequence(Qt::Key_0 + n),
                  [this, n] { ZoomFixedClick(n * 100); });
    }

    QMenu* settings = menu("MenuSettings", "设置");
    AddAction(settings, "SettingsMenu", "设置", QKeySequence(Qt::Key_F12), [this] { SettingsMenuClick(); });

    QMenu* help = menu("MenuHelp", "帮助");
    AddAction(help, "HelpMenu", "帮助", QKeySequence(Qt::Key_F1), [this] { HelpMenuClick(); });
    AddAction(help, "TutorialMenu", "下载教程", none, [this] { TutorialMenuClick(); });
    AddAction(help, "BntAbout", "关于", none, [this] { BntAboutClick(); });
    // Fills in the images of everything just created. The tool-bar and context items get theirs
    // when their own builders make the same call.
    GiveIcons(*this);
}

// Appends the tool bar below whatever the frame's layout already holds. It then adds buttons with
// captions under their images, grouped by separators, and places the selection-mode drop-down
// between the clipboard group and the zoom group.
void TimgFrame::BuildToolbar() {
    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName("TBXToolbar2");
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Breeze draws its action icons on a 22-pixel grid: at that size they stay sharp.
    toolBar_->setIconSize(QSize(22, 22));
    static_cast<QVBoxLayout*>(layout())->addWidget(toolBar_);
    // Tool-bar buttons get an empty sequence, so by keyboard their commands are reachable only
    // through the menu bar's items with the same handlers.
    auto button = [&](const char* name, const char* text, std::function<void()> h) {
        return AddAction(toolBar_, name, QString::fromUtf8(text), QKeySequence(), std::move(h));
    };
    button("BntOpen", "打开", [this] { BntOpenClick(); });
    button("BntSave", "另存为", [this] { BntSaveClick(); });
    button("BntPrint", "打印", [this] { BntPrintClick(); });
    button("BntEmail", "Email", [this] { BntEmailClick(); });
    toolBar_->addSeparator();
    button("BntCopy", "复制", [this] { BntCopyClick(); });
    button("BntCut", "剪切", [this] { BntCutClick(); });
    // Passes false here, as the context menus do; the menu bar's paste passes true.
    button("BntPaste", "粘贴", [this] { BntPasteClick(false); });
    button("BntCrop", "裁剪", [this] { BntCropClick(); });
    toolBar_->addSeparator();

    // The selection-mode drop-down: its caption follows the chosen mode.
    auto* modeMenu = new QMenu(this);
    modeMenu->setObjectName("SelectModeMenu");
    // The two arrays run in parallel: index m names the action and gives its caption, and the same
    // m is what SetSelectMode receives. So PanMode sends 0 and FreehandMode sends 3.
    const char* const names[4] = {"PanMode", "RectangleMode", "CircleMode", "FreehandMode"};
    const char* const captions[4] = {"拖动", "矩形", "圆形", "手绘"};
    // The mode actions have no shortcut and are reached only through the drop-down.
    for (int m = 0; m < 4; ++m)
        AddAction(modeMenu, names[m], QString::fromUtf8(captions[m]), QKeySequence(), [this, m] {
            SetSelectMode(m);
            UpdateCommandStates(); // "选择大小" needs a selecting mode
        });
    // A tool button rather than an action, because it has to carry the mode menu. Its image is set
    // here directly, since GiveIcons only handles registered actions.
    SelectModeButton = new QToolButton(toolBar_);
    SelectModeButton->setObjectName("SelectMode");
    SelectModeButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    SelectModeButton->setIcon(AppIcon("edit-select"));
    // A widget in a tool bar keeps its own icon size; it follows the bar's like the buttons do.
    SelectModeButton->setIconSize(toolBar_->iconSize());
    connect(toolBar_, &QToolBar::iconSizeChanged, SelectModeButton, &QToolButton::setIconSize);
    // InstantPopup opens the menu on any click of the button, so the button itself runs no
    // command.
    SelectModeButton->setPopupMode(QToolButton::InstantPopup);
    // The drop-down arrow sits in the button's corner: room for it on both sides keeps the
    // caption centred and clear of it, whichever mode it names.
    int captionWidth = 0;
    // Measures the longest of the four captions in the button's own font, so the button keeps its
    // width when the caption switches between modes.
    for (const char* c : captions)
        captionWidth =
            std::max(captionWidth, SelectModeButton->fontMetrics().horizontalAdvance(QString::fromUtf8(c)));
    // The width the current style reserves for the drop-down arrow indicator.
    const int arrow =
        SelectModeButton->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, SelectModeButton);
    // Example: a widest caption of 28 pixels and a 12-pixel arrow give 28 + 2·12 + 8 = 60 pixels
    // as the minimum width.
    SelectModeButton->setMinimumWidth(captionWidth + 2 * arrow + 8);
    SelectModeButton->setMenu(modeMenu);
    toolBar_->addWidget(SelectModeButton);

    button("BntZoomIn", "放大", [this] { ZoomIn(); });
    button("BntZoomOut", "缩小", [this] { ZoomOut(); });
    button("BntFitToWindow", "适合窗口", [this] { FitToWindowClick(); });
    toolBar_->addSeparator();
    button("BntResize", "调整大小", [this] { MenuResizeClick(); });
    button("BntDraw", "绘画", [this] { MenuDrawClick(); });
    button("BntText", "题注", [this] { MenuCaptureClick(); });
    button("BntEdge", "边缘", [this] { MenuEdgeClick(); });
    toolBar_->addSeparator();
    button("BntClose", "关闭", [this] { MenuExitClick(); });
    // The SelectMode button's image was already set directly; this call covers the Bnt actions
    // just added.
    GiveIcons(*this);
}

// Builds two context menus. PopupMenu1 holds file, clipboard, transform and zoom items;
// SelectionPopUpMenu holds selection and effect items. Both reuse the frame's command handlers,
// and the selection items are tied to the menu bar's enabled states, so BuildMenus has to run
// first.
void TimgFrame::BuildPopups() {
    const auto none = QKeySequence();
    auto ks = [](const char* k) { return QKeySequence(QString::fromLatin1(k)); };
    // Items of the context menus show the shortcut of their command; the menu bar's item
    // is the one that answers it.
    auto shown = [this](QAction* a, const char* key) {
        a->setShortcut(QKeySequence(QString::fromLatin1(key)));
        a->setShortcutVisibleInContextMenu(true);
        return a;
    };

    // Parented to the frame, so it is destroyed along with it.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    QMenu* p = PopupMenu1;
    AddAction(p, "Open1", "打开", none, [this] { BntOpenClick(); });
    AddAction(p, "PopSave", "另存为", none, [this] { BntSaveClick(); });
    AddAction(p, "SaveSelectionAs1", "选区另存为", none, [this] { SaveSelectiontoFile1Click(); });
    AddAction(p, "PopEmail", "Email", none, [this] { BntEmailClick(); });
    AddAction(p, "Print1", "打印", none, [this] { BntPrintClick(); });
    p->addSeparator();
    AddAction(p, "PopCopy", "复制", none, [this] { BntCopyClick(); });
    AddAction(p, "PopCut", "剪切", none, [this] { BntCutClick(); });
    AddAction(p, "PopPaste", "粘贴", none, [this] { BntPasteClick(false); });
    AddAction(p, "PopDelete", "删除", none, [this] { DeleteMenuClick(); });
    AddAction(p, "PopCrop", "裁剪", none, [this] { BntCropClick(); });
    AddAction(p, "PopOcr", "识别文字", none, [this] { MenuRecognizeTextClick(); });
    p->addSeparator();
    AddAction(p, "RotateLeft1", "向左旋转", none, [this] { RotateFlip('L'); });
    AddAction(p, "RotateRight1", "向右旋转", none, [this] { RotateFlip('R'); });
    AddAction(p, "FlipHorizontally1", "水平翻转", none, [this] { RotateFlip('H'); });
    AddAction(p, "FlipVertically1", "垂直翻转", none, [this] { RotateFlip('V'); });
    p->addSeparator();
    AddAction(p, "PopResize", "调整大小", none, [this] { MenuResizeClick(); });
    AddAction(p, "CanvasSize1", "画布大小", none, [this] { MenuCanvasSizeClick(0); });
    // These two shortcuts belong to the context menu alone, so the frame answers them too.
    addAction(
        AddAction(p, "ExpandCanvas1", "扩大画布", ks("Ctrl+Shift+U"), [this] { MenuCanvasSizeClick(1); }));
    // The same action object sits both in the popup and in the frame's own action list. So it
    // answers T while the window is active, and triggering it either way runs the handler once.
    addAction(AddAction(p, "PopText", "绘画", ks("T"), [this] { MenuCaptureClick(); }));
    p->addSeparator();
    QMenu* zoom = p->addMenu(QStringLiteral("缩放"));
    zoom->setObjectName("ZoomMenu");
    AddAction(zoom, "ZoomActualSize", "实际大小", none, [this] { ZoomActualSizeClick(); });
    // The same nine levels as the View menu, named Zoom100 to Zoom900, but with no keys, because
    // the View menu's items already own 1 to 9.
    for (int n = 1; n <= 9; ++n) {
        const QByteArray name = "Zoom" + QByteArray::number(n * 100);
        AddAction(zoom, name.constData(), QStringLiteral("%1%").arg(n * 100), none,
                  [this, n] { ZoomFixedClick(n * 100); });
    }
    // PopupMenu1Popup runs each time before the menu opens, like the hooks on the File and Edit
    // menus.
    connect(p, &QMenu::aboutToShow, this, [this] { PopupMenu1Popup(); });

    SelectionPopUpMenu = new QMenu(this);
    SelectionPopUpMenu->setObjectName("SelectionPopUpMenu");
    QMenu* s = SelectionPopUpMenu;
    // Each shown call returns the action it was given, so wrapping AddAction in it creates the
    // item and labels its shortcut in one statement.
    shown(AddAction(s, "Crop1", "裁剪", none, [this] { BntCropClick(); }), "X");
    shown(AddAction(s, "CopytoClip1", "复制", none, [this] { BntCopyClick(); }), "Ctrl+C");
    shown(AddAction(s, "CuttoClipboard1", "剪切", none, [this] { BntCutClick(); }), "Ctrl+X");
    shown(AddAction(s, "Paste1", "粘贴", none, [this] { BntPasteClick(false); }), "Ctrl+V");
    shown(AddAction(s, "Delete1", "删除", none, [this] { DeleteMenuClick(); }), "Del");
    s->addSeparator();
    shown(
        AddAction(s, "SaveSelectiontoFile1", "选区另存为...", none, [this] { SaveSelectiontoFile1Click(); }),
        "Alt+S");
    // Print2, like the other items not wrapped in shown, displays no shortcut in this menu.
    AddAction(s, "Print2", "打印", none, [this] { BntPrintClick(); });
    shown(AddAction(s, "RecognizeText1", "识别文字", none, [this] { MenuRecognizeTextClick(); }),
          "Ctrl+Shift+T");
    s->addSeparator();
    AddAction(s, "ClearSelection1", "取消选择", none, [this] { MenuSelectNoneClick(); });
    shown(AddAction(s, "InvertSelection1", "反向选择", none, [this] { MenuInvertSelectionClick(); }),
          "Ctrl+Shift+I");
    shown(AddAction(s, "SelectionSize1", "选择大小", none, [this] { MenuSelectSizeClick(); }), "Ctrl+K");
    AddAction(s, "ZoomIn2", "缩放选区", none, [this] { ZoomToSelectionClick(); });
    s->addSeparator();
    AddAction(s, "BrightnessContrastGamma1", "亮度 对比度 灰度", none, [this] { MenuBGCClick(); });
    AddAction(s, "HueSaturationLightness1", "色度 饱和度 明度", none, [this] { MenuHSLClick(); });
    AddAction(s, "RGBLevel1", "RGB 级别", none, [this] { MenuRGBClick(); });
    AddAction(s, "SharpenBlur1", "锐化 / 模糊", none, [this] { MenuSBClick(); });
    AddAction(s, "GrayScale1", "灰度级", none, [this] { MenuGrayClick(); });
    AddAction(s, "Sepia1", "深褐色", none, [this] { MenuSpeiaClick(); });
    AddAction(s, "Negative1", "负片", none, [this] { MenuNegativeClick(); });
    GiveIcons(*this);

    // The selection menu offers the menu bar's commands: they are enabled together, so no
    // menu offers what another one refuses.
    const struct {
        const char* item;
        const char* menuItem;
    } twins[] = {{"Crop1", "MenuCrop"},
                 {"CuttoClipboard1", "MenuCut"},
                 {"Paste1", "MenuPaste"},
                 {"Delete1", "DeleteMenu"},
                 {"SaveSelectiontoFile1", "MenuSaveSelection"},
                 {"ClearSelection1", "MenuSelectNone"},
                 {"InvertSelection1", "MenuInvertSelection"},
                 {"SelectionSize1", "MenuSelectSize"},
                 {"RecognizeText1", "MenuOcr"}};
    // Each pair first copies the menu bar item's current state, because enabledChanged only
    // reports later changes. After that the link runs one way: enabling or disabling the context
    // item on its own leaves the menu bar item as it is.
    for (const auto& t : twins) {
        // Both names must already be registered, which is why BuildMenus has to run before this.
        // The pointers are used without a null check.
        QAction* item = Action(QString::fromLatin1(t.item));
        QAction* menuItem = Action(QString::fromLatin1(t.menuItem));
        item->setEnabled(menuItem->isEnabled());
        // The context item is the receiver, so the connection ends when that item is destroyed.
        connect(menuItem, &QAction::enabledChanged, item, &QAction::setEnabled);
    }
}

} // namespace zc
