/*
 * Edits the list of file-name templates, which the settings hold as one text of lines each ended
 * by CR LF. FormShow loads the lines into TemplateList and clears Changed. The add, edit, remove
 * and move handlers change only the list widget and set Changed. Button6Click writes the list back
 * before accepting, and only when Changed is set. Text entry goes through AskText, which the
 * constructor points at an input box and which can be replaced; UpdateButtons keeps the buttons in
 * step with the current row after every change.
 */
#include "output/UFileTemplateWin.h"

#include "settings/UProgramSettings.h"
#include "util/Guarded.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace zc {

TFileTemplateWin::TFileTemplateWin(TProgramSettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
    setObjectName("FileTemplateWin");
    setWindowTitle(QStringLiteral("文件名称模版列表"));
    resize(341, 317);
    auto* layout = new QVBoxLayout(this);
    auto* label5 = new QLabel(QStringLiteral("提示:"), this);
    label5->setObjectName("Label5");
    auto* label4 = new QLabel(QStringLiteral("#  - 表示贯列阿拉伯序数字 \n$Y - 年,     $M - 月,     $D - 日\n"
                                             "$H - 时,      $N - 分,     $S - 秒"),
                              this);
    label4->setObjectName("Label4");
    layout->addWidget(label5);
    layout->addWidget(label4);

    auto* middle = new QHBoxLayout;
    TemplateList = new QListWidget(this);
    TemplateList->setObjectName("TemplateList");
    TemplateList->setSelectionMode(QAbstractItemView::SingleSelection);
    TemplateList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TemplateList->setMinimumWidth(225);
    middle->addWidget(TemplateList, 1);
    auto* side = new QVBoxLayout;
    // Makes one button; auto-default is turned off so that Enter goes to Button6, the only default
    // button, whichever button last had focus.
    auto button = [&](QPushButton*& b, const char* name, const QString& text, const QString& hint) {
        b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        if (!hint.isEmpty())
            b->setToolTip(hint);
        b->setAutoDefault(false);
    };
    button(BntExUp, "BntExUp", QStringLiteral("▲"), QStringLiteral("上移"));
    button(BntExDn, "BntExDn", QStringLiteral("▼"), QStringLiteral("下移"));
    button(BntAdd, "BntAdd", QStringLiteral("添加"), {});
    button(BntEdit, "BntEdit", QStringLiteral("编辑"), {});
    button(BntRemove, "BntRemove", QStringLiteral("移除"), {});
    for (QPushButton* b : {BntExUp, BntExDn, BntAdd, BntEdit, BntRemove})
        side->addWidget(b);
    side->addStretch();
    middle->addLayout(side);
    layout->addLayout(middle, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    button(Button6, "Button6", QStringLiteral("确定"), {});
    button(Button7, "Button7", QStringLiteral("取消"), {});
    Button6->setDefault(true);
    bottom->addWidget(Button6);
    bottom->addWidget(Button7);
    layout->addLayout(bottom);

    // The entered text is written back only on OK, so a cancelled box leaves the caller's text as
    // it was; the return value tells the handlers whether to go on.
    AskText = [this](const QString& title, const QString& prompt, QString& text) {
        bool ok = false;
        const QString answer = QInputDialog::getText(this, title, prompt, QLineEdit::Normal, text, &ok);
        if (ok)
            text = answer;
        return ok;
    };
    // Each signal runs its handler inside Guarded; currentRowChanged keeps the buttons in step
    // with every selection change, including those made by SelectRow.
    connect(TemplateList, &QListWidget::currentRowChanged, this,
            [this] { Guarded([&] { UpdateButtons(); }); });
    connect(TemplateList, &QListWidget::itemDoubleClicked, this,
            [this] { Guarded([&] { BntEditClick(); }); });
    connect(BntAdd, &QPushButton::clicked, this, [this] { Guarded([&] { BntAddClick(); }); });
    connect(BntEdit, &QPushButton::clicked, this, [this] { Guarded([&] { BntEditClick(); }); });
    connect(BntRemove, &QPushButton::clicked, this, [this] { Guarded([&] { BntRemoveClick(); }); });
    connect(BntExUp, &QPushButton::clicked, this, [this] { Guarded([&] { Move(-1); }); });
    connect(BntExDn, &QPushButton::clicked, this, [this] { Guarded([&] { Move(1); }); });
    connect(Button6, &QPushButton::clicked, this, [this] { Guarded([&] { Button6Click(); }); });
    connect(Button7, &QPushButton::clicked, this, &QDialog::reject); // Escape rejects too
    // Loads the list at construction, so a caller can read or change it before the dialog is
    // shown.
    FormShow();
}

void TFileTemplateWin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Guarded([&] {
        // Over the window that opened it (the editor, when one is open), else in the middle
        // of the screen it was opened on.
        QRect around;
        // A hidden parent, or no parent at all, falls back to a screen: the parent's own screen,
        // or the primary screen when there is no parent.
        if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr; owner && owner->isVisible())
            around = owner->frameGeometry();
        else if (QScreen* screen =
                     parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen())
            around = screen->availableGeometry();
        // An empty rectangle means no window or screen was found, and the dialog keeps the
        // position Qt gave it.
        if (!around.isEmpty())
            move(around.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    });
}

