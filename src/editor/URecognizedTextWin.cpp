#include "URecognizedTextWin.h"

#include "util/Guarded.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>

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
    showFrames_ = new QCheckBox(QStringLiteral("在图片上标出文字行"), this);
    showFrames_->setObjectName(QStringLiteral("ShowFramesCheck"));
    showFrames_->setChecked(true);
    auto* copy = new QPushButton(QStringLiteral("复制"), this);
    copy->setObjectName(QStringLiteral("BntCopy"));
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("BntClose"));
    connect(copy, &QPushButton::clicked, this, [this] { Guarded([&] { BntCopyClick(); }); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(showFrames_, &QCheckBox::toggled, this, [this] { Guarded([&] { ShowFramesCheckClick(); }); });
    // The line under the cursor is the one framed strongest, so a line in the box is found
    // on the picture.
    connect(edit_, &QPlainTextEdit::cursorPositionChanged, this, [this] { Guarded([&] { SendFrames(); }); });
    connect(edit_, &QPlainTextEdit::textChanged, this, [this] { Guarded([&] { SendFrames(); }); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(showFrames_);
    buttons->addStretch(1);
    buttons->addWidget(copy);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edit_, 1);
    layout->addWidget(note_);
    layout->addLayout(buttons);
    resize(480, 320);
}

void TRecognizedTextWin::ShowText(const QString& text, const QString& note, const QList<QRect>& frames) {
    frames_ = frames;
    showFrames_->setEnabled(!frames_.isEmpty());
    showFrames_->setToolTip(QString());
    edit_->setPlainText(text);
    note_->setText(note);
    note_->setVisible(!note.isEmpty());
    if (!placed_ && parentWidget()) {
        // First shown at the editor's lower right, not over the middle of the picture whose
        // lines it frames; where it goes afterwards is the user's choice.
        placed_ = true;
        const QRect editor = parentWidget()->window()->geometry();
        move(std::max(editor.left(), editor.right() - width() - 32),
             std::max(editor.top(), editor.bottom() - height() - 64));
    }
    show();
    raise();
    activateWindow();
    SendFrames();
}

QString TRecognizedTextWin::Text() const {
    return edit_->toPlainText();
}

void TRecognizedTextWin::PictureChanged() {
    if (frames_.isEmpty())
        return;
    frames_.clear();
    showFrames_->setEnabled(false);
    showFrames_->setToolTip(QStringLiteral("图片已改变，识别出的文字行不再对应图片"));
}

// What the box holds now, corrections included; the selected part when there is one.
void TRecognizedTextWin::BntCopyClick() {
    const QString selected =
        edit_->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    QApplication::clipboard()->setText(selected.isEmpty() ? Text() : selected);
}

void TRecognizedTextWin::ShowFramesCheckClick() {
    SendFrames();
}

void TRecognizedTextWin::SendFrames() {
    if (!isVisible() || !showFrames_->isChecked() || frames_.isEmpty()) {
        emit FramesChanged({}, -1);
        return;
    }
    // Lines added or removed by hand: the cursor's line no longer names a frame.
    const bool linesAsRead = edit_->document()->blockCount() == frames_.size();
    emit FramesChanged(frames_, linesAsRead ? edit_->textCursor().blockNumber() : -1);
}

void TRecognizedTextWin::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    emit FramesChanged({}, -1);
}

} // namespace zc
