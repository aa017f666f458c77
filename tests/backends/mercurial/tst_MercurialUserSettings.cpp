#include "support/EverythingRead.h"
#include "support/ScratchRepository.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace tandril;
using test::ScratchRepository;

namespace {

// A first changeset, a second that renames a file and changes a function's lines by white space and by
// more, a blank line and a line's end; a side branch merged with it, the merge changing a file of its own;
// and the working copy changing spaces at a line's end, with an untracked file beside.
std::unique_ptr<ScratchRepository> makeFixture() {
    auto repository = std::make_unique<ScratchRepository>(RepositoryKind::mercurial);
    const auto hg = [&](const QStringList& arguments) { return repository->hg(arguments); };
    const QByteArray gap = "\n\n\n\n\n\n";
    repository->write(u"a.py"_s, "def f():\n    x = 1\n" + gap + "    y = 2\n    z = 3\nend\n");
    repository->write(u"old.txt"_s, "old\nstuff\n");
    repository->write(u"merged.txt"_s, "same\n");
    repository->write(u"blank.txt"_s, "a\nb\n");
    repository->commitAll(u"First"_s);
    const QString first = QString::fromUtf8(hg({u"log"_s, u"-r"_s, u"."_s, u"-T"_s, u"{node}"_s}));

    hg({u"mv"_s, u"-q"_s, u"old.txt"_s, u"new.txt"_s});
    repository->write(u"a.py"_s, "def f():\n    x = 1\n" + gap + "    y = 22\n    z =  3\nend\n");
    repository->write(u"blank.txt"_s, "a\n\nb\n");
    repository->commitAll(u"Second"_s);
    hg({u"update"_s, u"-q"_s, first});
    repository->write(u"side.txt"_s, "side\n");
    repository->commitAll(u"Side"_s);
    hg({u"merge"_s, u"-q"_s, u"1"_s});
    repository->write(u"merged.txt"_s, "same, merged\n");
    repository->commitAll(u"Merge"_s);

    repository->write(u"a.py"_s, "def f():\n    x = 1  \n" + gap + "    y = 22\n    z =  3\nend\n");
    repository->write(u"untracked.txt"_s, "new\n");
    return repository;
}

} // namespace

class MercurialUserSettingsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScratchRepository> repository;
    QString first;
    QStringList plain;

private Q_SLOTS:
    void initTestCase() {
        test::sealEnvironment();
        repository = makeFixture();
        first = QString::fromUtf8(repository->hg({u"log"_s, u"-r"_s, u"0"_s, u"-T"_s, u"{node}"_s}));
        plain = test::readEverything(repository->repository(), first);
        QVERIFY(plain.contains(u"changed new.txt A"_s));
    }

    // Each setting in the user's configuration: what the application reads equals what it reads with none.
    void readsAsWithoutSettings_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::newRow("diff.unified") << QByteArray("[diff]\nunified = 1\n");
        QTest::newRow("diff.showfunc") << QByteArray("[diff]\nshowfunc = true\n");
        QTest::newRow("diff.ignorews") << QByteArray("[diff]\nignorews = true\n");
        QTest::newRow("diff.ignorewsamount") << QByteArray("[diff]\nignorewsamount = true\n");
        QTest::newRow("diff.ignoreblanklines") << QByteArray("[diff]\nignoreblanklines = true\n");
        QTest::newRow("diff.ignorewseol") << QByteArray("[diff]\nignorewseol = true\n");
        QTest::newRow("diff.merge") << QByteArray("[diff]\nmerge = true\n");
        QTest::newRow("experimental.extendedheader.index")
            << QByteArray("[experimental]\nextendedheader.index = full\n");
        QTest::newRow("experimental.extendedheader.similarity")
            << QByteArray("[experimental]\nextendedheader.similarity = true\n");
        // Plain mode turns these off already; kept here so that they stay off.
        QTest::newRow("plain mode's own")
            << QByteArray("[defaults]\ndiff = -U 10\nstatus = -q\n[alias]\nlog = log -l 1\n"
                          "[ui]\nverbose = true\nstatuscopies = true\nslash = true\ntweakdefaults = true\n"
                          "logtemplate = {rev}\n[diff]\nnoprefix = true\nnobinary = true\n"
                          "[commands]\nstatus.relative = true\nstatus.verbose = true\n");
    }

    void readsAsWithoutSettings() {
        QFETCH(QByteArray, settings);
        const test::GlobalSettings global(test::sealedHome() + u"/.hgrc"_s, settings);
        QCOMPARE(test::readEverything(repository->repository(), first), plain);
    }
};

QTEST_GUILESS_MAIN(MercurialUserSettingsTest)
#include "tst_MercurialUserSettings.moc"
