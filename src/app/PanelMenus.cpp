/*
 * Builds the panel's settings popup, the tray icon with its menu, and the two output menus (the
 * panel's list and the tray's submenu). Each action is wired to a Handlers callback through
 * Guarded. Every action gets an object name, and the Show methods find actions later by that name
 * to set their marks, icons, texts and visibility. Build order matters: BuildTray creates
 * trayOutput_, which BuildOutputMenus then fills alongside outputList_. State that depends on the
 * settings or on busyness is refreshed in aboutToShow handlers, each time a menu opens.
 */
#include "app/PanelMenus.h"

#include "app/PanelIcons.h"
#include "settings/UProgramSettings.h"
#include "util/Guarded.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

#include <string>

namespace zc {
namespace {

// One on/off setting, with its object names in the panel's output menu and the tray's.
struct Switch {
    const char* panelItem;
    const char* trayItem;
    const char* caption;
};

// This order is effects, caption, mouse; the handler and value arrays in BuildOutputMenus follow
// it by index.
constexpr Switch kSwitches[] = {
    {"EffectsMenu", "EffectsPopup", "边缘 / 水印"},
    {"CaptionMenu", "CaptionPopup", "题注"},
    {"IncludeMouseMenu", "IncludeMousePopup", "包括鼠标"},
};

} // namespace

PanelMenus::PanelMenus(QWidget* panel, std::span<const CommandRow> commands, const TProgramSettings& settings,
                       Handlers handlers)
    : QObject(panel), panel_(panel), commands_(commands), settings_(settings), h_(std::move(handlers)) {
    // Created here before the builders, since BuildOutputMenus fills it.
    outputList_ = new QMenu(QStringLiteral("输出"), panel_);
    outputList_->setObjectName(QStringLiteral("OutputList"));
    BuildSettingsMenu();
    // Must precede BuildOutputMenus, which adds items to trayOutput_; that menu exists only after
    // this call.
    BuildTray();
    BuildOutputMenus();
}

void PanelMenus::BuildSettingsMenu() {
    settingsPopup_ = new QMenu(panel_);
    // Each item's handler is copied into its slot and run under Guarded on every trigger.
    auto add = [&](const char* name, const QString& text, std::function<void()> handler) {
        QAction* a = settingsPopup_->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [handler] { Guarded(handler); });
        return a;
    };
    QAction* settingsItem = add("SettingsMenu", QStringLiteral("设置"), [this] { h_.ShowSettings(false); });
    QFont bold = settingsItem->font();
    bold.setBold(true);
    settingsItem->setFont(bold);
    settingsPopup_->addSeparator();
    add("MenuHelp", QStringLiteral("帮助"), [this] { h_.Help(); });
    add("MenuTutorial", QStringLiteral("下载教程"), [this] { h_.Tutorial(); });
    settingsPopup_->addSeparator();
    add("OpenFileMenu", QString::fromUtf8(kOpenFileCaption), [this] { h_.OpenFile(); });
    // Twins of the optional toolbar buttons, shown while the button is hidden.
    for (const CommandRow& row : commands_) {
        // Only rows that name a settings-menu item get a twin here.
        if (!row.settingsMenuItem)
            continue;
        const CaptureCommand command = row.command;
        add(row.settingsMenuItem, QString::fromUtf8(row.caption), [this, command] {
            h_.Run(command);
        })->setEnabled(h_.Available(command));
    }
    settingsPopup_->addSeparator();
    QMenu* skins = settingsPopup_->addMenu(QStringLiteral("皮肤"));
    skins->setObjectName(QStringLiteral("SkinMenu"));
    const char* skinNames[] = {"雅典", "蓝色", "银色", "黄色"};
    // Skins are numbered 1 to 4 in both the object name and the data. The items are checkable but
    // belong to no action group, so ShowSkin sets all four marks after a choice.
    for (int i = 0; i < 4; ++i) {
        QAction* a = skins->addAction(QString::fromUtf8(skinNames[i]));
        a->setObjectName(QStringLiteral("SkinMenu%1").arg(i + 1));
        a->setCheckable(true);
        a->setData(i + 1);
        connect(a, &QAction::triggered, this, [this, i] { Guarded([&] { h_.ChooseSkin(i + 1); }); });
    }
    settingsPopup_->addSeparator();
    add("AboutMenu", QStringLiteral("关于"), [this] { h_.About(); });
    settingsPopup_->addSeparator();
    add("ExitMenu", QStringLiteral("退出"), [this] { h_.Exit(); });
}

