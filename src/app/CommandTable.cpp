/*
 * Holds the one table of the eight capture commands in toolbar order and derives lookups and
 * display texts from it. Lookups scan the table linearly and return the first matching row, or
 * null. The text helpers combine a caption with HotkeyToText, so the hint, the tray shortcut and
 * the conflict line all show the key the same way.
 */
#include "app/CommandTable.h"

#include "app/PanelIcons.h"
#include "util/OrvikUtils.h"

namespace zc {

std::span<const CommandRow> CaptureCommandTable() {
    using C = CaptureCommand;
    // A function-local static array, built on the first call, so the returned span stays valid for
    // the rest of the process; the slots run 1..8 in row order.
    static const CommandRow table[] = {
        {C::ActiveWindow, "捕捉活动窗口", imgActiveWindow, 1, "BntActiveWindow", "CaptureActiveWindow1",
         nullptr},
        {C::WindowObject, "捕捉窗口 / 对象", imgWindowObject, 2, "BntWindowObject", "CaptureWindowObject1",
         nullptr},
        {C::Rectangle, "捕捉矩形区域", imgRectangle, 3, "BntRectangle", "CaptureRectangleRegion1", nullptr},
        {C::Freehand, "捕捉手绘区域", imgFreehand, 4, "BntFreehand", "CaptureFreehandRegion1", nullptr},
        {C::FullScreen, "捕捉全屏幕", imgFullScreen, 5, "BntFullScreen", "CaptureFullScreen1", nullptr},
        {C::Scrolling, "捕捉滚动窗口", imgScrolling, 6, "BntWeb", "CaptureScrollingWebPage1", nullptr},
        {C::Magnifier, "屏幕放大镜", imgMagnifier, 7, "BntMagnifier", "ScreenMagnifier1", "MagnifierMenu"},
        {C::ColorPicker, "屏幕取色器", imgPicker, 8, "BntPicker", "PickScreenColor1", "PickColorMenu"},
    };
    return table;
}

const CommandRow* FindCommand(std::span<const CommandRow> table, CaptureCommand command) {
    // The first row wins, and a command with no row (CaptureCommand::None, say) gives null.
    for (const CommandRow& row : table)
        if (row.command == command)
            return &row;
    return nullptr;
}

const CommandRow* FindHotkeySlot(std::span<const CommandRow> table, int slot) {
    // A slot outside 1..8, such as 0, matches no row and gives null.
    for (const CommandRow& row : table)
        if (row.hotkeySlot == slot)
            return &row;
    return nullptr;
}

QString HotkeyConflictLine(int modifiers, int key, const QString& caption) {
    // Each line ends in "\r", so the lines are joined by plain concatenation into the list that
    // HotkeyConflictMessage appends.
    return HotkeyToText(modifiers, key) + QStringLiteral("  -->  \"") + caption + QStringLiteral("\"\r");
}

QString HotkeyConflictMessage(const QString& failures) {
    return QStringLiteral(
               "无法注册下面的快捷键，它已经被其他程序使用!\r\r要解决此冲突，请在设置中尝试其他快捷键。"
               "(查看帮助了解更多信息)\r\r") +
           failures;
}

QString HotkeyHint(const QString& caption, bool registered, int modifiers, int key) {
    // An unregistered key leaves the caption alone, with no empty brackets.
    QString hint = caption;
    if (registered)
        hint += QStringLiteral(" <") + HotkeyToText(modifiers, key) + QLatin1Char('>');
    return hint;
}

QString TrayItemText(const QString& caption, bool registered, int modifiers, int key) {
    // The tab puts the key in the menu's shortcut column, for example caption + "\t" +
    // "Shift+PrtSc".
    return registered ? caption + QLatin1Char('\t') + HotkeyToText(modifiers, key) : caption;
}

} // namespace zc
