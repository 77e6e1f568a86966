#pragma once
// A mail message handed to the desktop's mail program, which opens its compose window with
// the files attached. The message model and the result codes are those of Simple MAPI, the
// interface this component was first written against; the hand-over itself goes through
// xdg-email (platform/desktop/MailSender).
//
// Result codes set in LastError by Send:
//   0  the mail program has the message
//   2  "General MAPI failure": xdg-email failed otherwise (bad arguments, its action failed,
//      it crashed)
//   11 "Attachment not found": a file to attach is missing (also a path cut short, below)
//   25 "Invalid recipients": an empty address, or one beginning with "-"
//   26 "不支持": no xdg-email, or no mail program behind it
// A send that would need what xdg-email cannot do is not refused: the compose window always
// opens (as with EditDialog on), recipients are not resolved against an address book
// (ResolveNames), and RequestReceipt, SenderName and SenderAddress are not passed on.
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace zc {

enum class MapiRecipientClass { To = 1, Cc = 2, Bcc = 3 };

inline constexpr int kMapiLogonUi = 1, kMapiNewSession = 2, kMapiDialog = 8;
// Paths, file names, names and addresses are limited to this many bytes (UTF-8).
inline constexpr int kMapiStringBytes = 256;

struct MapiRecipient {
    MapiRecipientClass recipClass = MapiRecipientClass::To;
    QString name, address;
};
struct MapiFile {
    QString pathName, fileName;
};
struct MapiMessage {
    QString subject, noteText;
    std::vector<MapiRecipient> recipients;
    std::vector<MapiFile> files;
    int sendFlags = 0; // kMapiLogonUi, kMapiDialog, kMapiNewSession as Simple MAPI would get them
};

class TMAPIMail {
  public:
    QString Subject;
    QString Body;
    // One address a line; "CC:" or "BCC:" in front (any case) makes it a copy or blind copy.
    QStringList Recipients;
    QStringList Attachments;     // full paths
    QStringList AttachmentNames; // display names; missing ones are the paths' file names
    bool EditDialog = true;
    bool ResolveNames = false;
    bool RequestReceipt = false;
    QString SenderName, SenderAddress;

    int LastError = 0;

    // Hands the message over; true when LastError is 0.
    bool Send();
    MapiMessage BuildMessage() const;

    // Replaces the mail program (tests); returns a result code as listed above. The
    // platform's by default.
    std::function<int(const MapiMessage&)> Transport;
};

// The class of one recipient line and its text without the prefix.
MapiRecipientClass ClassifyRecipient(const QString& line, QString* text);
// `s` cut to at most kMapiStringBytes bytes of UTF-8, at a character boundary.
QString TruncateMapiString(const QString& s);
QString MapiErrorText(int code);
// Hands `message` to xdg-email; the result code as listed above.
int SendThroughDesktop(const MapiMessage& message, const QString& program = QStringLiteral("xdg-email"));

} // namespace zc
