#include "platform/SingleInstance.h"
#include "support/PrivateBus.h"

#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

using namespace tandril;

namespace {

// A connection of its own to the bus, as another process has.
QDBusConnection connection(const QString& address, const QString& name) {
    return QDBusConnection::connectToBus(address, name);
}

// Owns the name on a thread that does not answer until it is let go, as a Tandril that hangs.
class SilentOwner : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    QSemaphore letGo;

public Q_SLOTS:
    Q_SCRIPTABLE void Activate(const QVariantMap&) { letGo.acquire(); }
};

} // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(!bus.address().isEmpty()); }

    void cleanup() {
        for (const QString& name :
             {QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("silent")})
            QDBusConnection::disconnectFromBus(name);
    }

    // The first launch owns the name; the next one hands over, and the first is asked to come forward.
    void secondLaunchHandsOver() {
        SingleInstance first(connection(bus.address(), QStringLiteral("first")));
        QSignalSpy asked(&first, &SingleInstance::activationRequested);
        QCOMPARE(first.start(), SingleInstance::Start::first);
        SingleInstance second(connection(bus.address(), QStringLiteral("second")));
        QCOMPARE(second.start(), SingleInstance::Start::handedOver);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(QDBusConnection(QStringLiteral("first"))
                     .interface()
                     ->serviceOwner(SingleInstance::busName)
                     .value(),
                 QDBusConnection(QStringLiteral("first")).baseService());
    }

    // An owner that does not answer within the patience: the launch starts on its own, and owns the name
    // once the silent one has gone, so that the next launch comes to it.
    void silentOwnerLetsTheLaunchStart() {
        QDBusConnection silent = connection(bus.address(), QStringLiteral("silent"));
        QThread thread;
        SilentOwner owner;
        owner.moveToThread(&thread);
        thread.start();
        QVERIFY(silent.registerObject(SingleInstance::objectPath, &owner,
                                      QDBusConnection::ExportScriptableSlots));
        QVERIFY(silent.registerService(SingleInstance::busName));

        SingleInstance launch(connection(bus.address(), QStringLiteral("second")),
                              std::chrono::milliseconds(300));
        QElapsedTimer waited;
        waited.start();
        QCOMPARE(launch.start(), SingleInstance::Start::alone);
        // Within a moment, not the bus's own 25 s.
        QVERIFY2(waited.elapsed() < 10000, qPrintable(QString::number(waited.elapsed())));

        // The silent one ends: its name goes with it.
        owner.letGo.release();
        silent.unregisterObject(SingleInstance::objectPath);
        QVERIFY(silent.unregisterService(SingleInstance::busName));
        thread.quit();
        thread.wait();
        const QDBusConnection second(QStringLiteral("second"));
        QTRY_COMPARE(second.interface()->serviceOwner(SingleInstance::busName).value(), second.baseService());

        QSignalSpy asked(&launch, &SingleInstance::activationRequested);
        SingleInstance next(connection(bus.address(), QStringLiteral("first")));
        QCOMPARE(next.start(), SingleInstance::Start::handedOver);
        QCOMPARE(asked.size(), 1);
    }

    // Without a session bus every launch runs.
    void noBus() {
        SingleInstance launch(
            connection(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("first")));
        QCOMPARE(launch.start(), SingleInstance::Start::alone);
    }

private:
    test::PrivateBus bus;
};

QTEST_GUILESS_MAIN(SingleInstanceTest)

#include "tst_SingleInstance.moc"
