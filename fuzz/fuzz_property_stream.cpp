// Feeds arbitrary bytes to the settings stream reader. Whatever it accepts must write
// back to bytes it reads again, and from then on the values must stay put. (The first
// write may change a value: an empty text is not stored, so its default comes back.)
#include "settings/UProgramSettings.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    auto s = zc::TProgramSettings::FromStream(bytes, 96);
    if (!s)
        return 0;
    auto once = zc::TProgramSettings::FromStream(s->ToStream(), 96);
    if (!once)
        std::abort();
    auto twice = zc::TProgramSettings::FromStream(once->ToStream(), 96);
    if (!twice || !(*twice == *once))
        std::abort();
    return 0;
}