void PanelMenus::BuildOutputMenus() {
    // Both menus get the same items, which differ only in their object names (panelItem or
    // trayItem).
    for (QMenu* menu : {outputList_, trayOutput_}) {
        const bool panel = menu == outputList_;
        for (const DestinationRow& d : kDestinationTable) {
            QAction* a =
                menu->addAction(PanelIcon(DestinationImage(d.destination)), QString::fromUtf8(d.caption));
            a->setObjectName(QLatin1String(panel ? d.panelItem : d.trayItem));
            a->setCheckable(true);
            const CaptureDestination destination = d.destination;
            // The click only reports the choice; ShowDestination sets the marks and icons of every
            // destination afterwards.
            connect(a, &QAction::triggered, this,
                    [this, destination] { Guarded([&] { h_.ChooseDestination(destination); }); });
        }
        menu->addSeparator();
        // Index i pairs a handler with a caption and the object names in kSwitches.
        const std::function<void()> switches[] = {h_.SwitchEffects, h_.SwitchCaption, h_.SwitchMouse};
        for (int i = 0; i < 3; ++i) {
            QAction* a = menu->addAction(QString::fromUtf8(kSwitches[i].caption));
            a->setObjectName(QLatin1String(panel ? kSwitches[i].panelItem : kSwitches[i].trayItem));
            a->setCheckable(true);
            connect(a, &QAction::triggered, this, [handler = switches[i]] { Guarded(handler); });
        }
        // The switches show the settings as they are when the menu opens.
        connect(menu, &QMenu::aboutToShow, this, [this, menu, panel] {
            Guarded([&] {
                const TProgramSettings& s = settings_;
                // Effects appears checked only when effects are on and at least one of drop
                // shadow, torn edge or watermark is on; UseEffects with all three off shows
                // unchecked.
                const bool effects = s.UseEffects && (s.UseDropShadow || s.UseTornEdge || s.UseWatermark);
                const bool values[] = {effects, s.UseCaption, s.DisplayMouseCursor};
                for (int i = 0; i < 3; ++i)
                    if (QAction* a = menu->findChild<QAction*>(
                            QLatin1String(panel ? kSwitches[i].panelItem : kSwitches[i].trayItem)))
                        a->setChecked(values[i]);
            });
        });
    }
}

