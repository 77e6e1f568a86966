// Pictures of the main windows for review (docs/screenshots): the panel, the editor holding
// a picture and the save options window, each grabbed from its own widget. Run by
// scripts/make-screenshots once per scale factor.
//   zc-screenshots OUTPUT_FOLDER SUFFIX [--all | --notification]
// With --all it also grabs the other windows and menus (review-*.png), for a look at them;
// with --notification it only sends the desktop notice of a saved capture and waits.
#include "../tests/app/PanelFixture.h"
#include "../tests/editor/FrameFixture.h"
#include "app/Translations.h"
#include "board/UShadowSettings.h"
#include "board/UTextBoard.h"
#include "board/UTextOptions.h"
#include "dialogs/UAbout.h"
#include "dialogs/UHotkeyWin.h"
#include "dialogs/USettingsWin.h"
#include "dialogs/UTips.h"
#include "editor/UMainWin.h"
#include "editor/UimgFrame.h"
#include "effects/UCommentSettings.h"
#include "effects/UEdgeSettings.h"
#include "output/UFileTemplateWin.h"
#include "output/USaveOptionsWin.h"
#include "platform/desktop/DesktopNotifier.h"

#include <QApplication>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QTimer>

#include <cstdio>

namespace {

// A picture with something to see: a sky, a hill, a sun and a caption.
QImage SamplePicture() {
    QImage img(640, 400, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 400);
    sky.setColorAt(0, QColor(70, 130, 200));
    sky.setColorAt(1, QColor(200, 225, 245));
    p.fillRect(img.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 210, 80));
    p.drawEllipse(QPointF(500, 90), 45, 45);
    p.setBrush(QColor(80, 150, 80));
    p.drawEllipse(QRectF(-200, 260, 1040, 400));
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(36);
    p.setFont(f);
    p.drawText(QRect(0, 300, 640, 80), Qt::AlignCenter, QStringLiteral("截图示例"));
    return img;
}

bool Save(QWidget* w, const QString& path) {
    // Some windows settle their size only after they are mapped: wait until it holds.
    QSize seen;
    for (int pass = 0; pass < 40 && (pass < 3 || w->size() != seen); ++pass) {
        seen = w->size();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 25);
    }
    const bool ok = w->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

bool SaveShown(QWidget* w, const QString& path) {
    w->show();
    return Save(w, path);
}

bool SaveMenu(QMenu* menu, const QString& path) {
    menu->popup(QPoint(100, 100));
    const bool ok = Save(menu, path);
    menu->hide();
    return ok;
}

