/*
 * Builds and checks the frames passed between two processes of the program: four magic bytes, a
 * big-endian 32-bit length and the payload. A request payload is a run of length-prefixed UTF-8
 * arguments; a reply payload is one exit-code byte then UTF-8 text. FrameReader collects one frame
 * as bytes arrive, checking magic, length bound and exact size. The decoders then check the
 * payload's contents.
 */
#include "platform/desktop/InstanceMessage.h"

#include <QStringDecoder>

#include <cstring>

namespace zc {
namespace {

// Big-endian: 300 becomes 00 00 01 2C.
void AppendLength(QByteArray& out, quint32 n) {
    out.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
}

// Needs four readable bytes at `p`; callers check this first.
quint32 ReadLength(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint32(u[0]) << 24 | quint32(u[1]) << 16 | quint32(u[2]) << 8 | quint32(u[3]);
}

// Takes only the four magic characters, not the string's NUL.
QByteArray Frame(const char* magic, const QByteArray& payload) {
    QByteArray out(magic, 4);
    AppendLength(out, quint32(payload.size()));
    return out + payload;
}

// Stateless, so each call stands alone. Invalid UTF-8 or a U+0000 is refused.
std::optional<QString> Utf8(const QByteArray& bytes) {
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decode(bytes);
    if (decode.hasError() || text.contains(QChar(0)))
        return std::nullopt;
    return text;
}

} // namespace

// Example: {"-a","xy"} gives a 12-byte payload (00 00 00 02 '-' 'a' 00 00 00 02 'x' 'y') and a
// 20-byte frame. No bounds are enforced here; the decoder enforces them.
QByteArray EncodeRequest(const QStringList& arguments) {
    QByteArray payload;
    for (const QString& a : arguments) {
        const QByteArray bytes = a.toUtf8();
        AppendLength(payload, quint32(bytes.size()));
        payload += bytes;
    }
    return Frame(kRequestMagic, payload);
}

// Only the low byte is kept: 256 becomes 0, -1 becomes 255. Text is cut so the payload stays
// within kMaxReplyPayload.
QByteArray EncodeReply(int exitCode, const QString& text) {
    QByteArray payload(1, char(exitCode & 0xff));
    payload += text.toUtf8().left(kMaxReplyPayload - 1);
    return Frame(kReplyMagic, payload);
}

FrameReader::State FrameReader::Feed(const QByteArray& bytes) {
    // After Complete or Invalid, empty input leaves the state unchanged; any further byte makes it
    // Invalid.
    if (state_ != State::NeedMore)
        return state_ = bytes.isEmpty() ? state_ : State::Invalid;
    buffer_ += bytes;
    // The magic is checked byte by byte, so a foreign client is refused at its first byte.
    const qsizetype magicSeen = std::min<qsizetype>(buffer_.size(), 4);
    if (std::memcmp(buffer_.constData(), magic_, size_t(magicSeen)) != 0)
        return state_ = State::Invalid;
    if (buffer_.size() < kFrameHeader)
        return state_;
    const quint32 length = ReadLength(buffer_.constData() + 4);
    // A declared length above the bound is refused at once rather than waited for.
    if (length > quint32(maxPayload_))
        return state_ = State::Invalid;
    const qsizetype total = kFrameHeader + qsizetype(length);
    if (buffer_.size() < total)
        return state_;
    // One connection carries one frame, so extra bytes invalidate it.
    if (buffer_.size() > total)
        return state_ = State::Invalid;
    payload_ = buffer_.mid(kFrameHeader);
    buffer_.clear();
    return state_ = State::Complete;
}

std::optional<QStringList> DecodeRequestPayload(const QByteArray& payload) {
    if (payload.size() > kMaxRequestPayload)
        return std::nullopt;
    QStringList out;
    qsizetype at = 0;
    // Each argument needs its four length bytes. An empty payload ends with an empty list and is
    // refused; a zero-length argument is allowed.
    while (at < payload.size()) {
        if (payload.size() - at < 4 || out.size() >= kMaxRequestArguments)
            return std::nullopt;
        const quint32 n = ReadLength(payload.constData() + at);
        at += 4;
        if (n > quint32(kMaxArgumentBytes) || qsizetype(n) > payload.size() - at)
            return std::nullopt;
        const std::optional<QString> text = Utf8(payload.mid(at, qsizetype(n)));
        if (!text)
            return std::nullopt;
        out << *text;
        at += qsizetype(n);
    }
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

std::optional<Reply> DecodeReplyPayload(const QByteArray& payload) {
    if (payload.isEmpty() || payload.size() > kMaxReplyPayload)
        return std::nullopt;
    const std::optional<QString> text = Utf8(payload.mid(1));
    if (!text)
        return std::nullopt;
    // Read unsigned, so byte 0xFF gives 255.
    return Reply{int(static_cast<unsigned char>(payload[0])), *text};
}

} // namespace zc
