/*
 * Builds the caption prompt with a fixed layout. Each time it is shown it resets Accepted, centres
 * itself on its screen, comes to the front and focuses the text. An event filter on the text turns
 * Ctrl+A into select-all and Ctrl+D into clearing the selection, and keeps either key from typing.
 * OK sets Accepted before closing; the caller then reads CaptionValue, which ends every line with
 * CR LF.
 */
#include "effects/UMultilineInput.h"

#include "platform/desktop/WindowInput.h"
#include "util/Guarded.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>

namespace zc {

TMyMultilineInput::TMyMultilineInput(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("MyMultilineInput"));
    setWindowTitle(QStringLiteral("题注"));
    setFixedSize(550, 250);
    Label1 = new QLabel(QStringLiteral("输入此次捕捉的说明 :"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(12, 10, 526, 20);
    CaptionText = new QPlainTextEdit(this);
    CaptionText->setObjectName(QStringLiteral("CaptionText"));
    CaptionText->setGeometry(12, 34, 526, 166);
    CaptionText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    CaptionText->installEventFilter(this);
    BntOptions = new QPushButton(QStringLiteral("选项"), this);
    BntOptions->setObjectName(QStringLiteral("BntOptions"));
    BntOptions->setGeometry(12, 212, 90, 28);
    BntOK = new QPushButton(QStringLiteral("添加题注"), this);
    BntOK->setObjectName(QStringLiteral("BntOK"));
    BntOK->setGeometry(352, 212, 90, 28);
    // Neither button reacts to Enter as a default, so only a click on OK adds the caption.
    BntOK->setDefault(false);
    BntOK->setAutoDefault(false);
    BntCancel = new QPushButton(QStringLiteral("取消"), this);
    BntCancel->setObjectName(QStringLiteral("BntCancel"));
    BntCancel->setGeometry(448, 212, 90, 28);
    BntCancel->setAutoDefault(false);
    connect(BntOK, &QPushButton::clicked, this, [this] { Guarded([&] { BntOKClick(); }); });
    connect(BntCancel, &QPushButton::clicked, this, &QDialog::reject); // Esc rejects too
    connect(BntOptions, &QPushButton::clicked, this, [this] { Guarded([&] { BntOptionsClick(); }); });
}

QString TMyMultilineInput::CaptionValue() const {
    const QString text = CaptionText->toPlainText();
    if (text.isEmpty())
        return QStringLiteral("~");
    // "a\nb" becomes "a\r\nb\r\n"; a text ending in a newline, such as "a\n", gives "a\r\n\r\n"
    // because split leaves an empty last piece.
    QString out;
    for (const QString& line : text.split(QLatin1Char('\n')))
        out += line + QStringLiteral("\r\n");
    return out;
}

void TMyMultilineInput::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Guarded([&] {
        // Reset on every show, so a dialog shown again does not report an earlier OK.
        Accepted = false;
        // Without a caption settings dialog to open, the button would do nothing.
        BntOptions->setVisible(bool(ShowOptions));
        // screen() can be null before the window is placed; the primary screen is used then.
        if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
            move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
        // It may come up after a hot-key capture, while another program is in front.
        ForceForegroundWindow(this);
        CaptionText->setFocus();
    });
}

bool TMyMultilineInput::eventFilter(QObject* watched, QEvent* event) {
    if (watched == CaptionText && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only Ctrl with no other modifier matches, so Ctrl+Shift+A and the like reach the text as
        // usual.
        const bool ctrlOnly = (key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier |
                                                   Qt::MetaModifier)) == Qt::ControlModifier;
        if (ctrlOnly && (key->key() == Qt::Key_A || key->key() == Qt::Key_D)) {
            Guarded([&] {
                if (key->key() == Qt::Key_A) {
                    CaptionText->selectAll();
                } else {
                    QTextCursor c = CaptionText->textCursor();
                    c.clearSelection(); // the caret stays where it is
                    CaptionText->setTextCursor(c);
                }
            });
            return true; // the key types nothing
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TMyMultilineInput::BntOKClick() {
    // Set before accept, so it is already true when exec returns.
    Accepted = true;
    accept();
}

void TMyMultilineInput::BntOptionsClick() {
    if (ShowOptions)
        ShowOptions(this);
    // The focus goes back to the text only while the application is still active, so it is not
    // taken back from another program.
    if (QGuiApplication::applicationState() == Qt::ApplicationActive)
        CaptionText->setFocus();
}

} // namespace zc
