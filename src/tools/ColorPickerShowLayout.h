#pragma once
// Where the colour picker's result dialog keeps its controls: its client area and the
// controls' rectangles in it. Apart from the form, so that a test driving the real program
// can find them on the screen.
#include <QRect>
#include <QSize>

namespace zc {

namespace picker_show {
inline constexpr QSize kClientSize{397, 341};
inline constexpr QRect kHSVBox{10, 10, 224, 200};
inline constexpr QRect kColorPanel1{250, 30, 136, 60};
inline constexpr QRect kColorPanel2{250, 120, 136, 60};
inline constexpr QRect kRedText{34, 222, 52, 22};
inline constexpr QRect kGreenText{144, 222, 52, 22};
inline constexpr QRect kBlueText{254, 222, 52, 22};
inline constexpr QRect kDecText{48, 254, 200, 22};
inline constexpr QRect kHexText{48, 282, 200, 22};
inline constexpr QRect kBntPaste1{256, 253, 130, 24};
inline constexpr QRect kBntPaste2{256, 281, 130, 24};
inline constexpr QRect kBntClose{296, 310, 90, 24};
} // namespace picker_show

} // namespace zc
