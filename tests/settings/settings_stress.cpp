// Saves the settings into the folder given, alternating two versions, until killed.
#include "settings/UProgramSettings.h"

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    zc::TProgramSettings a(96), b(96);
    a.AutoSerial = 1111;
    b.AutoSerial = 2222;
    b.AutoOutputFolder = QString(2000, 'b');
    for (unsigned i = 0;; ++i)
        zc::WriteSettingsFile(i % 2 ? b : a, folder);
}
