#pragma once
// The eight capture commands by number. The numbers are what the panel, the hot-key slots
// and the settings use; code speaks of them through this enum.
namespace zc {

enum class CaptureCommand : int {
    None = 0,
    ActiveWindow = 1,
    WindowObject = 2,
    Rectangle = 3,
    Freehand = 4,
    FullScreen = 5,
    Scrolling = 6,
    Magnifier = 7,
    ColorPicker = 8,
};

inline constexpr int kCaptureCommandCount = 8;

constexpr int ToInt(CaptureCommand c) {
    return static_cast<int>(c);
}
// None for anything outside 1..8.
constexpr CaptureCommand CaptureCommandFromInt(int n) {
    return n >= 1 && n <= kCaptureCommandCount ? static_cast<CaptureCommand>(n) : CaptureCommand::None;
}
// The magnifier and the colour picker look at the screen without capturing it.
constexpr bool IsScreenTool(CaptureCommand c) {
    return c == CaptureCommand::Magnifier || c == CaptureCommand::ColorPicker;
}
// Modes that pick their area on a frozen picture of the desktop.
constexpr bool IsOverlayCapture(CaptureCommand c) {
    return c == CaptureCommand::WindowObject || c == CaptureCommand::Rectangle ||
           c == CaptureCommand::Freehand || c == CaptureCommand::Scrolling;
}

} // namespace zc
