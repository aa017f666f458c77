#pragma once

#include "model/Repository.h"

#include <QByteArray>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <optional>

// The command server's protocol, apart from any process: what a client reads and writes on the server's
// standard input and output. Every frame from the server is a channel letter and a big-endian length, and
// for the output channels that many bytes. The greeting on "o", then for "runcommand\n" "branch" its output
// and its result on "r":
//   "o\0\0\0K" "capabilities: getencoding runcommand\nencoding: UTF-8\npid: 31775\npgid: 30865"
//   "o\0\0\0\x08" "default\n"   "r\0\0\0\x04" "\0\0\0\0"
namespace tandril::MercurialBackend::ServerProtocol {

// What a read of the server's next bytes came to. invalid: bytes the protocol does not allow (no greeting,
// an unknown channel, a result of another size, a length beyond the limit).
enum class Read { ready, closed, cancelled, timedOut, unresponsive, invalid };

// Fills the buffer with exactly that many bytes, or says why it cannot.
using ByteSource = std::function<Read(char* buffer, std::size_t size)>;
// Writes all the bytes; false once the server can no longer take them.
using ByteSink = std::function<bool(const QByteArray& bytes)>;

// The greeting is a line of capabilities and a few more; a longer one is no greeting.
inline constexpr quint32 greetingLimit = 64 * 1024;
// More than any output that a read of ours lets through a server at once (hg writes one frame for each
// write, a file's whole text in one); a longer frame is taken for bytes that are no frame.
inline constexpr quint32 frameLimit = 256 * 1024 * 1024;
// A frame's bytes are read in slices of this, so what is held grows only with what has arrived.
inline constexpr quint32 readSlice = 1024 * 1024;

struct Frame {
    char channel = 0;
    quint32 length = 0;
    QByteArray data;
};

// One frame on a channel a client must know ('I', 'L') or that a command of ours writes on: output,
// error, debug output, the result. Text that something else wrote to the server's output (an extension's
// print at import) reads as an unknown channel, or as a length beyond the limit.
Read readFrame(const ByteSource& source, Frame& frame, quint32 limit = frameLimit);

// Reads the greeting: ready once it named runcommand.
Read readGreeting(const ByteSource& source);

// The command's arguments as runcommand takes them: joined by NUL, after their length; none when an
// argument holds a NUL itself.
std::optional<QByteArray> encodedCommand(const QStringList& arguments);

// Sends an encoded command and collects its answer up to its result; ready once the result came. An input
// request is answered with the end of input: --noninteractive keeps hg from asking, and should it ask all
// the same, nothing waits for a user.
Read converse(const ByteSource& source, const ByteSink& sink, const QByteArray& command,
              CommandOutput& output);

// Reads on after a command was given up, until its result (ready) or anything else that ends the wait.
Read skipToResult(const ByteSource& source);

} // namespace tandril::MercurialBackend::ServerProtocol
