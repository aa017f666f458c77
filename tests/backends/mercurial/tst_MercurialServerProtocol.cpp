#include "backends/mercurial/MercurialServerProtocol.h"

#include <QTest>

#include <cstring>

using namespace tandril;
using namespace tandril::MercurialBackend::ServerProtocol;

Q_DECLARE_METATYPE(tandril::MercurialBackend::ServerProtocol::Read)

namespace {

QByteArray header(char channel, quint32 length) {
    return QByteArray(1, channel) + char(length >> 24) + char((length >> 16) & 0xff) +
           char((length >> 8) & 0xff) + char(length & 0xff);
}

QByteArray frame(char channel, const QByteArray& data) {
    return header(channel, quint32(data.size())) + data;
}

QByteArray result(qint32 status) {
    return frame('r', header(0, quint32(status)).mid(1));
}

const QByteArray greeting =
    frame('o', "capabilities: getencoding runcommand\nencoding: UTF-8\npid: 31775\npgid: 30865");

// The captured bytes, handed out as asked; closed once they run out, as a server's output at its end.
struct Captured {
    QByteArray bytes;
    qsizetype at = 0;

    ByteSource source() {
        return [this](char* buffer, std::size_t size) {
            if (at + qsizetype(size) > bytes.size())
                return Read::closed;
            std::memcpy(buffer, bytes.constData() + at, size);
            at += qsizetype(size);
            return Read::ready;
        };
    }
};

} // namespace

class MercurialServerProtocolTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // What a client reads from a server's first bytes: only a greeting that names runcommand lets commands
    // run; anything another program or an extension wrote there first is not the protocol.
    void greetingIsRead_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Read>("expected");
        QTest::newRow("with runcommand") << greeting << Read::ready;
        QTest::newRow("without runcommand")
            << frame('o', "capabilities: getencoding\nencoding: UTF-8") << Read::invalid;
        QTest::newRow("runcommand only after the first line")
            << frame('o', "capabilities: getencoding\nrunning: runcommand") << Read::invalid;
        QTest::newRow("on the error channel")
            << frame('e', "capabilities: getencoding runcommand\n") << Read::invalid;
        QTest::newRow("text ahead of it") << "hello from an extension\n" + greeting << Read::invalid;
        QTest::newRow("longer than a greeting") << header('o', greetingLimit + 1) << Read::invalid;
        QTest::newRow("cut short") << greeting.left(20) << Read::closed;
        QTest::newRow("nothing") << QByteArray() << Read::closed;
    }

    void greetingIsRead() {
        QFETCH(QByteArray, bytes);
        QFETCH(Read, expected);
        Captured captured{bytes};
        QCOMPARE(readGreeting(captured.source()), expected);
    }

    // A command's answer as a server writes it: what is collected, what the client answers, and which bytes
    // end the conversation as no protocol.
    void commandIsAnswered_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Read>("expected");
        QTest::addColumn<QByteArray>("stdout");
        QTest::addColumn<QByteArray>("stderr");
        QTest::addColumn<qint32>("status");
        QTest::addColumn<int>("answers");
        QTest::newRow("output and result") << frame('o', "default\n") + result(0) << Read::ready
                                           << QByteArray("default\n") << QByteArray() << 0 << 0;
        QTest::newRow("output in frames, error, debug, status 1")
            << frame('o', "a\n") + frame('e', "warning\n") + frame('d', "debug\n") + frame('o', "b\n") +
                   result(1)
            << Read::ready << QByteArray("a\nb\n") << QByteArray("warning\n") << 1 << 0;
        QTest::newRow("negative status")
            << result(-1) << Read::ready << QByteArray() << QByteArray() << -1 << 0;
        QTest::newRow("I request") << header('I', 4096) + result(255) << Read::ready << QByteArray()
                                   << QByteArray() << 255 << 1;
        QTest::newRow("L requests") << header('L', 4096) + header('L', 4096) + result(0) << Read::ready
                                    << QByteArray() << QByteArray() << 0 << 2;
        QTest::newRow("unknown channel") << frame('o', "a\n") + frame('x', "b\n") + result(0) << Read::invalid
                                         << QByteArray("a\n") << QByteArray() << 0 << 0;
        QTest::newRow("short result")
            << frame('r', "\0\0\0") << Read::invalid << QByteArray() << QByteArray() << 0 << 0;
        QTest::newRow("long result") << frame('r', QByteArray(5, '\0')) << Read::invalid << QByteArray()
                                     << QByteArray() << 0 << 0;
        QTest::newRow("length beyond any answer") << header('o', frameLimit + 1) + "text" << Read::invalid
                                                  << QByteArray() << QByteArray() << 0 << 0;
        QTest::newRow("ends before the result")
            << frame('o', "a\n") + frame('o', "bcd").left(6) << Read::closed << QByteArray("a\n")
            << QByteArray() << 0 << 0;
    }

    void commandIsAnswered() {
        QFETCH(QByteArray, bytes);
        QFETCH(Read, expected);
        QFETCH(QByteArray, stdout);
        QFETCH(QByteArray, stderr);
        QFETCH(qint32, status);
        QFETCH(int, answers);
        Captured captured{bytes};
        QByteArrayList sent;
        CommandOutput output;
        const QByteArray command = *encodedCommand({QStringLiteral("branch")});
        QCOMPARE(converse(
                     captured.source(),
                     [&](const QByteArray& written) {
                         sent.append(written);
                         return true;
                     },
                     command, output),
                 expected);
        QCOMPARE(output.stdout, stdout);
        QCOMPARE(output.stderr, stderr);
        if (expected == Read::ready)
            QCOMPARE(output.status, status);
        QCOMPARE(sent.size(), 1 + answers);
        QCOMPARE(sent.front(), command);
        // Each input request gets the end of input: a length of nothing.
        for (qsizetype index = 1; index < sent.size(); ++index)
            QCOMPARE(sent[index], QByteArray(4, '\0'));
    }

    // The arguments of runcommand: one length ahead, NUL between; an argument that holds a NUL cannot be
    // sent and runs no command.
    void commandIsEncoded() {
        QCOMPARE(*encodedCommand({QStringLiteral("log"), QStringLiteral("-r"), QStringLiteral("ü")}),
                 QByteArray("runcommand\n\0\0\0\x09"
                            "log\0-r\0\xc3\xbc",
                            24));
        QCOMPARE(*encodedCommand({}), QByteArray("runcommand\n\0\0\0\0", 15));
        QVERIFY(!encodedCommand({QStringLiteral("log"), QString(QChar(0))}));
    }

    // A frame is read in slices as it arrives; what one holds is the whole of it.
    void longFrameIsReadWhole() {
        const QByteArray data(int(readSlice * 2 + 17), 'x');
        Captured captured{frame('o', data)};
        Frame read;
        QCOMPARE(readFrame(captured.source(), read), Read::ready);
        QCOMPARE(read.channel, 'o');
        QCOMPARE(read.data, data);
    }

    // After a command was given up, the bytes up to its result are skipped; a request for input means it
    // will not finish.
    void cancelledCommandIsSkipped_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Read>("expected");
        QTest::newRow("output, then result") << frame('o', "a") + frame('e', "b") + result(0) << Read::ready;
        QTest::newRow("input request") << header('I', 10) + result(0) << Read::closed;
        QTest::newRow("ends") << frame('o', "a") << Read::closed;
    }

    void cancelledCommandIsSkipped() {
        QFETCH(QByteArray, bytes);
        QFETCH(Read, expected);
        Captured captured{bytes};
        QCOMPARE(skipToResult(captured.source()), expected);
    }
};

QTEST_GUILESS_MAIN(MercurialServerProtocolTest)
#include "tst_MercurialServerProtocol.moc"
