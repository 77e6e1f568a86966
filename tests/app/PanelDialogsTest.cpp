// The panel's dialogs reached from its menus: each opens over the panel with the panel Busy
// for its lifetime, and Busy is back to what it was when it closes.
#include "app/PanelFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace zc;
using namespace zc::fixtures;

namespace {

// Each case names a menu action by object name, the menu holding it (output list or settings
// popup) and the class name expected of the dialog it opens.
TEST(PanelDialogs, MenuItemsOpenTheirDialogWhileThePanelIsBusy) {
    const struct {
        const char* item;
        bool outputMenu;
        const char* dialogClass;
    } cases[] = {
        {"SettingsMenu", false, "zc::TSettingsWin"},   {"MenuHelp", false, "zc::TTipOfDay"},
        {"AboutMenu", false, "zc::TAboutWindow"},      {"EffectsMenu", true, "zc::TEdgeSettings"},
        {"CaptionMenu", true, "zc::TCommentSettings"},
    };
    // Also while the panel is busy already (the editor is open): still a dialog window of
    // its own, modal, with a title bar.
    for (const bool busyBefore : {false, true})
        for (const auto& c : cases) {
            PanelFixture f;
            auto panel = f.Make();
            // An empty hold by default; when busyBefore is set it keeps Busy raised until the
            // iteration ends, so the panel is already busy when the item runs.
            BusyFlag::Hold held;
            if (busyBefore)
                held = panel->Busy().Raise();
            QStringList seen; // every modal window that came up, closed in turn
            bool busyMeanwhile = false;
            // Every 10 ms the active modal dialog is recorded, checked for being its own titled
            // dialog window and rejected; trigger() returns only once all are closed, so these
            // ticks run inside its event loop.
            QTimer closer;
            QObject::connect(&closer, &QTimer::timeout, [&] {
                if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                    seen << QString::fromLatin1(d->metaObject()->className());
                    busyMeanwhile = busyMeanwhile || panel->IsBusy();
                    EXPECT_TRUE(d->isWindow()) << c.item;
                    EXPECT_EQ(d->windowType(), Qt::Dialog) << c.item;
                    EXPECT_FALSE(d->windowFlags().testFlag(Qt::FramelessWindowHint)) << c.item;
                    d->reject();
                }
            });
            closer.start(10);
            QMenu* menu = c.outputMenu ? panel->OutputList() : panel->SettingsPopup();
            auto* action = menu->findChild<QAction*>(QString::fromLatin1(c.item));
            ASSERT_NE(action, nullptr) << c.item;
            action->trigger();
            closer.stop();
            // `seen` may hold more than one class; only the expected dialog must be among them.
            EXPECT_TRUE(seen.contains(QString::fromLatin1(c.dialogClass)))
                << c.item << " " << seen.join(',').toStdString();
            EXPECT_TRUE(busyMeanwhile) << c.item;
            // After the dialog closes, Busy returns to the state it had before, not merely to off.
            EXPECT_EQ(panel->IsBusy(), busyBefore) << c.item;
        }
}

TEST(PanelDialogs, TickingTheOptionalButtonsWidensThePanelToHoldThemAll) {
    PanelFixture f;
    auto panel = f.Make();
    // Default width 213; adding the three optional buttons should bring it to 282, 69 pixels more.
    ASSERT_EQ(panel->width(), 213);
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d)
            return;
        // Ticks all three optional buttons, then confirms with the dialog's confirming button,
        // found by its label.
        for (const char* name : {"ChkIncludeFileOpen", "ChkIncludeMagnifier", "ChkIncludePicker"})
            d->findChild<QCheckBox*>(QLatin1String(name))->setChecked(true);
        for (auto* b : d->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("确定"))
                b->click();
    });
    ticker.start(10);
    panel->SettingsPopup()->findChild<QAction*>(QStringLiteral("SettingsMenu"))->trigger();
    ticker.stop();

    EXPECT_EQ(panel->width(), 282);
    for (const char* name :
         {"BntOpenFile", "BntActiveWindow", "BntWindowObject", "BntRectangle", "BntFreehand", "BntFullScreen",
          "BntWeb", "BntMagnifier", "BntPicker", "BntOutput", "BntSettings", "BntMinimize", "BntClose"}) {
        auto* b = panel->findChild<QToolButton*>(QLatin1String(name));
        ASSERT_NE(b, nullptr) << name;
        EXPECT_FALSE(b->isHidden()) << name;
        // Each button's rectangle in panel coordinates must lie wholly inside the panel, so none
        // is clipped at the new width.
        const QRect on(b->mapTo(panel.get(), QPoint()), b->size());
        EXPECT_TRUE(panel->rect().contains(on)) << name;
    }
}

TEST(PanelDialogs, MessageBoxesCentreOnThePanelsMonitorWithRoomForTheirTitle) {
    PanelFixture f;
    auto panel = f.Make();
    panel->show();
    const QRect monitor = panel->screen()->geometry();
    // Placed 15 px from the monitor's right edge and 150 px below its top, so a box centred on the
    // panel would miss the monitor centre.
    panel->move(monitor.right() - panel->width() - 15, monitor.top() + 150);
    for (const QString& text :
         {QStringLiteral("好"), QStringLiteral("输出文件夹无效，请在设置中选择一个。")}) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Zembrite Capture"), text, QMessageBox::Ok,
                        panel.get());
        // Queued on the box, so it runs once exec() has started its event loop and the box has its
        // final geometry; accept() then ends exec().
        QTimer::singleShot(0, &box, [&] {
            const int title = box.fontMetrics().horizontalAdvance(box.windowTitle());
            // The box must be at least 120 pixels wider than its title text.
            EXPECT_GE(box.width(), title + 120) << text.toStdString();
            const QPoint middle = box.geometry().center();
            // Its centre must lie within 2 pixels of the monitor's centre on both axes.
            EXPECT_LE(std::abs(middle.x() - monitor.center().x()), 2) << text.toStdString();
            EXPECT_LE(std::abs(middle.y() - monitor.center().y()), 2) << text.toStdString();
            box.accept();
        });
        box.exec();
    }
}

} // namespace
