#pragma once
// The messages a second process sends the running one besides "Show Me": a capture request
// (its arguments) and the answer to it (an exit code and a text). Each travels as a frame:
// four magic bytes, the payload's length (4 bytes, big-endian) and the payload. Frames are
// bounded and checked field by field; anything else is refused. No sockets here.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace zc {

// "Show Me" begins with 'S'; the frames begin with 'Z', so a reader knows after one byte.
inline constexpr char kRequestMagic[] = "ZCRQ";
inline constexpr char kReplyMagic[] = "ZCRE";
inline constexpr int kFrameHeader = 8;
inline constexpr int kMaxRequestPayload = 64 * 1024;
inline constexpr int kMaxRequestArguments = 32;
inline constexpr int kMaxArgumentBytes = 8 * 1024;
// Room for a page of recognised text; the reply comes from the user's own program.
inline constexpr int kMaxReplyPayload = 1024 * 1024;

QByteArray EncodeRequest(const QStringList& arguments);
QByteArray EncodeReply(int exitCode, const QString& text);

struct Reply {
    int ExitCode = 0;
    QString Text;
};

// Reads one frame as its bytes arrive.
class FrameReader {
  public:
    enum class State { NeedMore, Complete, Invalid };
    // `magic`: kRequestMagic or kReplyMagic.
    FrameReader(const char* magic, int maxPayload) : magic_(magic), maxPayload_(maxPayload) {}
    // Takes the next bytes; Complete once the whole frame is in (bytes after it are refused).
    State Feed(const QByteArray& bytes);
    State Current() const { return state_; }
    const QByteArray& Payload() const { return payload_; }

  private:
    const char* magic_;
    int maxPayload_;
    QByteArray buffer_;
    QByteArray payload_;
    State state_ = State::NeedMore;
};

// The arguments of a request payload; none when a field is out of bounds, the lengths do
// not add up or a text is not UTF-8.
std::optional<QStringList> DecodeRequestPayload(const QByteArray& payload);
std::optional<Reply> DecodeReplyPayload(const QByteArray& payload);

} // namespace zc
