#include "backends/mercurial/MercurialBackend.h"
#include "support/FailureText.h"
#include "support/ScratchRepository.h"

#include <QFile>
#include <QTest>

using namespace tandril;
using tandril::test::failureText;
using tandril::test::ScratchRepository;

namespace {

const QString address = "https://example.com/repo";

// What Mercurial itself reads from the repository's configuration.
QString hgConfig(const ScratchRepository& repository, const QString& name) {
    return QString::fromUtf8(MercurialBackend::run({"showconfig", name}, repository.path(), {0, 1}).stdout)
        .trimmed();
}

} // namespace

class MercurialConfigTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void settingConfigValue_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        const QString entry = "default = " + address + "\n";
        QTest::newRow("empty") << ""
                               << "[paths]\n" + entry;
        QTest::newRow("section absent") << "[ui]\nusername = Ann"
                                        << "[ui]\nusername = Ann\n\n[paths]\n" + entry;
        QTest::newRow("section absent, last line empty") << "[ui]\nusername = Ann\n\n"
                                                         << "[ui]\nusername = Ann\n\n[paths]\n" + entry;
        QTest::newRow("entry replaced, indentation too") << "[paths]\n  default=old\nother = x\n"
                                                         << "[paths]\n" + entry + "other = x\n";
        QTest::newRow("only comments name the key")
            << "[paths]\n#default = a\n;default = b\n\n[ui]\nx = 1\n"
            << "[paths]\n#default = a\n;default = b\n\n" + entry + "[ui]\nx = 1\n";
        QTest::newRow("two sections, the entry in the first")
            << "[paths]\ndefault = old\n[ui]\nx = 1\n[paths]\nother = y\n"
            << "[paths]\n" + entry + "[ui]\nx = 1\n[paths]\nother = y\n";
        // Mercurial keeps the last value it reads.
        QTest::newRow("two sections, both with the entry") << "[paths]\ndefault = a\n[paths]\ndefault = b\n"
                                                           << "[paths]\ndefault = a\n[paths]\n" + entry;
        QTest::newRow("two sections, no entry") << "[paths]\nx = 1\n[paths]\ny = 2\n"
                                                << "[paths]\nx = 1\n" + entry + "[paths]\ny = 2\n";
        // Mercurial's names have letter case: "[Paths]" and "Default" are other names.
        QTest::newRow("other letter case") << "[Paths]\nDefault = old\n"
                                           << "[Paths]\nDefault = old\n\n[paths]\n" + entry;
        QTest::newRow("CRLF with continuation line") << "[paths]\r\nfoo = a\r\n  b\r\ndefault = old\r\n"
                                                     << "[paths]\nfoo = a\n  b\n" + entry;
        QTest::newRow("carriage returns only") << "[ui]\rx = 1\r[paths]\rdefault = old\r"
                                               << "[ui]\nx = 1\n[paths]\n" + entry;
        QTest::newRow("no final newline") << "[paths]\ndefault = old"
                                          << "[paths]\n" + entry;
        QTest::newRow("old value's continuation dropped")
            << "[paths]\ndefault = old\n  more\n# note\n\tmore\nother = x\n"
            << "[paths]\n" + entry + "# note\nother = x\n";
        QTest::newRow("indented key continues the entry before it")
            << "[paths]\nfoo = a\n  default = b\n"
            << "[paths]\nfoo = a\n  default = b\n" + entry;
        QTest::newRow("other line separators are no breaks")
            << QString("[ui]\nx = a") + QChar(0x2028) + "b\n"
            << QString("[ui]\nx = a") + QChar(0x2028) + "b\n\n[paths]\n" + entry;
    }
    void settingConfigValue() {
        QFETCH(QString, text);
        QFETCH(QString, result);
        QCOMPARE(MercurialBackend::settingConfigValue(text, "paths", "default", address), result);

        ScratchRepository repository(RepositoryKind::mercurial);
        repository.write(".hg/hgrc", result.toUtf8());
        QCOMPARE(hgConfig(repository, "paths.default"), address);
    }

    void setDefaultPath_data() {
        QTest::addColumn<QByteArray>("hgrc");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("failure");
        const QString invalid =
            "Mercurial returned data that could not be read: enter a valid remote address";
        const QString lost =
            "Mercurial returned data that could not be read: the masked remote password could "
            "not be restored; enter the password again";
        QTest::newRow("missing file, trimmed") << QByteArray() << " \thttps://example.com/r\n"
                                               << "https://example.com/r"
                                               << "";
        QTest::newRow("masked, restored")
            << QByteArray("[paths]\ndefault = https://ann:s%2Fcret@example.com/old\n")
            << "https://ann:***@example.com/new"
            << "https://ann:s%2Fcret@example.com/new"
            << "";
        QTest::newRow("masked, stored without password")
            << QByteArray("[paths]\ndefault = https://example.com/old\n") << "https://ann:***@example.com/new"
            << "https://example.com/old" << lost;
        QTest::newRow("masked, other server")
            << QByteArray("[paths]\ndefault = https://ann:secret@example.com/old\n")
            << "https://ann:***@elsewhere.example/new"
            << "https://ann:secret@example.com/old" << lost;
        QTest::newRow("empty") << QByteArray() << "  "
                               << "" << invalid;
        for (const char16_t separator : {u'\n', u'\r', u'\v', u'\f', u'\u0085', u'\u2028', u'\u2029'}) {
            QTest::addRow("break U+%04X", unsigned(separator))
                << QByteArray() << QString("https://example.com/r") + QChar(separator) + "[hooks]"
                << "" << invalid;
        }
    }
    void setDefaultPath() {
        QFETCH(QByteArray, hgrc);
        QFETCH(QString, entered);
        QFETCH(QString, saved);
        QFETCH(QString, failure);
        ScratchRepository repository(RepositoryKind::mercurial);
        if (!hgrc.isNull())
            repository.write(".hg/hgrc", hgrc);

        QCOMPARE(failureText<MercurialFailure>(
                     [&] { MercurialBackend::setDefaultPath(entered, repository.path()); }),
                 failure);

        QCOMPARE(hgConfig(repository, "paths.default"), saved);
        if (!failure.isEmpty() && !hgrc.isNull())
            QCOMPARE(repository.read(".hg/hgrc"), hgrc);
    }

    void unreadableHgrcKept() {
        ScratchRepository repository(RepositoryKind::mercurial);
        const QByteArray latin1("[ui]\nusername = Andr\xe9\n");
        repository.write(".hg/hgrc", latin1);
        const QString failure =
            failureText<PlatformError>([&] { MercurialBackend::setDefaultPath(address, repository.path()); });
        QVERIFY2(failure.contains("not UTF-8"), qPrintable(failure));
        QCOMPARE(repository.read(".hg/hgrc"), latin1);
    }

    void writeFailureWithoutHgFolder() {
        ScratchRepository folder(RepositoryKind::mercurial, false);
        const QString failure =
            failureText<PlatformError>([&] { MercurialBackend::setDefaultPath(address, folder.path()); });
        QVERIFY2(failure.contains("could not be written"), qPrintable(failure));
    }
};

QTEST_GUILESS_MAIN(MercurialConfigTest)
#include "tst_MercurialConfig.moc"
