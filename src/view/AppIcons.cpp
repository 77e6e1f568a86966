#include "view/AppIcons.h"

#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace zc {
namespace {

// Breeze's own ink, so our drawings sit well among its icons.
const QColor kInk(0x23, 0x26, 0x29);

// Where icon themes live on a freedesktop system (the user's data folder, ~/.icons, the XDG
// data folders); Qt's platform themes add them on the desktop, but not every platform
// plugin does (offscreen, minimal).
QStringList XdgIconFolders() {
    QStringList folders;
    const QString home = QDir::homePath();
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    folders << dataHome + QStringLiteral("/icons") << home + QStringLiteral("/.icons");
    const QString dataDirs =
        qEnvironmentVariable("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
    for (const QString& dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        folders << dir + QStringLiteral("/icons");
    return folders;
}

void UseBreezeAsFallback() {
    static const bool done = [] {
        QStringList paths = QIcon::themeSearchPaths();
        for (const QString& folder : XdgIconFolders())
            if (!paths.contains(folder))
                paths << folder;
        QIcon::setThemeSearchPaths(paths);
        // "hicolor" is what Qt reports when nothing chose a theme; it holds application icons,
        // not actions. Qt looks in the fallback theme only on behalf of a named theme, so a
        // desktop that names none gets Breeze as its theme too.
        const QString fallback = QIcon::fallbackThemeName();
        if (fallback.isEmpty() || fallback == QLatin1String("hicolor"))
            QIcon::setFallbackThemeName(QStringLiteral("breeze"));
        const QString theme = QIcon::themeName();
        if (theme.isEmpty() || theme == QLatin1String("hicolor"))
            QIcon::setThemeName(QStringLiteral("breeze"));
        return true;
    }();
    (void)done;
}

// The drawing for `name` on a square of side s (in a 16-unit grid scaled to s).
void DrawGlyph(QPainter& p, const QString& name, int s) {
    p.scale(s / 16.0, s / 16.0);
    QPen pen(kInk, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (name == QLatin1String("zoom-in") || name == QLatin1String("zoom-out") ||
        name == QLatin1String("zoom-fit-best")) {
        p.drawEllipse(QRectF(2, 2, 8.5, 8.5));
        p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
        if (name != QLatin1String("zoom-fit-best"))
            p.drawLine(QPointF(4, 6.25), QPointF(8.5, 6.25));
        if (name == QLatin1String("zoom-in"))
            p.drawLine(QPointF(6.25, 4), QPointF(6.25, 8.5));
        return;
    }
    if (name.startsWith(QLatin1String("format-justify-"))) {
        const bool left = name.endsWith(QLatin1String("left")), right = name.endsWith(QLatin1String("right"));
        const double lengths[] = {12, 8, 12, 6};
        for (int i = 0; i < 4; ++i) {
            const double l = lengths[i];
            const double x = left ? 2 : right ? 14 - l : 8 - l / 2;
            p.drawLine(QPointF(x, 3.5 + i * 3), QPointF(x + l, 3.5 + i * 3));
        }
        return;
    }
    if (name == QLatin1String("window-close")) {
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        return;
    }
    if (name == QLatin1String("go-next")) {
        p.drawLine(QPointF(3, 8), QPointF(13, 8));
        p.drawPolyline(QPolygonF({QPointF(9, 4), QPointF(13, 8), QPointF(9, 12)}));
        return;
    }
    if (name == QLatin1String("edit-copy")) {
        p.drawRect(QRectF(2.5, 2.5, 7, 9));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6.5, 5.5, 7, 9));
        return;
    }
    // Anything else: a sheet with a folded corner.
    QPainterPath sheet;
    sheet.moveTo(3.5, 1.5);
    sheet.lineTo(9.5, 1.5);
    sheet.lineTo(12.5, 4.5);
    sheet.lineTo(12.5, 14.5);
    sheet.lineTo(3.5, 14.5);
    sheet.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(sheet);
    p.drawPolyline(QPolygonF({QPointF(9.5, 1.5), QPointF(9.5, 4.5), QPointF(12.5, 4.5)}));
}

QIcon DrawnIcon(const QString& name) {
    QIcon icon;
    for (const int s : {16, 22, 32, 48}) {
        QPixmap pixmap(s, s);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing, true);
        DrawGlyph(p, name, s);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

bool AppIconFromTheme(const char* freedesktopName) {
    UseBreezeAsFallback();
    return !QIcon::fromTheme(QLatin1String(freedesktopName)).isNull();
}

QIcon AppIcon(const char* freedesktopName) {
    UseBreezeAsFallback();
    const QString name = QLatin1String(freedesktopName);
    QIcon icon = QIcon::fromTheme(name);
    return icon.isNull() ? DrawnIcon(name) : icon;
}

} // namespace zc
