#include "backends/mercurial/MercurialServerProtocol.h"

#include <QtEndian>

#include <algorithm>
#include <array>

namespace tandril::MercurialBackend::ServerProtocol {
namespace {

QByteArray bigEndian(quint32 value) {
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

quint32 fromBigEndian(const char* bytes) {
    return qFromBigEndian<quint32>(bytes);
}

// "capabilities: getencoding runcommand\nencoding: UTF-8\npid: 31775\npgid: 30865" on the output channel.
bool isGreeting(const Frame& hello) {
    if (hello.channel != 'o' || !hello.data.startsWith("capabilities:"))
        return false;
    const QByteArray capabilities = hello.data.left(hello.data.indexOf('\n')).mid(13);
    return capabilities.split(' ').contains("runcommand");
}

} // namespace

Read readFrame(const ByteSource& source, Frame& frame, quint32 limit) {
    std::array<char, 5> header{};
    if (const Read read = source(header.data(), header.size()); read != Read::ready)
        return read;
    frame.channel = header[0];
    frame.length = fromBigEndian(header.data() + 1);
    frame.data.clear();
    switch (frame.channel) {
    case 'I':
    case 'L':
        // Input requests carry the most they want to read, no data.
        return Read::ready;
    case 'r':
        if (frame.length != 4)
            return Read::invalid;
        break;
    case 'o':
    case 'e':
    case 'd':
        if (frame.length > limit)
            return Read::invalid;
        break;
    default:
        return Read::invalid;
    }
    while (frame.data.size() < qsizetype(frame.length)) {
        const qsizetype held = frame.data.size();
        const quint32 slice = std::min<quint32>(readSlice, frame.length - quint32(held));
        frame.data.resize(held + slice);
        if (const Read read = source(frame.data.data() + held, slice); read != Read::ready)
            return read;
    }
    return Read::ready;
}

Read readGreeting(const ByteSource& source) {
    Frame hello;
    const Read read = readFrame(source, hello, greetingLimit);
    if (read == Read::ready && !isGreeting(hello))
        return Read::invalid;
    return read;
}

std::optional<QByteArray> encodedCommand(const QStringList& arguments) {
    QByteArray joined;
    for (qsizetype index = 0; index < arguments.size(); ++index) {
        if (index > 0)
            joined += '\0';
        const QByteArray argument = arguments[index].toUtf8();
        if (argument.contains('\0'))
            return std::nullopt;
        joined += argument;
    }
    return "runcommand\n" + bigEndian(quint32(joined.size())) + joined;
}

Read converse(const ByteSource& source, const ByteSink& sink, const QByteArray& command,
              CommandOutput& output) {
    if (!sink(command))
        return Read::closed;
    Frame frame;
    for (;;) {
        if (const Read read = readFrame(source, frame); read != Read::ready)
            return read;
        switch (frame.channel) {
        case 'o':
            output.stdout += frame.data;
            break;
        case 'e':
            output.stderr += frame.data;
            break;
        case 'r':
            output.status = qint32(fromBigEndian(frame.data.constData()));
            return Read::ready;
        case 'I':
        case 'L':
            if (!sink(bigEndian(0)))
                return Read::closed;
            break;
        default:
            break;
        }
    }
}

Read skipToResult(const ByteSource& source) {
    Frame frame;
    for (;;) {
        if (const Read read = readFrame(source, frame); read != Read::ready)
            return read;
        if (frame.channel == 'r')
            return Read::ready;
        // It asks for input that nobody will give: it is not about to finish.
        if (frame.channel == 'I' || frame.channel == 'L')
            return Read::closed;
    }
}

} // namespace tandril::MercurialBackend::ServerProtocol