void PanelMenus::BuildTray() {
    trayMenu_ = new QMenu(panel_);
    trayMenu_->setObjectName(QStringLiteral("TrayMenu"));
    // An image of -1 means the item has no icon.
    auto add = [&](const char* name, const QString& text, int image, std::function<void()> handler) {
        QAction* a = trayMenu_->addAction(text);
        a->setObjectName(QLatin1String(name));
        if (image >= 0)
            a->setIcon(PanelIcon(image));
        connect(a, &QAction::triggered, this, [handler] { Guarded(handler); });
        return a;
    };
    // Its text and visibility are set again each time the tray menu opens.
    QAction* minimize = add("MinimizeMenu", QStringLiteral("最小化"), -1, [this] { h_.ToggleTray(); });
    trayMenu_->addSeparator();
    // The captures, the Output menu and opening a file, then the screen tools.
    QList<QAction*> busyItems;
    QList<QAction*> commandItems;
    auto addCommands = [&](bool tools) {
        for (const CommandRow& row : commands_) {
            if (IsScreenTool(row.command) != tools)
                continue;
            const CaptureCommand command = row.command;
            QAction* a = add(row.trayItem, QString::fromUtf8(row.caption), row.image,
                             [this, command] { h_.RunFromTray(command); });
            a->setData(ToInt(command));
            commandItems << a;
        }
    };
    // Captures go here and screen tools after opening a file; within each group the order follows
    // commands_.
    addCommands(false);
    trayMenu_->addSeparator();
    trayOutput_ = new QMenu(QStringLiteral("输出"), trayMenu_);
    // The submenu's own action is named, so it can be found and disabled with the other busy
    // items.
    trayOutput_->menuAction()->setObjectName(QStringLiteral("OutputDestination1"));
    trayMenu_->addMenu(trayOutput_);
    busyItems << trayOutput_->menuAction();
    trayMenu_->addSeparator();
    busyItems << add("OpenFile1", QString::fromUtf8(kOpenFileCaption), imgOpenFile,
                     [this] { h_.OpenFileFromTray(); });
    addCommands(true);
    trayMenu_->addSeparator();
    add("Settings1", QStringLiteral("设置"), imgSettings, [this] { h_.ShowSettings(false); });
    add("About1", QStringLiteral("关于"), -1, [this] { h_.About(); });
    trayMenu_->addSeparator();
    add("Exit1", QStringLiteral("退出"), -1, [this] { h_.ExitFromTray(); });
    // The lists are captured by value, since they are locals that end with this function.
    connect(trayMenu_, &QMenu::aboutToShow, this, [this, minimize, busyItems, commandItems] {
        Guarded([&] {
            const bool busy = h_.Busy();
            minimize->setText(h_.PanelVisible() ? QStringLiteral("最小化") : QStringLiteral("恢复"));
            minimize->setVisible(!busy);
            for (QAction* a : busyItems)
                a->setEnabled(!busy);
            for (QAction* a : commandItems)
                a->setEnabled(!busy && h_.Available(static_cast<CaptureCommand>(a->data().toInt())));
        });
    });

    // The tray icon is owned by this object and uses the lazily drawn tray glyph.
    tray_ = new QSystemTrayIcon(PanelIcon(imgTray), this);
    tray_->setObjectName(QStringLiteral("CoolTrayIcon1"));
    tray_->setToolTip(QStringLiteral("Zembrite Capture"));
    tray_->setContextMenu(trayMenu_);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        // Only a plain click toggles the panel; other activation reasons are ignored here.
        if (r == QSystemTrayIcon::Trigger)
            Guarded([&] { h_.ToggleTray(); });
    });
    // Without a tray host the icon simply never appears; the panel stays reachable
    // through a second start ("Show Me").
    tray_->show();
}

// Updates both the panel's and the tray's action for every destination, skipping any action not
// found, so exactly the current destination ends up checked.
void PanelMenus::ShowDestination(CaptureDestination current) {
    for (const DestinationRow& d : kDestinationTable) {
        const bool checked = d.destination == current;
        const int image = DestinationImage(d.destination);
        for (QAction* a : {outputList_->findChild<QAction*>(QLatin1String(d.panelItem)),
                           trayOutput_->findChild<QAction*>(QLatin1String(d.trayItem))}) {
            if (!a)
                continue;
            a->setChecked(checked);
            // The style shows a checked item with an icon only by a faint frame.
            a->setIcon(checked ? CheckedPanelIcon(image) : PanelIcon(image));
        }
    }
}

// A skinNo outside 1 to 4 leaves all four unchecked.
void PanelMenus::ShowSkin(int skinNo) {
    for (int i = 1; i <= 4; ++i)
        if (auto* a = settingsPopup_->findChild<QAction*>(QStringLiteral("SkinMenu%1").arg(i)))
            a->setChecked(skinNo == i);
}

void PanelMenus::ShowHotkey(const CommandRow& row, bool registered, int modifiers, int key) {
    // The text is rebuilt from the caption each time, so an earlier key never stays on the item.
    if (QAction* a = trayMenu_->findChild<QAction*>(QLatin1String(row.trayItem)))
        a->setText(TrayItemText(QString::fromUtf8(row.caption), registered, modifiers, key));
}

void PanelMenus::ShowTwin(const char* settingsMenuItem, bool visible) {
    if (QAction* a = settingsPopup_->findChild<QAction*>(QLatin1String(settingsMenuItem)))
        a->setVisible(visible);
}

void PanelMenus::ShowBalloon(const QString& title, const QString& text) {
    // Nothing is shown when there is no tray icon or no tray host.
    if (!tray_ || !QSystemTrayIcon::isSystemTrayAvailable())
        return;
    QString shown = text;
    // Each carriage return becomes a line break. The message asks for 15000 ms on screen.
    tray_->showMessage(title, shown.replace(QLatin1Char('\r'), QLatin1Char('\n')), QSystemTrayIcon::NoIcon,
                       15000);
}

} // namespace zc
