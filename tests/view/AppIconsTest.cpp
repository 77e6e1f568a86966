// The icon provider: a theme's icon when one has the name, Breeze standing in for a desktop
// that names no theme, and our own drawing when no theme has it.
#include "view/AppIcons.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zc;

namespace {

bool HasInk(const QImage& img) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 0)
                return true;
    return false;
}

TEST(AppIcons, ABreezeFolderAnswersAndOurDrawingFillsTheGaps) {
    // A small "breeze" ahead of the installed themes: the offscreen desktop names no theme of
    // its own, so Breeze is the one asked.
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("breeze/actions/22"));
    {
        QFile index(dir.filePath("breeze/index.theme"));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=Breeze\nDirectories=actions/22\n\n"
                    "[actions/22]\nSize=22\nContext=Actions\nType=Fixed\n");
    }
    QImage red(22, 22, QImage::Format_ARGB32);
    red.fill(qRgb(255, 0, 0));
    ASSERT_TRUE(red.save(dir.filePath("breeze/actions/22/zc-test-red.png")));
    QIcon::setThemeSearchPaths(QStringList{dir.path()} + QIcon::themeSearchPaths());
    qputenv("XDG_DATA_DIRS", "/usr/local/share:/usr/share"); // read at the provider's first use

    EXPECT_TRUE(AppIconFromTheme("zc-test-red"));
    const QImage themed = AppIcon("zc-test-red").pixmap(22, 22).toImage();
    ASSERT_FALSE(themed.isNull());
    EXPECT_EQ(themed.pixel(11, 11), qRgb(255, 0, 0));
    EXPECT_EQ(QIcon::fallbackThemeName(), QStringLiteral("breeze"));
    EXPECT_TRUE(QIcon::themeSearchPaths().contains(QStringLiteral("/usr/share/icons")))
        << "the freedesktop folders, whatever the platform plugin";

    // No theme has these (Qt also tries each name without its last "-part"): drawn by us, in
    // every size asked for, never empty.
    for (const char* name : {"zcnone", "zcnone-zoom-in", "zcnone-format-justify-left"}) {
        EXPECT_FALSE(AppIconFromTheme(name)) << name;
        const QIcon icon = AppIcon(name);
        ASSERT_FALSE(icon.isNull()) << name;
        for (const int s : {16, 22, 32}) {
            const QImage img = icon.pixmap(s, s).toImage();
            EXPECT_EQ(img.size(), QSize(s, s)) << name;
            EXPECT_TRUE(HasInk(img)) << name << " " << s;
        }
    }
}

} // namespace
