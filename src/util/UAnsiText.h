#pragma once
// Code page 936 (GBK) at the file boundary. In memory every text is a QString;
// the settings streams and every other ANSI text carry CP936 bytes.
#include <QByteArray>
#include <QString>

namespace zc {

// Decodes CP936 bytes. Invalid sequences become U+FFFD rather than failing.
QString AnsiToUnicode(QByteArrayView bytes);
// Encodes to CP936. Characters the code page lacks become '?'.
QByteArray UnicodeToAnsi(const QString& text);
// True when every character of the text exists in CP936.
bool IsAnsiRepresentable(const QString& text);

} // namespace zc
