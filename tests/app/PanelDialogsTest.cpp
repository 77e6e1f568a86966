// The panel's dialogs reached from its menus: each opens over the panel with the panel Busy
// for its lifetime, and Busy is back to what it was when it closes.
#include "app/PanelFixture.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zc;
using namespace zc::fixtures;

namespace {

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
    for (const auto& c : cases) {
        PanelFixture f;
        auto panel = f.Make();
        QStringList seen; // every modal window that came up, closed in turn
        bool busyMeanwhile = false;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                seen << QString::fromLatin1(d->metaObject()->className());
                busyMeanwhile = busyMeanwhile || panel->IsBusy();
                d->reject();
            }
        });
        closer.start(10);
        QMenu* menu = c.outputMenu ? panel->OutputList() : panel->SettingsPopup();
        auto* action = menu->findChild<QAction*>(QString::fromLatin1(c.item));
        ASSERT_NE(action, nullptr) << c.item;
        action->trigger();
        closer.stop();
        EXPECT_TRUE(seen.contains(QString::fromLatin1(c.dialogClass)))
            << c.item << " " << seen.join(',').toStdString();
        EXPECT_TRUE(busyMeanwhile) << c.item;
        EXPECT_FALSE(panel->IsBusy()) << c.item;
    }
}

} // namespace
