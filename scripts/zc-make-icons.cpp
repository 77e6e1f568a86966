// Draws the program's icon (the tray glyph of the panel) at the sizes of the hicolor theme,
// for the desktop entry: OUTPUT_FOLDER/NxN.png. Run by scripts/make-icons; the PNGs it writes
// are kept in packaging/icons beside the scalable drawing of the same glyph.
//   zc-make-icons OUTPUT_FOLDER
#include "app/PanelIcons.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zc-make-icons OUTPUT_FOLDER\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QDir out(QString::fromLocal8Bit(argv[1]));
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QPixmap pm = zc::DrawPanelImage(zc::imgTray, size);
        const QString file = out.filePath(QStringLiteral("%1x%1.png").arg(size));
        if (pm.size() != QSize(size, size) || !pm.save(file)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
