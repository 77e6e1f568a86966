// Draws the help window's tips picture ("Tips.db" beside the program, a GIF) from the texts
// below, so the picture can be redrawn when the program changes. Not part of the build: run
// it by hand and check in the result as resources/tips/Tips.gif.
//
//   cmake --build BUILD --target zc-make-tips      (with resources/tips added to the build)
//   QT_QPA_PLATFORM=offscreen BUILD/resources/tips/zc-make-tips resources/tips/Tips.gif
//
// Needs the font "WenQuanYi Micro Hei" (Debian fonts-wqy-microhei); it refuses to draw
// without it rather than write a picture of empty boxes.
#include "codecs/ImageCodecs.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

// Each band, table row and text box spans from kLeft to kLeft + kTextWidth = 736, so the text ends
// 46 pixels short of the picture's right edge; only the title band fills the full width.
constexpr int kWidth = 782;
constexpr int kLeft = 24;
// The help window's view is narrower than the picture by its margins and scroll bar: the
// text stays clear of the right edge.
constexpr int kTextWidth = 712;
// kBand colours the title band, the bar and text of each heading, and the bullets; darkened by 140
// it also colours a table's right column.
const QColor kBand(77, 136, 196);
const QColor kInk(32, 32, 32);
const QColor kShade(232, 239, 247);
const QString kFamily = QStringLiteral("WenQuanYi Micro Hei");

// A section is drawn as its heading, then its table (nothing when empty), then its points in
// order.
struct Section {
    QString heading;
    QList<QPair<QString, QString>> table; // left and right column, drawn before the points
    QStringList points;
};