void TFileTemplateWin::FormShow() {
    TemplateList->clear();
    // SkipEmptyParts drops the empty piece after the final CR LF and any blank lines, so no empty
    // template appears.
    for (const QString& line : settings_.TemplateList.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        TemplateList->addItem(line);
    Changed = false;
    // The first row starts current, so Edit and Remove work at once; an empty list has no current
    // row, and UpdateButtons disables them.
    if (TemplateList->count() > 0)
        SelectRow(0);
    UpdateButtons();
}

void TFileTemplateWin::SelectRow(int row) {
    TemplateList->setCurrentRow(row);
    // A row out of range has no item; it is only made current, which selects nothing.
    if (QListWidgetItem* item = TemplateList->item(row)) {
        item->setSelected(true);
        TemplateList->scrollToItem(item);
    }
    TemplateList->setFocus();
}

void TFileTemplateWin::UpdateButtons() {
    const int row = TemplateList->currentRow();
    const bool selected = row >= 0;
    BntRemove->setEnabled(selected);
    BntEdit->setEnabled(selected);
    // Example: with three items and row 2 current, Up is enabled and Down is not; with row 0
    // current it is the other way round.
    BntExUp->setEnabled(selected && row > 0);
    BntExDn->setEnabled(selected && row < TemplateList->count() - 1);
}

void TFileTemplateWin::BntAddClick() {
    QString text;
    // Cancel, or text that is only blanks, adds nothing and leaves Changed as it was; otherwise
    // the trimmed text becomes the last row and is selected.
    if (!AskText(QStringLiteral("添加"), QStringLiteral("新建名称模版:"), text) || text.trimmed().isEmpty())
        return;
    TemplateList->addItem(text.trimmed());
    SelectRow(TemplateList->count() - 1);
    Changed = true;
}

void TFileTemplateWin::BntEditClick() {
    QListWidgetItem* item = TemplateList->currentItem();
    if (!item)
        return;
    QString text = item->text();
    // Also reached by a double-click; the box starts with the current text, and a blank answer
    // keeps the old one.
    if (!AskText(QStringLiteral("编辑"), QStringLiteral("更改名称模版:"), text) || text.trimmed().isEmpty())
        return;
    item->setText(text.trimmed());
    Changed = true;
}

void TFileTemplateWin::BntRemoveClick() {
    const int row = TemplateList->currentRow();
    if (row < 0)
        return;
    // Example: removing the last of three rows (row 2) selects row 1; removing row 0 selects row
    // 0, which now holds the former second item.
    const bool wasLast = row == TemplateList->count() - 1;
    delete TemplateList->takeItem(row);
    if (TemplateList->count() > 0)
        SelectRow(wasLast ? row - 1 : row);
    Changed = true;
    // Called directly because an emptied list has no row to select, and the buttons must still be
    // disabled.
    UpdateButtons();
}

void TFileTemplateWin::Move(int step) {
    const int row = TemplateList->currentRow(), to = row + step;
    // Steps that would leave the list, such as moving row 0 up, change nothing.
    if (row < 0 || to < 0 || to >= TemplateList->count())
        return;
    // takeItem hands the item over without deleting it, so the same item, text included, goes back
    // in at the target row.
    QListWidgetItem* item = TemplateList->takeItem(row);
    TemplateList->insertItem(to, item);
    SelectRow(to);
    Changed = true;
    UpdateButtons();
}

void TFileTemplateWin::Button6Click() {
    if (Changed) {
        QString text;
        // Every line gets its own CR LF, the last one included; FormShow's split reads this back
        // without an empty entry.
        for (int i = 0; i < TemplateList->count(); ++i)
            text += TemplateList->item(i)->text() + QStringLiteral("\r\n");
        settings_.TemplateList = text;
    }
    accept();
}

} // namespace zc
