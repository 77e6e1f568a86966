// Qt's own dialogs and buttons speak Chinese once the translations are installed.
#include "app/Translations.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// True when any character lies in 0x4e00–0x9fff, the CJK Unified Ideographs block, which holds the
// common Chinese characters.
bool HasChinese(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x4e00 && c.unicode() <= 0x9fff)
            return true;
    return false;
}

TEST(Translations, StandardButtonsAndTheFileDialogAreChinese) {
    // Installed before the message box and file dialog are built, because their texts are set as
    // they are created.
    ASSERT_TRUE(zc::InstallQtChineseTranslations(*qApp));
    QMessageBox box(QMessageBox::Question, QStringLiteral("Zembrite Capture"), QStringLiteral("保存?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_TRUE(box.button(QMessageBox::Yes)->text().startsWith(QStringLiteral("是")));
    EXPECT_TRUE(box.button(QMessageBox::No)->text().startsWith(QStringLiteral("否")));
    EXPECT_TRUE(box.button(QMessageBox::Cancel)->text().startsWith(QStringLiteral("取消")));

    QFileDialog dialog;
    // The non-native dialog is Qt's own widget tree, which is where a child named fileNameLabel
    // exists to be checked.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const QLabel* name = dialog.findChild<QLabel*>(QStringLiteral("fileNameLabel"));
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(HasChinese(name->text())) << name->text().toStdString();
}

} // namespace
