// Qt key presses to the virtual-key codes hot keys are stored as.
#include "platform/VirtualKeys.h"

#include <Qt>

#include <gtest/gtest.h>

using zc::platform::VirtualKeyFromQtKey;

namespace {

TEST(VirtualKeyFromQtKey, GivesTheCodeOfThePressedKey) {
    struct Case {
        int qtKey;
        bool keypad;
        int vk;
    } cases[] = {
        {Qt::Key_Print, false, 44},
        {Qt::Key_SysReq, false, 44}, // Alt+Print
        {Qt::Key_0, false, 48},
        {Qt::Key_9, false, 57},
        {Qt::Key_A, false, 65},
        {Qt::Key_Z, false, 90},
        {Qt::Key_F1, false, 112},
        {Qt::Key_F12, false, 123},
        {Qt::Key_F13, false, 124},
        {Qt::Key_F24, false, 135},
        {Qt::Key_Backspace, false, 8},
        {Qt::Key_Space, false, 32},
        {Qt::Key_Delete, false, 46},
        {Qt::Key_Escape, false, 27},
        {Qt::Key_Return, false, 13},
        {Qt::Key_Control, false, 17},
        {Qt::Key_Super_L, false, 91},
        // Shift+digit arrives as the shifted symbol: still the digit's key.
        {Qt::Key_Exclam, false, 49},
        {Qt::Key_ParenRight, false, 48},
        {Qt::Key_Asterisk, false, 56},
        {Qt::Key_Question, false, 191},
        // The keypad's digits and operators are keys of their own.
        {Qt::Key_5, true, 101},
        {Qt::Key_Asterisk, true, 106},
        {Qt::Key_Slash, true, 111},
        {Qt::Key_Home, true, 36}, // keypad without NumLock
        {Qt::Key_unknown, false, 0},
        {0, false, 0},
        {Qt::Key_F25, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VirtualKeyFromQtKey(c.qtKey, c.keypad), c.vk)
            << "Qt key 0x" << std::hex << c.qtKey << (c.keypad ? " on the keypad" : "");
    }
}

TEST(VirtualKeyFromQtKey, EveryCodeItGivesIsOneTheHotKeysCanGrab) {
    // Printable keys name keys the hot-key service can grab (Space aside: in the dialog it
    // clears the key).
    for (int qtKey = 0x21; qtKey <= 0x7e; ++qtKey)
        for (bool keypad : {false, true})
            if (const int vk = VirtualKeyFromQtKey(qtKey, keypad)) {
                EXPECT_NE(zc::platform::KeySymForVirtualKey(vk), 0u) << "Qt key " << qtKey << " → " << vk;
            }
    for (int qtKey = Qt::Key_F1; qtKey <= Qt::Key_F24; ++qtKey) {
        EXPECT_NE(zc::platform::KeySymForVirtualKey(VirtualKeyFromQtKey(qtKey)), 0u);
    }
}

} // namespace
