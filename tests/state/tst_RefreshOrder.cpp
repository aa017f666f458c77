/*
 * Checks which refresh results RefreshOrder lets through when they come back out of order. Each
 * row gives the refreshes started, the order of their results and the expected verdicts; the test
 * draws all the numbers first, then offers the results one by one. The rows expect a refusal when
 * a later refresh of the same repository has already been admitted, where path and kind together
 * tell repositories apart.
 */
#include "state/RefreshOrder.h"

#include <QTest>

using namespace tandril;

class RefreshOrderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Refreshes start in the listed order (by repository; "A hg" is A's path as a Mercurial repository) and
    // their results arrive in the order of `arrivals`, each admitted or not.
    void admission_data() {
        QTest::addColumn<QStringList>("starts");
        QTest::addColumn<QList<int>>("arrivals");
        QTest::addColumn<QList<bool>>("admitted");
        QTest::newRow("in order") << QStringList{"A", "A"} << QList<int>{0, 1} << QList<bool>{true, true};
        QTest::newRow("older after newer")
            << QStringList{"A", "A"} << QList<int>{1, 0} << QList<bool>{true, false};
        QTest::newRow("A, B, A: first A before the later one")
            << QStringList{"A", "B", "A"} << QList<int>{1, 0, 2} << QList<bool>{true, true, true};
        // The later A (2) is admitted, B (1) passes because 2 belongs to another repository, and
        // the first A (0) is refused because 2 is newer.
        QTest::newRow("A, B, A: first A after the later one")
            << QStringList{"A", "B", "A"} << QList<int>{2, 1, 0} << QList<bool>{true, true, false};
        QTest::newRow("other kind counts apart")
            << QStringList{"A", "A hg"} << QList<int>{1, 0} << QList<bool>{true, true};
    }
    void admission() {
        QFETCH(QStringList, starts);
        QFETCH(QList<int>, arrivals);
        QFETCH(QList<bool>, admitted);
        // "A" and "A hg" both become /work/A, since just the first letter enters the path; they
        // differ in kind alone.
        const auto repository = [](const QString& name) {
            return Repository{QStringLiteral("/work/") + name.left(1), name.endsWith(QStringLiteral("hg"))
                                                                           ? RepositoryKind::mercurial
                                                                           : RepositoryKind::git};
        };
        RefreshOrder order;
        QList<RefreshOrder::Number> numbers;
        // start() takes no repository: the numbers form one sequence across repositories, and
        // admit() is first told which one a number belongs to.
        for (qsizetype index = 0; index < starts.size(); ++index)
            numbers.append(order.start());
        QList<bool> results;
        for (const int index : arrivals)
            results.append(order.admit(repository(starts[index]), numbers[index]));
        QCOMPARE(results, admitted);
    }
};

QTEST_GUILESS_MAIN(RefreshOrderTest)
#include "tst_RefreshOrder.moc"
