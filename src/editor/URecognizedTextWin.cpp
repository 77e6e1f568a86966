#include "URecognizedTextWin.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zc {

TRecognizedTextWin::TRecognizedTextWin(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("RecognizedTextWin"));
    setWindowTitle(QStringLiteral("识别文字"));
    edit_ = new QPlainTextEdit(this);
    edit_->setObjectName(QStringLiteral("TextMemo"));
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("NoteLabel"));
    note_->setWordWrap(true);
    note_->hide();
    auto* copy = new QPushButton(QStringLiteral("复制"), this);
    copy->setObjectName(QStringLiteral("BntCopy"));
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("BntClose"));
    connect(copy, &QPushButton::clicked, this, [this] { BntCopyClick(); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(copy);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edit_, 1);
    layout->addWidget(note_);
    layout->addLayout(buttons);
    resize(480, 320);
}

void TRecognizedTextWin::ShowText(const QString& text, const QString& note) {
    edit_->setPlainText(text);
    note_->setText(note);
    note_->setVisible(!note.isEmpty());
    show();
    raise();
    activateWindow();
}

QString TRecognizedTextWin::Text() const {
    return edit_->toPlainText();
}

// What the box holds now, corrections included; the selected part when there is one.
void TRecognizedTextWin::BntCopyClick() {
    const QString selected =
        edit_->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    QApplication::clipboard()->setText(selected.isEmpty() ? Text() : selected);
}

} // namespace zc
