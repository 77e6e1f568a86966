#include "platform/desktop/MailSender.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace zc::platform {

QStringList MailArguments(const MailRequest& r) {
    QStringList args{QStringLiteral("--utf8")};
    // xdg-email reads the word after each of these options as its value, whatever it holds.
    for (const QString& a : r.cc)
        args << QStringLiteral("--cc") << a;
    for (const QString& a : r.bcc)
        args << QStringLiteral("--bcc") << a;
    if (!r.subject.isEmpty())
        args << QStringLiteral("--subject") << r.subject;
    if (!r.body.isEmpty())
        args << QStringLiteral("--body") << r.body;
    for (const QString& f : r.attachments)
        args << QStringLiteral("--attach") << f;
    args << r.to;
    return args;
}

MailStatus SendMailThroughDesktop(const MailRequest& r, const QString& program, int timeoutMs) {
    // A bare address is read as an option when it starts with "-" ("--attach" would attach
    // whatever came next); an address is never written so.
    for (const QStringList* list : {&r.to, &r.cc, &r.bcc})
        for (const QString& a : *list)
            if (a.trimmed().isEmpty() || a.startsWith(QLatin1Char('-')))
                return MailStatus::InvalidRecipient;
    for (const QString& f : r.attachments)
        if (!QFileInfo(f).isFile())
            return MailStatus::AttachmentMissing;
    const QString path =
        program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return MailStatus::ProgramMissing;

    auto* process = new QProcess;
    process->setProgram(path);
    process->setArguments(MailArguments(r));
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start();
    if (!process->waitForStarted(5000)) {
        delete process;
        return MailStatus::ProgramMissing;
    }
    if (!process->waitForFinished(timeoutMs)) {
        // Still composing: let it run, and let its object go when it ends.
        if (QCoreApplication* app = QCoreApplication::instance()) {
            process->setParent(app);
            QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        }
        return MailStatus::Sent;
    }
    const bool crashed = process->exitStatus() != QProcess::NormalExit;
    const int code = process->exitCode();
    delete process;
    if (crashed)
        return MailStatus::Failed;
    switch (code) {
    case 0:
        return MailStatus::Sent;
    case 2:
        return MailStatus::AttachmentMissing;
    case 3:
        return MailStatus::NoMailProgram;
    default:
        return MailStatus::Failed;
    }
}

} // namespace zc::platform