// The windows a user meets besides the three above.
bool SaveTheOthers(zc::TMainPanel& panel, zc::TMainWin& editor, const QString& out, const QString& suffix) {
    auto file = [&](const char* name) { return out + "/review-" + name + suffix + ".png"; };
    bool ok = SaveMenu(panel.TrayMenu(), file("tray-menu"));
    ok &= SaveMenu(panel.OutputList(), file("output-menu"));
    ok &= SaveMenu(editor.Frame->findChild<QMenu*>("MenuEdit"), file("editor-edit-menu"));
    ok &= SaveMenu(editor.Frame->findChild<QMenu*>("SelectionPopUpMenu"), file("editor-selection-menu"));

    zc::TProgramSettings settings(96);
    zc::TFileTemplateWin templates(settings);
    ok &= SaveShown(&templates, file("template-list"));
    zc::SettingsWinServices services;
    services.UnregisterHotkeys = services.RegisterHotkeys = services.ApplyCloseButtonMode =
        services.LayoutToolbar = services.SaveSettings = services.DestinationChanged = [] {};
    services.ApplyEditorBackground = [](const QColor&) {};
    services.Center = [](QWidget*) {};
    services.Inform = services.ShowError = [](QWidget*, const QString&) {};
    services.AskOkCancel = [](QWidget*, const QString&) { return false; };
    services.BrowseFolder = [](QWidget*, const QString&) { return QString(); };
    services.ChooseColor = [](QWidget*, QColor&) { return false; };
    services.EditHotkey = [](QWidget*, int&, int&) { return false; };
    services.EditTemplateList = [](QWidget*) { return false; };
    zc::TSettingsWin settingsWin(settings, services);
    ok &= SaveShown(&settingsWin, file("settings"));
    zc::THotkeyWin hotkey(nullptr);
    ok &= SaveShown(&hotkey, file("hotkey"));
    zc::TAboutWindow about(nullptr);
    ok &= SaveShown(&about, file("about"));
    // The tips picture lies beside the program, two folders up from this one.
    zc::TTipOfDay tips(settings, QCoreApplication::applicationDirPath() + "/../../", nullptr);
    tips.ShowError = [](QWidget*, const QString& text) { std::printf("tips: %s\n", qPrintable(text)); };
    ok &= SaveShown(&tips, file("tips"));
    // The effects and the caption switched on, so their dialogs show all they offer.
    settings.UseEffects = settings.UseDropShadow = settings.UseTornEdge = settings.UseWatermark = true;
    settings.UseCaption = true;
    zc::TEdgeSettings edge(settings);
    ok &= SaveShown(&edge, file("edge-settings"));
    zc::TCommentSettings caption(settings);
    ok &= SaveShown(&caption, file("caption-settings"));
    zc::TTextBoardSettings boardSettings;
    zc::BoardServices boardServices;
    boardServices.ChooseImageFile = [](QWidget*) { return QString(); };
    boardServices.ChooseColor = [](QWidget*, QColor&) { return false; };
    boardServices.ConfirmDiscard = [](QWidget*) { return true; };
    boardServices.LoadCursors = [] {};
    zc::TTextBoard board(boardSettings, boardServices);
    board.SetPicture(SamplePicture());
    ok &= SaveShown(&board, file("drawing-board"));
    zc::TTextOptionsWin textOptions;
    ok &= SaveShown(&textOptions, file("text-options"));
    zc::TShadowSettings shadow;
    ok &= SaveShown(&shadow, file("shadow-settings"));
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc < 3) {
        std::fprintf(stderr, "usage: zc-screenshots OUTPUT_FOLDER SUFFIX [--all | --notification]\n");
        return 2;
    }
    zc::InstallQtChineseTranslations(app);
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString suffix = QString::fromLocal8Bit(argv[2]);
    bool ok = true;

    // The notice a capture auto-saved to a file sends, shown by whatever notification service
    // runs; the tool stays a few seconds so that the caller can photograph it.
    if (argc > 3 && QByteArray(argv[3]) == "--notification") {
        zc::DesktopNotice notice;
        notice.picture = SamplePicture();
        notice.summary = QStringLiteral("已保存");
        notice.body = QStringLiteral("截图 001.png\n%1 × %2").arg(notice.picture.width()).arg(notice.picture.height());
        notice.file = out + QStringLiteral("/截图 001.png");
        notice.folder = out;
        zc::DesktopNotifier::Instance().Show(notice);
        QTimer::singleShot(4000, &app, &QApplication::quit);
        return app.exec();
    }

    zc::fixtures::PanelFixture fixture;
    auto panel = fixture.Make();
    panel->ShowAtStart();
    ok &= Save(panel.get(), out + "/panel" + suffix + ".png");
    {
        zc::fixtures::PanelFixture allButtons;
        auto wide = allButtons.Make(
            [](zc::TProgramSettings& s) { s.IncludeFileOpen = s.IncludeMagnifier = s.IncludePicker = true; });
        wide->ShowAtStart();
        ok &= Save(wide.get(), out + "/panel-all-buttons" + suffix + ".png");
    }

    EditorTestContext env;
    zc::TMainWin editor(env.Make());
    editor.resize(900, 620);
    editor.show();
    editor.Frame->LoadCaptureImage(SamplePicture(), 96);
    editor.Frame->ImageEn->Select(380, 30, 619, 169);
    ok &= Save(&editor, out + "/editor" + suffix + ".png");

    zc::codecs::ImageParams params;
    zc::TSaveOptionsWin options(&editor, zc::codecs::FileType::Jpeg, params, SamplePicture());
    options.show();
    ok &= Save(&options, out + "/save-options" + suffix + ".png");
    options.hide();

    if (argc > 3 && QByteArray(argv[3]) == "--all")
        ok &= SaveTheOthers(*panel, editor, out, suffix);
    return ok ? 0 : 1;
}
