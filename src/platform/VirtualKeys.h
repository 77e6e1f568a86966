#pragma once
// The key symbol (X11 keysym value) of each virtual-key code a hot key can store. Pure
// arithmetic, shared by the X11 hot-key service and the fake one.
#include <cstdint>

namespace zc::platform {

// 0 when the code names no key we can grab (modifier keys, 0, unknown codes).
std::uint32_t KeySymForVirtualKey(int vk);

} // namespace zc::platform
