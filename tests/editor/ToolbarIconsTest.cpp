// The editor's images: one icon set, one size per tool bar, a distinct image per command.
#include "FrameFixture.h"
#include "editor/UimgFrame.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace zc;

namespace {

TEST(ToolbarIcons, EveryToolBarCommandHasAnIconOfTheBarsSize) {
    EditorTestContext env;
    TimgFrame frame(env.Make());
    frame.resize(1280, 700);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    const bool breeze = QDir(QStringLiteral("/usr/share/icons/breeze")).exists();

    const QList<QToolBar*> bars = frame.findChildren<QToolBar*>();
    ASSERT_FALSE(bars.isEmpty());
    for (QToolBar* bar : bars) {
        const QSize size = bar->iconSize();
        QSet<QString> names;
        int buttons = 0;
        for (QAction* a : bar->actions()) {
            if (a->isSeparator())
                continue;
            auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
            ASSERT_NE(button, nullptr) << a->objectName().toStdString();
            ++buttons;
            const std::string what = button->text().toStdString();
            // A button of its own (the selection-mode drop-down) carries its icon itself.
            const QIcon icon = button->icon();
            ASSERT_FALSE(icon.isNull()) << what;
            EXPECT_EQ(button->iconSize(), size) << what;
            const QPixmap pixmap = icon.pixmap(size);
            EXPECT_EQ(pixmap.size(), size) << what;
            if (breeze) {
                // From the theme, not our stand-in drawing, and no two commands look alike.
                EXPECT_FALSE(icon.name().isEmpty()) << what;
                EXPECT_FALSE(names.contains(icon.name())) << what << ": " << icon.name().toStdString();
                names.insert(icon.name());
            }
        }
        EXPECT_GE(buttons, 15);
    }

    // The menus show the tool bar's images for the same commands.
    for (const auto& [menuItem, button] : {std::pair{"MenuOpen", "BntOpen"},
                                           {"MenuCrop", "BntCrop"},
                                           {"PopPaste", "BntPaste"},
                                           {"TBXItem11", "BntZoomIn"},
                                           {"MenuExit", "BntClose"}}) {
        const QIcon a = frame.Action(QString::fromLatin1(menuItem))->icon();
        ASSERT_FALSE(a.isNull()) << menuItem;
        EXPECT_EQ(a.name(), frame.Action(QString::fromLatin1(button))->icon().name()) << menuItem;
    }
}

} // namespace
