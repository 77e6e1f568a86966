#pragma once
// Hands a message to the desktop's mail program through `xdg-email`, which opens its
// compose window with the files attached. Every value is one argument of its own and no
// shell is involved, so nothing in an address, subject or file name can change the command.
//
// xdg-email returns as soon as the mail program has been asked to compose, usually before
// that program has read the attachments: they must stay on disk after this returns.
#include <QString>
#include <QStringList>

namespace zc::platform {

struct MailRequest {
    QString subject, body;
    QStringList to, cc, bcc; // addresses
    QStringList attachments; // full paths
};

enum class MailStatus {
    Sent,              // the mail program has the message
    ProgramMissing,    // no xdg-email on PATH, or it could not be started
    NoMailProgram,     // xdg-email found no mail program to hand it to (its exit code 3)
    AttachmentMissing, // a file to attach does not exist (checked first; xdg-email's code 2)
    InvalidRecipient,  // an address that xdg-email would take for an option
    Failed,            // any other failure (syntax, the action failed, a crash)
};

// Runs `program` (xdg-email unless a test gives another) and waits for it, at most
// `timeoutMs`: some mail programs keep it waiting until their compose window closes, so a
// program still running then is left running and counts as Sent.
MailStatus SendMailThroughDesktop(const MailRequest& request,
                                  const QString& program = QStringLiteral("xdg-email"),
                                  int timeoutMs = 10000);

// The arguments given to xdg-email for `request`.
QStringList MailArguments(const MailRequest& request);

} // namespace zc::platform
