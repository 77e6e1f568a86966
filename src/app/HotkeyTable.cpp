/*
 * Maps hot keys 1..8 to their panel button, tray item and caption, matches a key press against the
 * settings, and builds the hint and conflict texts. Every hot-key number is 1-based and indexes
 * the table as hot key minus one.
 */
#include "app/HotkeyTable.h"

#include "util/OrvikUtils.h"

namespace zc {

const std::array<HotkeyCommand, kHotkeyCount>& HotkeyCommands() {
    static const std::array<HotkeyCommand, kHotkeyCount> table{{
        {"BntActiveWindow", "CaptureActiveWindow1", "捕捉活动窗口"},
        {"BntWindowObject", "CaptureWindowObject1", "捕捉窗口 / 对象"},
        {"BntRectangle", "CaptureRectangleRegion1", "捕捉矩形区域"},
        {"BntFreehand", "CaptureFreehandRegion1", "捕捉手绘区域"},
        {"BntFullScreen", "CaptureFullScreen1", "捕捉全屏幕"},
        {"BntWeb", "CaptureScrollingWebPage1", "捕捉滚动窗口"},
        {"BntMagnifier", "ScreenMagnifier1", "屏幕放大镜"},
        {"BntPicker", "PickScreenColor1", "屏幕取色器"},
    }};
    return table;
}

int MatchHotkey(const TProgramSettings& settings, int modifiers, int key) {
    // Slots are tried in order, 1 to 8; a code of 0 or less means the key is unset and never
    // matches. The modifiers must be equal exactly, so Ctrl+Shift+K does not match a slot set to
    // Ctrl+K. If slots 2 and 5 hold the same key, slot 2 wins.
    for (int n = 1; n <= kHotkeyCount; ++n) {
        const int code = HotkeyCode(settings, n);
        if (code > 0 && code == key && HotkeyCtrl(settings, n) == modifiers)
            return n;
    }
    return 0;
}

QString HotkeyConflictLine(int modifiers, int key, int hotkey) {
    // `hotkey` must be 1..8; the caption comes from entry hotkey - 1.
    return HotkeyToText(modifiers, key) + QStringLiteral("  -->  \"") +
           QString::fromUtf8(HotkeyCommands()[size_t(hotkey - 1)].caption) + QStringLiteral("\"\r");
}

QString HotkeyConflictMessage(const QString& failures) {
    return QStringLiteral("无法注册下面的快捷键，它已经被其他程序使用!\r\r要解决此冲突，请在设置中尝试其他快捷键。"
                          "(查看帮助了解更多信息)\r\r") +
           failures;
}

QString HotkeyHint(int hotkey, bool registered, int modifiers, int key) {
    // Same indexing as above: hot key 3 reads entry 2.
    QString hint = QString::fromUtf8(HotkeyCommands()[size_t(hotkey - 1)].caption);
    if (registered)
        hint += QStringLiteral(" <") + HotkeyToText(modifiers, key) + QLatin1Char('>');
    return hint;
}

} // namespace zc
