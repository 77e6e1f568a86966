// The file-name and auto-save groups of the settings dialog, and its standard dialogs.
#include "dialogs/UHotkeyWin.h"
#include "dialogs/USettingsWin.h"
#include "output/UFileTemplateWin.h"
#include "util/OrvikUtils.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include <limits>

namespace zc {

namespace {

// Help text for the name template, with "\r" line breaks as the services expect; the default
// Inform turns them into newlines through Shown.
const char* const kTemplateHelp =
    "#  - 一个连续的阿拉伯数字\r$Y -  年\r$M -  月\r$D -  日\r$H -  时\r$N -  分\r$S -  秒\r\r"
    "实例 1: 当使用 $Y-$M-$D_$H$N$S 时, JPEG 文件会命名为 2006-06-18_190326.jpg\r"
    "实例 2: 当使用 ScreenShot##### 时, 第 32 张 JPEG 格式的屏幕截图会被命名为 ScreenShot00032.jpg";

// Message texts are stored with carriage returns as line breaks, and the message boxes need
// newlines. Each one is replaced in a copy, so "a\rb" becomes two lines.
QString Shown(const QString& stored) {
    return QString(stored).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// A small tool button used for the "..." and "?" buttons; an empty hint leaves the tooltip empty.
QToolButton* MakeDots(QWidget* parent, const char* name, const QString& text, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    return b;
}

} // namespace

QGroupBox* TSettingsWin::BuildFileNameGroup() {
    auto* g = new QGroupBox(QStringLiteral("文件名"), this);
    g->setObjectName(QStringLiteral("GroupBox3"));
    auto* grid = new QGridLayout(g);
    FilenameTemplate = new QComboBox(g);
    FilenameTemplate->setObjectName(QStringLiteral("FilenameTemplate"));
    FilenameTemplate->setEditable(true);
    // NoInsert keeps a typed template out of the drop-down, which FillTemplateList fills only from
    // TemplateList.
    FilenameTemplate->setInsertPolicy(QComboBox::NoInsert);
    FilenameHelp = MakeDots(g, "FilenameHelp", QStringLiteral("?"), QString());
    BntTemplateList = MakeDots(g, "BntTemplateList", QStringLiteral("..."), QStringLiteral("编辑模版列表"));
    SNLabel = new QLabel(QStringLiteral("# 始于 :"), g);
    SNLabel->setObjectName(QStringLiteral("SNLabel"));
    SNEdit = new QSpinBox(g);
    SNEdit->setObjectName(QStringLiteral("SNEdit"));
    // The arrows step within 1..30000; a larger serial the counter has reached is kept.
    SNEdit->setRange(1, std::numeric_limits<int>::max());
    SNEdit->setWrapping(false);
    SNReset = new QPushButton(QStringLiteral("重置"), g);
    SNReset->setObjectName(QStringLiteral("SNReset"));
    SNReset->setToolTip(QStringLiteral("重置 # 到 1"));
    // Each edit of the template text updates which serial controls are visible. FillTemplateList
    // blocks this signal while it rebuilds the list.
    connect(FilenameTemplate, &QComboBox::currentTextChanged, this, [this] { FilenameTemplateChange(); });
    connect(SNEdit, &QSpinBox::textChanged, this, [this] { SNEditChange(); });
    connect(SNReset, &QPushButton::clicked, this, [this] { SNResetClick(); });
    connect(FilenameHelp, &QToolButton::clicked, this, [this] { FilenameHelpClick(); });
    connect(BntTemplateList, &QToolButton::clicked, this, [this] { BntTemplateListClick(); });
    auto* top = new QHBoxLayout;
    top->addWidget(FilenameTemplate, 1);
    top->addWidget(BntTemplateList);
    top->addWidget(FilenameHelp);
    grid->addLayout(top, 0, 0, 1, 4);
    grid->addWidget(SNLabel, 1, 0);
    grid->addWidget(SNEdit, 1, 1);
    grid->addWidget(SNReset, 1, 2);
    grid->setColumnStretch(3, 1);
    return g;
}

QGroupBox* TSettingsWin::BuildAutoSaveGroup() {
    auto* g = new QGroupBox(QStringLiteral("自动保存"), this);
    g->setObjectName(QStringLiteral("GroupBox4"));
    auto* grid = new QGridLayout(g);
    OutputFolder = new QLineEdit(g);
    OutputFolder->setObjectName(QStringLiteral("OutputFolder"));
    BntOutputFolder = MakeDots(g, "BntOutputFolder", QStringLiteral("..."), QStringLiteral("选择输出文件夹"));
    connect(BntOutputFolder, &QToolButton::clicked, this, [this] { BntOutputFolderClick(); });
    OutputFormat = new QComboBox(g);
    OutputFormat->setObjectName(QStringLiteral("OutputFormat"));
    OutputFormat->addItems({"BMP", "GIF", "JPG", "PNG", "TIF", "PDF"});
    Label15 = new QLabel(g);
    Label15->setObjectName(QStringLiteral("Label15"));
    GifQualityList = new QComboBox(g);
    GifQualityList->setObjectName(QStringLiteral("GifQualityList"));
    GifQualityList->addItems({"4", "8", "16", "32", "64", "128", "256"});
    JpegQualityList = new QComboBox(g);
    JpegQualityList->setObjectName(QStringLiteral("JpegQualityList"));
    JpegQualityList->setEditable(true);
    JpegQualityList->addItems({"30", "40", "50", "60", "70", "80", "90", "100"});
    PngQualityList = new QComboBox(g);
    PngQualityList->setObjectName(QStringLiteral("PngQualityList"));
    PngQualityList->addItems({"256", "16M"});
    AutoOutputOpen = new QCheckBox(QStringLiteral("捕捉的图像保存后打开输出的文件夹"), g);
    AutoOutputOpen->setObjectName(QStringLiteral("AutoOutputOpen"));
    connect(OutputFormat, &QComboBox::currentIndexChanged, this, [this] { OutputFormatChange(); });

    auto* folderRow = new QHBoxLayout;
    auto* folderLabel = new QLabel(QStringLiteral("输出文件夹 :"), g);
    folderLabel->setBuddy(OutputFolder);
    folderRow->addWidget(folderLabel);
    folderRow->addWidget(OutputFolder, 1);
    folderRow->addWidget(BntOutputFolder);
    grid->addLayout(folderRow, 0, 0, 1, 5);
    auto* formatLabel = new QLabel(QStringLiteral("格式 :"), g);
    formatLabel->setBuddy(OutputFormat);
    grid->addWidget(formatLabel, 1, 0);
    grid->addWidget(OutputFormat, 1, 1);
    grid->addWidget(Label15, 1, 2);
    auto* quality = new QHBoxLayout;
    quality->addWidget(GifQualityList);
    quality->addWidget(JpegQualityList);
    quality->addWidget(PngQualityList);
    grid->addLayout(quality, 1, 3);
    grid->setColumnStretch(4, 1);
    grid->addWidget(AutoOutputOpen, 2, 0, 1, 5);
    return g;
}

void TSettingsWin::FillTemplateList() {
    // Rebuilds the drop-down from TemplateList, split at "\r\n" with empty lines dropped, so
    // "A\r\nB\r\n" gives the entries A and B. The signal blocker keeps clear() from running
    // FilenameTemplateChange with an empty text, and the typed template is put back afterwards.
    const QString text = FilenameTemplate->currentText();
    const QSignalBlocker block(FilenameTemplate);
    FilenameTemplate->clear();
    for (const QString& line : settings_.TemplateList.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        FilenameTemplate->addItem(line);
    FilenameTemplate->setCurrentText(text);
}

void TSettingsWin::FillFileGroups() {
    TProgramSettings& s = settings_;
    // An empty list gets two default templates. They are written into the settings themselves, so
    // they stay even if the dialog is cancelled.
    if (s.TemplateList.isEmpty())
        s.TemplateList = QStringLiteral("$Y-$M-$D_$H$N$S\r\n屏幕截图#####\r\n");
    // The stored template is set before FillTemplateList, which reads the current text and
    // restores it after rebuilding the entries.
    FilenameTemplate->setCurrentText(s.FilenameTemplate);
    FillTemplateList();
    // A serial below 1 shows as 1, the spin box's minimum.
    SNEdit->setValue(std::max(1, s.AutoSerial));
    OutputFolder->setText(s.AutoOutputFolder);
    // Out-of-range stored indexes show defaults: format index 3 (PNG) and GIF colour index 6
    // (256). The JPEG quality is set as text because that list is editable.
    OutputFormat->setCurrentIndex(s.AutoOutputFormat >= 0 && s.AutoOutputFormat <= 5 ? s.AutoOutputFormat
                                                                                     : 3);
    GifQualityList->setCurrentIndex(s.AutoGIFColor >= 0 && s.AutoGIFColor <= 6 ? s.AutoGIFColor : 6);
    JpegQualityList->setCurrentText(QString::number(s.AutoJPEGQuality));
    PngQualityList->setCurrentIndex(s.AutoPNG16M ? 1 : 0);
    AutoOutputOpen->setChecked(s.AutoOutputOpen);
    // Called directly to set the visibility, since setting an index or text that is already
    // current emits no change signal.
    OutputFormatChange();
    FilenameTemplateChange();
}

void TSettingsWin::OutputFormatChange() {
    // Indexes 1 (GIF), 2 (JPG) and 3 (PNG) each show their own list. GIF and PNG label it as
    // colours and JPG as quality. BMP, TIF and PDF (0, 4, 5) hide the label and all three lists.
    const int f = OutputFormat->currentIndex();
    const bool gif = f == 1, jpg = f == 2, png = f == 3;
    Label15->setText(gif || png ? QStringLiteral("颜色 :") : QStringLiteral("品质 :"));
    Label15->setVisible(gif || jpg || png);
    GifQualityList->setVisible(gif);
    JpegQualityList->setVisible(jpg);
    PngQualityList->setVisible(png);
}

void TSettingsWin::FilenameTemplateChange() {
    // The serial controls appear only when the template contains '#'; SNEditChange then decides
    // whether the reset button shows.
    const bool serial = FilenameTemplate->currentText().contains(QLatin1Char('#'));
    SNLabel->setVisible(serial);
    SNEdit->setVisible(serial);
    SNEditChange();
}

void TSettingsWin::SNEditChange() {
    // The reset button shows only when the template uses a serial and the value is not already 1.
    SNReset->setVisible(FilenameTemplate->currentText().contains(QLatin1Char('#')) &&
                        TrimControl(SNEdit->text()) != QStringLiteral("1"));
}

void TSettingsWin::SNResetClick() {
    SNEdit->setValue(1);
}

void TSettingsWin::FilenameHelpClick() {
    if (sv_.Inform)
        sv_.Inform(this, QString::fromUtf8(kTemplateHelp));
}

void TSettingsWin::BntTemplateListClick() {
    if (sv_.EditTemplateList && sv_.EditTemplateList(this))
        FillTemplateList();
}

void TSettingsWin::BntOutputFolderClick() {
    // Without a BrowseFolder service the button does nothing. The folder dialog starts in the
    // typed folder only when that folder exists, and otherwise gets an empty start.
    if (!sv_.BrowseFolder)
        return;
    const QString current = TrimControl(OutputFolder->text());
    const QString chosen = sv_.BrowseFolder(this, QFileInfo(current).isDir() ? current : QString());
    // An empty result means Cancel. The chosen folder gets a trailing backslash, the same form
    // StoreFileGroups stores.
    if (!chosen.isEmpty() && QFileInfo(chosen).isDir())
        OutputFolder->setText(AddTrailingBackslash(chosen));
}

bool TSettingsWin::StoreFileGroups() {
    TProgramSettings& s = settings_;
    // All checks come before any write. A template that is empty or contains '\', '/' or '*' is
    // refused. A typed folder that does not exist must be created after the user agrees. Each
    // refusal informs the user, focuses the field and returns false, so BntOKClick stores nothing.
    const QString tmpl = TrimControl(FilenameTemplate->currentText());
    if (tmpl.isEmpty() || tmpl.contains(QLatin1Char('\\')) || tmpl.contains(QLatin1Char('/')) ||
        tmpl.contains(QLatin1Char('*'))) {
        if (sv_.Inform)
            sv_.Inform(this, QStringLiteral("名称模版是空的或无效的!"));
        FilenameTemplate->setFocus();
        return false;
    }
    QString folder = TrimControl(OutputFolder->text());
    if (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        const QString question = ReplaceMessageArgs(
            QStringLiteral("输出文件夹 \"%1%\" 不存在。\r\r你要创建它吗？"), folder, QString(), QString());
        // A missing AskOkCancel service counts as Cancel.
        if (!sv_.AskOkCancel || !sv_.AskOkCancel(this, question)) {
            OutputFolder->setFocus();
            return false;
        }
        // mkpath's result is not used; the folder is checked again afterwards, so a failed
        // creation is reported through ShowError.
        QDir().mkpath(folder);
        if (!QFileInfo(folder).isDir()) {
            if (sv_.ShowError)
                sv_.ShowError(this, QStringLiteral("创建文件夹失败!"));
            OutputFolder->setFocus();
            return false;
        }
    }
    s.FilenameTemplate = tmpl;
    bool ok = false;
    // The spin box text is trimmed and parsed; a failed parse stores 1.
    const int serial = TrimControl(SNEdit->text()).toInt(&ok);
    s.AutoSerial = ok ? serial : 1;

    // An empty folder stays empty. If the capture destination was 3, it is reset to 0 and the
    // panel is told through DestinationChanged, because auto-save has no folder to write to.
    if (!folder.isEmpty()) {
        folder = AddTrailingBackslash(folder);
    } else if (s.CaptureDestination == 3) {
        s.CaptureDestination = 0;
        if (sv_.DestinationChanged)
            sv_.DestinationChanged();
    }
    s.AutoOutputFolder = folder;
    s.AutoOutputFormat = OutputFormat->currentIndex();
    s.AutoOutputOpen = AutoOutputOpen->isChecked();
    // Out-of-range values fall back to defaults after they are stored: format 3, JPEG quality 90
    // and GIF colour index 6. A typed quality of 5 or "abc" becomes 90.
    const int quality = TrimControl(JpegQualityList->currentText()).toInt(&ok);
    s.AutoJPEGQuality = ok ? quality : 90;
    s.AutoGIFColor = GifQualityList->currentIndex();
    s.AutoPNG16M = PngQualityList->currentIndex() == 1;
    if (s.AutoOutputFormat < 0 || s.AutoOutputFormat > 5)
        s.AutoOutputFormat = 3;
    if (s.AutoJPEGQuality < 10 || s.AutoJPEGQuality > 100)
        s.AutoJPEGQuality = 90;
    if (s.AutoGIFColor < 0 || s.AutoGIFColor > 6)
        s.AutoGIFColor = 6;
    return true;
}

void AddDefaultSettingsWinDialogs(SettingsWinServices& sv, TProgramSettings& settings) {
    // Fills only the services that are still empty, so a caller or test that set one keeps it.
    if (!sv.Inform)
        sv.Inform = [](QWidget* parent, const QString& text) {
            QMessageBox::information(parent, QStringLiteral("Zembrite Capture"), Shown(text));
        };
    if (!sv.ShowError)
        sv.ShowError = [](QWidget* parent, const QString& text) {
            QMessageBox::critical(parent, QStringLiteral("Zembrite Capture"), Shown(text));
        };
    if (!sv.AskOkCancel)
        sv.AskOkCancel = [](QWidget* parent, const QString& text) {
            return QMessageBox::question(parent, QStringLiteral("Zembrite Capture"), Shown(text),
                                         QMessageBox::Ok | QMessageBox::Cancel,
                                         QMessageBox::Ok) == QMessageBox::Ok;
        };
    if (!sv.BrowseFolder)
        sv.BrowseFolder = [](QWidget* parent, const QString& start) {
            QFileDialog dialog(parent, QStringLiteral("选择文件夹"), start);
            dialog.setFileMode(QFileDialog::Directory);
            dialog.setOption(QFileDialog::ShowDirsOnly);
            dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("输出文件夹"));
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
                return QString();
            return dialog.selectedFiles().constFirst();
        };
    if (!sv.ChooseColor)
        sv.ChooseColor = [](QWidget* parent, QColor& colour) {
            const QColor chosen = QColorDialog::getColor(colour, parent);
            if (!chosen.isValid())
                return false;
            colour = chosen;
            return true;
        };
    if (!sv.EditHotkey)
        sv.EditHotkey = [](QWidget* parent, int& modifiers, int& key) {
            THotkeyWin win(parent);
            win.Modifiers = modifiers;
            win.KeyCode = key;
            win.exec();
            if (!win.Accepted)
                return false;
            modifiers = win.Modifiers;
            key = win.KeyCode;
            return true;
        };
    if (!sv.EditTemplateList)
        sv.EditTemplateList = [&settings](QWidget* parent) {
            TFileTemplateWin win(settings, parent);
            win.exec();
            return win.Changed;
        };
}

} // namespace zc
