// Feeds arbitrary bytes to the settings stream reader; whatever it accepts must write
// back and read again to the same values.
#include "app/UProgramSettings.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    auto s = zc::TProgramSettings::FromStream(bytes, 96);
    if (s) {
        const QByteArray again = s->ToStream();
        auto back = zc::TProgramSettings::FromStream(again, 96);
        if (!back || !(*back == *s))
            std::abort();
    }
    return 0;
}
