// A minimal Qt Widgets program: one small window and a tray icon. Used only as the
// yardstick for the panel's start-up time and idle memory.
#include <QApplication>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget w;
    w.setWindowTitle(QStringLiteral("minimal"));
    w.resize(213, 52);
    QPixmap pm(16, 16);
    pm.fill(Qt::blue);
    QSystemTrayIcon tray{QIcon(pm)};
    tray.show();
    w.show();
    return app.exec();
}
