/*
 * Keeps four fixed palettes and turns the chosen one into a single application-wide style sheet.
 * It covers menus, tool bars, the menu bar and the widget named TBDock1. ThemeOfSkin maps skin
 * numbers to names. ApplyTheme finds the name in kThemes, sets its sheet and records the name for
 * CurrentTheme.
 */
#include "app/Themes.h"

#include <QApplication>

namespace zc {
namespace {

// Changes only when a name matching kThemes is applied.
QString g_current;

struct Theme {
    const char* name;
    const char* menuBg;
    const char* menuFg;
    const char* highlight;
    const char* highlightFg;
    const char* bar;
    const char* barEdge;
};

// Menus, tool bars and the panel's title strip; everything else keeps the platform look.
constexpr Theme kThemes[] = {
    {"Athen", "#f7f3ea", "#2a2416", "#d9c18a", "#1c1608", "#efe6d0", "#c8b88f"},
    {"Office11Adaptive", "#f6f9fe", "#10203a", "#ffd27a", "#10203a", "#dbe8fb", "#8fb0de"},
    {"Dream", "#fafafa", "#202428", "#c6d3e3", "#101418", "#e9ecf0", "#b4bcc6"},
    {"OfficeC", "#fffbea", "#2d2610", "#f5c542", "#1d1604", "#fbefc4", "#d9c27a"},
};

// barEdge fills both %6 and %7, so the tool bar's bottom line, the menu border and the separators
// share one colour.
QString StyleSheet(const Theme& t) {
    return QStringLiteral("QMenu{background:%1;color:%2;border:1px solid %7;}"
                          "QMenu::item{padding:3px 22px 3px 24px;}"
                          "QMenu::item:selected{background:%3;color:%4;}"
                          "QMenu::item:disabled{color:#9a9a9a;}"
                          "QMenu::separator{height:1px;background:%7;margin:3px 6px;}"
                          "QToolBar{background:%5;border-bottom:1px solid %6;}"
                          "QWidget#TBDock1{background:%5;}"
                          "QMenuBar{background:%5;}"
                          "QMenuBar::item:selected{background:%3;color:%4;}")
        .arg(QLatin1String(t.menuBg), QLatin1String(t.menuFg), QLatin1String(t.highlight),
             QLatin1String(t.highlightFg), QLatin1String(t.bar), QLatin1String(t.barEdge),
             QLatin1String(t.barEdge));
}

} // namespace

QString ThemeOfSkin(int skinNo) {
    switch (skinNo) {
    case 1:
        return QStringLiteral("Athen");
    case 2:
        return QStringLiteral("Office11Adaptive");
    case 3:
        return QStringLiteral("Dream");
    default:
        return QStringLiteral("OfficeC");
    }
}

bool ApplyTheme(const QString& name) {
    for (const Theme& t : kThemes) {
        if (name == QLatin1String(t.name)) {
            // Applying the theme already in force sets no style sheet again.
            if (g_current == name)
                return true;
            // With no application object, only the name is recorded.
            if (qApp)
                qApp->setStyleSheet(StyleSheet(t));
            g_current = name;
            return true;
        }
    }
    return false;
}

QString CurrentTheme() {
    return g_current;
}

} // namespace zc
