#include "platform/VirtualKeys.h"

namespace zc::platform {

std::uint32_t KeySymForVirtualKey(int vk) {
    if (vk >= 48 && vk <= 57)
        return std::uint32_t(vk); // 0..9
    if (vk >= 65 && vk <= 90)
        return std::uint32_t('a' + (vk - 65)); // grabbed by key code, so the lower-case symbol serves
    if (vk >= 112 && vk <= 135)
        return 0xffbe + std::uint32_t(vk - 112); // F1..F24
    if (vk >= 96 && vk <= 105)
        return 0xffb0 + std::uint32_t(vk - 96); // keypad 0..9
    switch (vk) {
    case 19:
        return 0xff13; // Pause
    case 33:
        return 0xff55; // Page Up (Prior)
    case 34:
        return 0xff56; // Page Down (Next)
    case 35:
        return 0xff57; // End
    case 36:
        return 0xff50; // Home
    case 37:
        return 0xff51; // Left
    case 38:
        return 0xff52; // Up
    case 39:
        return 0xff53; // Right
    case 40:
        return 0xff54; // Down
    case 44:
        return 0xff61; // Print
    case 45:
        return 0xff63; // Insert
    case 46:
        return 0xffff; // Delete
    case 91:
        return 0xffeb; // left Windows key: Super_L
    case 92:
        return 0xffec; // right Windows key: Super_R
    case 93:
        return 0xff67; // Menu
    case 106:
        return 0xffaa; // keypad *
    case 107:
        return 0xffab; // keypad +
    case 108:
        return 0xffac; // keypad separator
    case 109:
        return 0xffad; // keypad -
    case 110:
        return 0xffae; // keypad .
    case 111:
        return 0xffaf; // keypad /
    // The US layout's punctuation keys.
    case 186:
        return 0x3b; // ;
    case 187:
        return 0x3d; // =
    case 188:
        return 0x2c; // ,
    case 189:
        return 0x2d; // -
    case 190:
        return 0x2e; // .
    case 191:
        return 0x2f; // /
    case 192:
        return 0x60; // `
    case 219:
        return 0x5b; // [
    case 220:
        return 0x5c; // backslash
    case 221:
        return 0x5d; // ]
    case 222:
        return 0x27; // '
    default:
        return 0;
    }
}

} // namespace zc::platform
