/*
 * Checks judge, which takes a list of servers, the selected folder, a point in time and the
 * limits, and answers with the servers to end and the time of the next look. Rows write servers as
 * folder, idle seconds and busy flag; standings turns them into the time points that judge reads.
 * No process runs and no clock is asked, so each result follows from the row alone. The expected
 * indices refer to the order in which the row lists its servers.
 */
#include "backends/mercurial/MercurialServerBounds.h"

#include <QTest>

using namespace tandril::MercurialBackend::ServerBounds;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

// A server as a row writes it: folder, seconds since its last use before now, busy.
struct Row {
    const char* folder;
    int idleSeconds;
    bool busy = false;
};

// A fixed hour after the clock's epoch, so that even the longest idle time in the rows, 1000 s,
// lies after the epoch.
const Clock::time_point now = Clock::time_point() + std::chrono::hours(1);

std::vector<Standing> standings(const std::vector<Row>& rows) {
    std::vector<Standing> servers;
    for (const Row& row : rows)
        servers.push_back({QString::fromLatin1(row.folder), now - seconds(row.idleSeconds), row.busy});
    return servers;
}

} // namespace

Q_DECLARE_METATYPE(std::vector<Row>)
Q_DECLARE_METATYPE(std::vector<size_t>)
Q_DECLARE_METATYPE(Selection)

class MercurialServerBoundsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Which servers end now, and when the bounds look again, for the limits the application runs with.
    void boundsEndTheServersTheyNoLongerAllow_data() {
        QTest::addColumn<std::vector<Row>>("servers");
        QTest::addColumn<Selection>("selection");
        QTest::addColumn<std::vector<size_t>>("ended");
        // Seconds from now of the next look; -1 for none.
        QTest::addColumn<int>("nextLook");
        const Selection a = std::optional(QStringLiteral("a"));
        // Not the same as Selection(): this one is a selection that holds no folder, and the rows
        // expect the two to be judged in opposite ways.
        const Selection nothing = std::optional<QString>();
        QTest::newRow("no server") << std::vector<Row>{} << a << std::vector<size_t>{} << -1;
        // The longest idle server sets the next look: 300 - 290 = 10 seconds from now.
        QTest::newRow("selected folder keeps three until the idle limit")
            << std::vector<Row>{{"a", 10}, {"a", 100}, {"a", 290}} << a << std::vector<size_t>{} << 10;
        // Reaching 300 s is enough to end a server. The busy one at 400 s stays and asks for no
        // look, so the next comes from the first: 300 - 10 = 290.
        QTest::newRow("selected folder's idle one past the limit")
            << std::vector<Row>{{"a", 10}, {"a", 300}, {"a", 400, true}} << a << std::vector<size_t>{1}
            << 290;
        QTest::newRow("busy ones are never ended")
            << std::vector<Row>{{"a", 1000, true}, {"b", 1000, true}} << a << std::vector<size_t>{} << -1;
        QTest::newRow("nothing selected yet: every folder as the selected one")
            << std::vector<Row>{{"a", 10}, {"a", 20}, {"b", 10}, {"b", 20}, {"c", 5}} << Selection()
            << std::vector<size_t>{} << 280;
        // The server idle for 1 s is kept, and the short limit of 15 s leaves it 14.
        QTest::newRow("a folder left keeps its most recent one for the short limit")
            << std::vector<Row>{{"b", 2}, {"b", 5}, {"b", 1}} << a << std::vector<size_t>{0, 1} << 14;
        QTest::newRow("a folder left ends its last one at the short limit")
            << std::vector<Row>{{"b", 15}} << a << std::vector<size_t>{0} << -1;
        QTest::newRow("a folder left keeps no idle one beside a busy one")
            << std::vector<Row>{{"b", 1}, {"b", 1, true}} << a << std::vector<size_t>{0} << -1;
        // One server a folder, but four folders: c and e were used last and stay. Their time runs
        // out after 14 and 13 seconds, and the earlier one is the next look.
        QTest::newRow("other folders together keep two, the least recently used ending")
            << std::vector<Row>{{"b", 3}, {"c", 1}, {"d", 5}, {"e", 2}} << a << std::vector<size_t>{0, 2}
            << 13;
        QTest::newRow("a busy one elsewhere counts among the two")
            << std::vector<Row>{{"b", 3}, {"c", 1}, {"d", 0, true}} << a << std::vector<size_t>{0} << 14;
        // The second server of a goes because a folder left keeps one, and b's because 20 s is
        // past the short limit.
        QTest::newRow("nothing of Mercurial's selected: every folder is one left")
            << std::vector<Row>{{"a", 1}, {"a", 2}, {"b", 20}} << nothing << std::vector<size_t>{1, 2} << 14;
    }

    void boundsEndTheServersTheyNoLongerAllow() {
        QFETCH(std::vector<Row>, servers);
        QFETCH(Selection, selection);
        QFETCH(std::vector<size_t>, ended);
        QFETCH(int, nextLook);
        const Verdict verdict = judge(standings(servers), selection, now, Limits{});
        QCOMPARE(verdict.toEnd, ended);
        QCOMPARE(verdict.nextLook
                     ? std::optional(std::chrono::duration_cast<seconds>(*verdict.nextLook - now))
                     : std::nullopt,
                 nextLook < 0 ? std::nullopt : std::optional(seconds(nextLook)));
    }

    // The limits are the caller's: a shorter one ends servers sooner.
    void limitsAreTheCallers() {
        // With the default limits none of these three servers would end, so the result below can
        // come just from the values passed here.
        const Limits shortOnes{milliseconds(100), milliseconds(50), 1};
        const Verdict verdict = judge(standings({{"a", 1}, {"b", 1}, {"c", 0}}),
                                      std::optional(QStringLiteral("a")), now, shortOnes);
        // The selected one past 100 ms, one left past 50 ms; the one used just now is the one others keep.
        QCOMPARE(verdict.toEnd, (std::vector<size_t>{0, 1}));
        QCOMPARE(verdict.nextLook, std::optional(now + milliseconds(50)));
    }
};

QTEST_GUILESS_MAIN(MercurialServerBoundsTest)
#include "tst_MercurialServerBounds.moc"