// The order of this list is the order on the page, and the picture's height follows from it.
QList<Section> Sections() {
    return {
        {QStringLiteral("捕捉方式与默认快捷键"),
         {{QStringLiteral("捕捉活动窗口"), QStringLiteral("Shift + PrtSc")},
          {QStringLiteral("捕捉窗口 / 对象"), QStringLiteral("Alt + PrtSc")},
          {QStringLiteral("捕捉矩形区域"), QStringLiteral("Ctrl + PrtSc")},
          {QStringLiteral("捕捉手绘区域"), QStringLiteral("Shift + Ctrl + PrtSc")},
          {QStringLiteral("捕捉全屏幕"), QStringLiteral("PrtSc")},
          {QStringLiteral("捕捉滚动窗口"), QStringLiteral("Ctrl + Alt + PrtSc")},
          {QStringLiteral("屏幕放大镜"), QStringLiteral("(无)")},
          {QStringLiteral("屏幕取色器"), QStringLiteral("(无)")}},
         {QStringLiteral("捕捉面板上的按钮和托盘图标的菜单也可以开始每一种捕捉。"),
          QStringLiteral("快捷键可以在“设置”中更改: 点击快捷键的按钮，按下新的组合键，然后点击“确定”。"
                         "按 Del 键清除快捷键。"),
          QStringLiteral("如果某个快捷键已经被其他程序使用，程序启动时会列出无法注册的快捷键，"
                         "请在“设置”中换用其他组合键。"),
          QStringLiteral("全屏幕捕捉的是鼠标所在的显示器。")}},
        {QStringLiteral("捕捉时"),
         {},
         {QStringLiteral("窗口 / 对象: 移动鼠标，鼠标下的窗口或控件会被框出，单击即可捕捉。"),
          QStringLiteral("矩形区域: 按住鼠标左键拖出一个范围；或者先点击一个点，再移动鼠标到另一个点并点击。"
                         "Enter 或 Space 键确认，方向键逐个像素移动鼠标，放大镜显示鼠标附近的像素。"),
          QStringLiteral("手绘区域: 按住鼠标左键沿着要捕捉的轮廓画出任意形状，松开按钮完成捕捉。"),
          QStringLiteral("滚动窗口: 程序自动滚动窗口，把多个画面拼接成一张长图。"),
          QStringLiteral("在任何捕捉中按 Esc 键取消。"),
          QStringLiteral("需要先打开菜单或提示再捕捉时，在“设置”中设定捕捉前的延迟秒数。")}},
        {QStringLiteral("输出"),
         {{QStringLiteral("到编辑器"), QStringLiteral("在编辑器中打开捕捉的图像")},
          {QStringLiteral("到剪贴板"), QStringLiteral("复制到剪贴板，可直接粘贴到其他程序")},
          {QStringLiteral("到文件"), QStringLiteral("在“另存为”对话框中选择文件名")},
          {QStringLiteral("到文件 (自动保存)"), QStringLiteral("按文件名模版直接保存到输出文件夹")},
          {QStringLiteral("到打印机"), QStringLiteral("直接打印")}},
         {QStringLiteral("在捕捉面板的“输出”菜单中选择捕捉的去向。"),
          QStringLiteral("同一菜单中的“边缘 / 水印”为捕捉加上阴影、撕边或水印，“题注”在图像上加一行说明文字，"
                         "“包括鼠标”把鼠标指针一起捕捉下来。")}},
        {QStringLiteral("自动保存"),
         {{QStringLiteral("$Y  $M  $D"), QStringLiteral("年、月、日")},
          {QStringLiteral("$H  $N  $S"), QStringLiteral("时、分、秒")},
          {QStringLiteral("#"), QStringLiteral("序号，每保存一次加一")}},
         {QStringLiteral(
              "在“设置”中指定输出文件夹、文件名模版和图像格式，然后在“输出”菜单中选择“到文件 (自动保存)”。"),
          QStringLiteral("默认模版 $Y-$M-$D_$H$N$S 生成的文件名如 2026-12-13_183008.png。"),
          QStringLiteral("常用的模版可以存入模版列表，以后从列表中选择。"),
          QStringLiteral("勾选“捕捉的图像保存后打开输出的文件夹”，保存后立即就能看到文件。")}},
        {QStringLiteral("编辑器"),
         {},
         {QStringLiteral("缩放: 鼠标滚轮或工具栏的缩放按钮；按住鼠标右键拖动图像。"),
          QStringLiteral("选择与裁剪: 选择一个矩形或椭圆范围后裁剪、复制或只保存选择的部分。"),
          QStringLiteral("撤消与重做: 最多可以撤消 15 步。"),
          QStringLiteral("图像: 旋转、翻转、调整大小、画布大小、灰度、怀旧、反色、透明背景。"),
          QStringLiteral("颜色: 亮度 / 对比度 / 伽玛、色相 / 饱和度 / 亮度、RGB 色阶、锐化与模糊。"),
          QStringLiteral("绘图板: 在图像上添加文本框、箭头和直线、矩形、椭圆、荧光笔、手绘线和图章。"),
          QStringLiteral("保存为 PNG、JPEG、GIF、BMP、TIFF、PDF 等格式，也可以打印或作为邮件附件发送。")}},
        {QStringLiteral("更多技巧"),
         {},
         {QStringLiteral("把图像文件拖放到捕捉面板上，即可在编辑器中打开。"),
          QStringLiteral("点击面板上的最小化按钮，面板隐藏到托盘；单击托盘图标重新显示面板。"),
          QStringLiteral("在程序文件夹中放一个名为 Portable.db 的文件，设置就保存在程序旁边，便于随身携带。"),
          QStringLiteral("点击下面的“更多信息”打开完整的帮助页面。")}},
    };
}

// Draws top to bottom with y as the next free row: each call draws at y and then moves y past what
// it drew. Title sets y outright, so it must come before everything else.
class Page {
  public:
    explicit Page(QPainter& p) : p_(p) {}
    int y = 0;

    // The band is 92 pixels high and y ends 18 below it, at 110.
    void Title() {
        p_.fillRect(0, 0, kWidth, 92, kBand);
        p_.setPen(Qt::white);
        p_.setFont(Font(28, true));
        p_.drawText(QRect(kLeft, 14, kTextWidth, 40), Qt::AlignLeft | Qt::AlignVCenter,
                    QStringLiteral("Zembrite Capture 使用技巧"));
        p_.setFont(Font(15, false));
        p_.drawText(QRect(kLeft, 56, kTextWidth, 24), Qt::AlignLeft | Qt::AlignVCenter,
                    QStringLiteral("屏幕捕捉、编辑、保存与分享"));
        y = 92 + 18;
    }

