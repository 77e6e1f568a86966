#pragma once
// Where a capture goes. The settings file keeps the number (`CaptureDestination`); code
// speaks of it through this enum and converts at the settings boundary.
#include <array>

namespace zc {

enum class CaptureDestination : int {
    Editor = 0,
    Clipboard = 1,
    SaveAs = 2,   // a file chosen in the save dialog
    AutoSave = 3, // a file named from the template
    Printer = 4,
    Text = 5, // the text recognised in the capture, on the clipboard
};

inline constexpr int kDestinationCount = 6;

constexpr int ToInt(CaptureDestination d) {
    return static_cast<int>(d);
}
// The editor for anything outside the codes, as the settings repair it.
constexpr CaptureDestination DestinationFromInt(int n) {
    return n >= 0 && n < kDestinationCount ? static_cast<CaptureDestination>(n) : CaptureDestination::Editor;
}

struct DestinationRow {
    CaptureDestination destination;
    const char* panelItem; // the panel's Output menu
    const char* trayItem;  // the tray's Output menu
    const char* caption;
};

// In menu order, which is also the order of the codes.
inline constexpr std::array<DestinationRow, kDestinationCount> kDestinationTable{{
    {CaptureDestination::Editor, "ToEditorMenu", "ToEditorPopup", "到编辑器"},
    {CaptureDestination::Clipboard, "ToClipboardMenu", "ToClipboardPopup", "到剪贴板"},
    {CaptureDestination::SaveAs, "ToSaveAsMenu", "ToSaveAsPopup", "到文件"},
    {CaptureDestination::AutoSave, "ToAutoSaveMenu", "ToAutoSavePopup", "到文件 (自动保存)"},
    {CaptureDestination::Printer, "ToPrinterMenu", "ToPrinterPopup", "到打印机"},
    {CaptureDestination::Text, "ToTextMenu", "ToTextPopup", "文字到剪贴板"},
}};

} // namespace zc
