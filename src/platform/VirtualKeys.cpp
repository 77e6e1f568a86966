/*
 * Converts between the stored virtual-key codes and two other key identities. KeySymForVirtualKey
 * gives the X11 keysym a hot key grabs, and VirtualKeyFromQtKey gives the code a Qt key press
 * stands for. Consecutive ranges are handled by arithmetic and the other keys by a switch, with 0
 * meaning "no mapping" both ways. The two are not exact inverses: codes such as 8, 9, 12, 13,
 * 16..18, 20, 27, 32, 144 and 145 come out of VirtualKeyFromQtKey but have no keysym here, so
 * KeySymForVirtualKey returns 0 for them.
 */
#include "platform/VirtualKeys.h"

#include <Qt>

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
        // The punctuation keysyms are the ASCII codes of the unshifted characters.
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
        // Modifier keys, unassigned codes and codes outside every range above give 0.
        return 0;
    }
}

// The keypad branch must come first, because Qt reports keypad digits and operators with the same
// Qt::Key as the main keys, and only KeypadModifier tells them apart. Keypad 5 gives 96 + 5 = 101,
// while the main 5 gives 53.
int VirtualKeyFromQtKey(int qtKey, bool keypad) {
    if (keypad) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return 96 + (qtKey - Qt::Key_0);
        switch (qtKey) {
        case Qt::Key_Asterisk:
            return 106;
        case Qt::Key_Plus:
            return 107;
        case Qt::Key_Comma:
            return 108; // the separator key of some keypads
        case Qt::Key_Minus:
            return 109;
        case Qt::Key_Period:
            return 110;
        case Qt::Key_Slash:
            return 111;
        case Qt::Key_Enter:
            // Keypad Enter gets the same code as the main Return key.
            return 13;
        default:
            // Keypad keys not listed here, such as navigation keys without NumLock, fall through
            // to the main-key mapping below.
            break; // navigation keys of the keypad without NumLock: as the main ones
        }
    }
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return 48 + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 65 + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 112 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    // Backtab is Tab pressed with Shift, so both give Tab's code.
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Clear:
        return 12;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
    // AltGr and Alt share one code.
    case Qt::Key_AltGr:
        return 18;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_CapsLock:
        return 20;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Print:
    case Qt::Key_SysReq:
        return 44;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    case Qt::Key_Meta:
    // Meta and Super_L both give the left Windows key, so 92 only comes from Key_Super_R.
    case Qt::Key_Super_L:
        return 91;
    case Qt::Key_Super_R:
        return 92;
    case Qt::Key_Menu:
        return 93;
    case Qt::Key_NumLock:
        return 144;
    case Qt::Key_ScrollLock:
        return 145;
    // Shifted digits of the US layout.
    case Qt::Key_ParenRight:
        return 48;
    case Qt::Key_Exclam:
        return 49;
    case Qt::Key_At:
        return 50;
    case Qt::Key_NumberSign:
        return 51;
    case Qt::Key_Dollar:
        return 52;
    case Qt::Key_Percent:
        return 53;
    case Qt::Key_AsciiCircum:
        return 54;
    case Qt::Key_Ampersand:
        return 55;
    case Qt::Key_Asterisk:
        // Without the keypad flag, an asterisk is taken as Shift+8 (56); the keypad's asterisk
        // became 106 above.
        return 56;
    case Qt::Key_ParenLeft:
        return 57;
    // Punctuation keys of the US layout, plain and shifted.
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
        return 186;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        // Likewise, a plus without the keypad flag is Shift+= (187), while the keypad's plus
        // became 107.
        return 187;
    case Qt::Key_Comma:
    case Qt::Key_Less:
        return 188;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return 189;
    case Qt::Key_Period:
    case Qt::Key_Greater:
        return 190;
    case Qt::Key_Slash:
    case Qt::Key_Question:
        return 191;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
        return 192;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
        return 219;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
        return 220;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        return 221;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
        return 222;
    default:
        // Keys with no virtual-key code give 0.
        return 0;
    }
}

} // namespace zc::platform
