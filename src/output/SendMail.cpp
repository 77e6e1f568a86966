/*
 * Turns a TMAPIMail into a MapiMessage and hands it on. BuildMessage cuts every path, name and
 * address to kMapiStringBytes and splits recipient lines into To, Cc and Bcc. Send passes the
 * message to Transport when set, else to SendThroughDesktop. SendThroughDesktop rebuilds it as a
 * platform MailRequest and maps its status to a Simple MAPI code, which Send keeps in LastError.
 * MapiErrorText turns such a code into text.
 */
#include "output/SendMail.h"

#include "platform/desktop/MailSender.h"

#include <QFileInfo>

namespace zc {

MapiRecipientClass ClassifyRecipient(const QString& line, QString* text) {
    // The prefix test ignores case but not spaces: "cc:ann@x" gives Cc and "ann@x", while "
    // cc:ann@x" stays To.
    if (line.left(3).toUpper() == QLatin1String("CC:")) {
        *text = line.mid(3);
        return MapiRecipientClass::Cc;
    }
    if (line.left(4).toUpper() == QLatin1String("BCC:")) {
        *text = line.mid(4);
        return MapiRecipientClass::Bcc;
    }
    *text = line;
    return MapiRecipientClass::To;
}

QString TruncateMapiString(const QString& s) {
    if (s.toUtf8().size() <= kMapiStringBytes)
        return s;
    int bytes = 0, i = 0;
    while (i < s.size()) {
        // A surrogate pair is one character of four bytes; never split it.
        const bool pair = s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate();
        const ushort u = s.at(i).unicode();
        // UTF-8 length of one UTF-16 unit: below 0x80 one byte, below 0x800 two, else three.
        const int len = pair ? 4 : u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
        // 100 characters of three bytes each (300 bytes) stop at 85, at 255 bytes, since the 86th
        // would reach 258.
        if (bytes + len > kMapiStringBytes)
            break;
        bytes += len;
        i += pair ? 2 : 1;
    }
    return s.left(i);
}

MapiMessage TMAPIMail::BuildMessage() const {
    MapiMessage m;
    m.subject = Subject;
    m.noteText = Body;
    for (int i = 0; i < Attachments.size(); ++i) {
        MapiFile f;
        f.pathName = TruncateMapiString(Attachments[i]);
        // A missing or empty display name falls back to the path's file name, which is then cut to
        // the limit.
        const QString name = i < AttachmentNames.size() && !AttachmentNames[i].isEmpty()
                                 ? AttachmentNames[i]
                                 : QFileInfo(Attachments[i]).fileName();
        f.fileName = TruncateMapiString(name);
        m.files.push_back(f);
    }
    for (const QString& line : Recipients) {
        MapiRecipient r;
        QString text;
        r.recipClass = ClassifyRecipient(line, &text);
        // Name and address both get the text without its prefix.
        r.name = r.address = TruncateMapiString(text);
        m.recipients.push_back(r);
    }
    // No profile to log on with: the mail system is asked to open a session itself.
    m.sendFlags = kMapiLogonUi | (EditDialog ? kMapiDialog : 0) | (kMapiLogonUi | kMapiNewSession);
    return m;
}

int SendThroughDesktop(const MapiMessage& m, const QString& program) {
    platform::MailRequest r;
    r.subject = m.subject;
    r.body = m.noteText;
    for (const MapiRecipient& rc : m.recipients) {
        // Addresses are trimmed here, so text after a "CC: " prefix loses its leading space.
        const QString a = rc.address.trimmed();
        (rc.recipClass == MapiRecipientClass::Cc    ? r.cc
         : rc.recipClass == MapiRecipientClass::Bcc ? r.bcc
                                                    : r.to)
            << a;
    }
    for (const MapiFile& f : m.files)
        r.attachments << f.pathName;
    // Failed ends at the final return of 2.
    switch (platform::SendMailThroughDesktop(r, program)) {
    case platform::MailStatus::Sent:
        return 0;
    case platform::MailStatus::AttachmentMissing:
        return 11;
    case platform::MailStatus::InvalidRecipient:
        return 25;
    case platform::MailStatus::ProgramMissing:
    case platform::MailStatus::NoMailProgram:
        return 26;
    case platform::MailStatus::Failed:
        break;
    }
    return 2;
}

bool TMAPIMail::Send() {
    // The message is built fresh on each call, so fields changed between sends take effect.
    const MapiMessage m = BuildMessage();
    try {
        LastError = Transport ? Transport(m) : SendThroughDesktop(m);
    } catch (...) {
        // A throwing transport counts as a general failure.
        LastError = 2;
    }
    return LastError == 0;
}

QString MapiErrorText(int code) {
    // Codes without a case, such as 0 or 7, get the unknown-code text with the number.
    switch (code) {
    case 1:
        return QStringLiteral("用户已要求取消");
    case 2:
        return QStringLiteral("General MAPI failure");
    case 3:
        return QStringLiteral("Logon failure");
    case 4:
        return QStringLiteral("磁盘已满");
    case 5:
        return QStringLiteral("Insufficient memory");
    case 6:
        return QStringLiteral("Access denied");
    case 8:
        return QStringLiteral("Too many sessions");
    case 9:
        return QStringLiteral("Too many files open");
    case 10:
        return QStringLiteral("Too many recipients");
    case 11:
        return QStringLiteral("Attachment not found");
    case 12:
        return QStringLiteral("Failed to open attachment");
    case 13:
        return QStringLiteral("Failed to write attachment");
    case 14:
        return QStringLiteral("Unknown recipient");
    case 15:
        return QStringLiteral("Invalid recipient type");
    case 16:
        return QStringLiteral("No messages");
    case 17:
        return QStringLiteral("Invalid message");
    case 18:
        return QStringLiteral("Text too large.");
    case 19:
        return QStringLiteral("Invalid session");
    case 20:
        return QStringLiteral("Type not supported");
    case 21:
        return QStringLiteral("Ambiguous recipient");
    case 22:
        return QStringLiteral("Message in use");
    case 23:
        return QStringLiteral("Network failure");
    case 24:
        return QStringLiteral("Invalid edit fields");
    case 25:
        return QStringLiteral("Invalid recipients");
    case 26:
        return QStringLiteral("不支持");
    default:
        return QStringLiteral("未知错误代码: ") + QString::number(code);
    }
}

} // namespace zc
