#pragma once
// Virtual-key codes, the numbers hot keys are stored as, and their counterparts here: the
// key symbol (X11 keysym value) a hot key grabs, and the code a Qt key press stands for.
// Pure arithmetic, shared by the X11 hot-key service, the fake one and the hot-key dialog.
#include <cstdint>

namespace zc::platform {

// 0 when the code names no key we can grab (modifier keys, 0, unknown codes).
std::uint32_t KeySymForVirtualKey(int vk);

// The virtual-key code of a pressed key (`qtKey` a Qt::Key value); `keypad` is the press's
// KeypadModifier, which tells the keypad's digits and operators (96..111) from the main
// ones. Qt reports the symbol after Shift, so the shifted symbols of the US layout's digit
// and punctuation keys give the code of their key (Shift+1 arrives as "!"), as the layout's
// punctuation codes above assume. Alt+Print arrives as SysReq: Print all the same.
// 0 for keys without a code.
int VirtualKeyFromQtKey(int qtKey, bool keypad = false);

} // namespace zc::platform