    // A heading takes 48 pixels: 10 above, the 28-pixel bar and text, and 10 below. For example,
    // right after Title it is drawn at y = 120 and leaves y at 158.
    void Heading(const QString& text) {
        y += 10;
        p_.fillRect(kLeft, y, 6, 28, kBand);
        p_.setPen(kBand);
        p_.setFont(Font(20, true));
        p_.drawText(QRect(kLeft + 16, y, kTextWidth - 16, 28), Qt::AlignLeft | Qt::AlignVCenter, text);
        y += 28 + 10;
    }

    // Rows are 28 pixels high and the shading starts with the first row. The left column is 240
    // wide from kLeft + 28, and the right one runs from kLeft + 280 to the text edge. Eight rows
    // take 8 × 28 + 10 = 234 pixels.
    void Table(const QList<QPair<QString, QString>>& rows) {
        if (rows.isEmpty())
            return;
        p_.setFont(Font(15, false));
        for (int i = 0; i < rows.size(); ++i) {
            if (i % 2 == 0)
                p_.fillRect(kLeft + 16, y, kTextWidth - 16, 28, kShade);
            p_.setPen(kInk);
            p_.drawText(QRect(kLeft + 28, y, 240, 28), Qt::AlignLeft | Qt::AlignVCenter, rows[i].first);
            p_.setPen(kBand.darker(140));
            p_.drawText(QRect(kLeft + 280, y, kTextWidth - 280, 28), Qt::AlignLeft | Qt::AlignVCenter,
                        rows[i].second);
            y += 28;
        }
        y += 10;
    }

    // The bullet keeps a fixed 16 × 24 cell, while the text wraps in its own box.
    void Point(const QString& text) {
        p_.setFont(Font(15, false));
        p_.setPen(kBand);
        p_.drawText(QRect(kLeft + 18, y, 16, 24), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("●"));
        p_.setPen(kInk);
        // The box is 676 wide (712 − 36) and ends at the same right edge as the tables. Its
        // 1000-pixel height only caps one point; the space used is measured below.
        const QRect box(kLeft + 36, y, kTextWidth - 36, 1000);
        // boundingRect takes the same box and flags as drawText, so y moves down by exactly the
        // wrapped height, plus 8 pixels of gap.
        const QRect used = p_.boundingRect(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
        p_.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
        y += used.height() + 8;
    }

  private:
    // Pixel sizes rather than point sizes keep the layout independent of the screen's resolution.
    static QFont Font(int pixels, bool bold) {
        QFont f(kFamily);
        f.setPixelSize(pixels);
        f.setBold(bold);
        f.setHintingPreference(QFont::PreferFullHinting);
        return f;
    }
    // Page holds only a reference, so the painter must outlive it.
    QPainter& p_;
};

} // namespace

// A gui application must exist before the font database is queried or any text is drawn.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: zc-make-tips OUTPUT.gif\n");
        return 2;
    }
    // Fails before drawing anything, so no picture is written with the wrong glyphs.
    if (!QFontDatabase::families().contains(kFamily)) {
        std::fprintf(stderr, "zc-make-tips: the font %s is missing\n", qPrintable(kFamily));
        return 1;
    }
    // 6000 rows is an upper bound on the page's height; the result is cropped to the height
    // actually used, and anything drawn below row 6000 would be lost.
    QImage canvas(kWidth, 6000, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    int height = 0;
    {
        QPainter p(&canvas);
        p.setRenderHint(QPainter::TextAntialiasing);
        Page page(p);
        page.Title();
        for (const Section& s : Sections()) {
            page.Heading(s.heading);
            page.Table(s.table);
            for (const QString& point : s.points)
                page.Point(point);
            // This adds 6 more pixels between sections, on top of the next heading's own 10.
            page.y += 6;
        }
        // This leaves 24 pixels of white margin below the last point.
        height = page.y + 24;
    }
    zc::codecs::ImageParams params;
    params.samplesPerPixel = 1;
    params.bitsPerSample = 4; // 16 colours: the text's edges need no more
    // Only rows 0 to height − 1 are written, so the unused white space of the canvas is dropped.
    if (!zc::codecs::WriteImage(canvas.copy(0, 0, kWidth, height), QString::fromLocal8Bit(argv[1]),
                                zc::codecs::FileType::Gif, params)) {
        std::fprintf(stderr, "zc-make-tips: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
