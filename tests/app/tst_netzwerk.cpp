/*
 * Checks how the local address is chosen, first on made-up interface lists and then on the machine
 * running the test. A compact text per row is turned into interface records, so the selection
 * rules can be tested without real hardware.
 */
#include "app/netzwerk.h"

#include <QNetworkInterface>
#include <QtTest>

namespace {

// "address/mask/mac[/lo]" per interface, interfaces separated by ";".
QList<Netzwerk::InterfaceInfo> parse(const QString& text)
{
    QList<Netzwerk::InterfaceInfo> list;
    // Empty parts are skipped here, so an empty text gives no interface at all rather than one
    // blank record.
    for (const QString& part : text.split(';', Qt::SkipEmptyParts)) {
        const QStringList f = part.split('/');
        Netzwerk::InterfaceInfo info;
        info.ipAddress = f.value(0);
        info.subnetMask = f.value(1);
        info.macAddress = f.value(2);
        info.loopback = f.value(3) == QLatin1String("lo");
        list.append(info);
    }
    return list;
}

} // namespace

class TestNetzwerk : public QObject
{
    Q_OBJECT

private slots:
    void chooseLocalAddress_data()
    {
        QTest::addColumn<QString>("interfaces");
        QTest::addColumn<QString>("address");
        QTest::newRow("no interfaces") << "" << "";
        QTest::newRow("first fully qualified wins")
            << "/255.0.0.0/AA:BB:CC:00:00:01;0.0.0.0/255.0.0.0/AA:BB:CC:00:00:02;"
               "10.0.0.3//AA:BB:CC:00:00:03;192.168.1.4/255.255.255.0/AA:BB:CC:00:00:04;"
               "192.168.1.5/255.255.255.0/AA:BB:CC:00:00:05"
            << "192.168.1.4";
        QTest::newRow("no hardware address") << "10.0.0.1/255.0.0.0/" << "";
        QTest::newRow("loopback as Linux lists it first")
            << "127.0.0.1/255.0.0.0/00:00:00:00:00:00/lo;192.168.1.4/255.255.255.0/AA:BB:CC:00:00:04"
            << "192.168.1.4";
        // The hardware address is not all zeros here, so only the loopback flag can rule the first
        // entry out.
        QTest::newRow("loopback with a hardware address")
            << "127.0.0.1/255.0.0.0/02:00:00:00:00:01/lo;10.1.2.3/255.0.0.0/02:00:00:00:00:02" << "10.1.2.3";
        QTest::newRow("all-zero hardware address is none") << "10.1.2.3/255.0.0.0/00:00:00:00:00:00" << "";
    }
    void chooseLocalAddress()
    {
        QFETCH(QString, interfaces);
        QFETCH(QString, address);
        QCOMPARE(Netzwerk::chooseLocalAddress(parse(interfaces)), address);
    }

    // On this machine: never the loopback address, and only an address it has.
    void localAddressOfThisMachine()
    {
        // Empty is a valid result, for a machine where no interface qualifies.
        const QString address = Netzwerk::GetLokalIP();
        QVERIFY(address != QLatin1String("127.0.0.1"));
        if (!address.isEmpty()) {
            bool found = false;
            for (const QHostAddress& a : QNetworkInterface::allAddresses())
                found = found || a.toString() == address;
            QVERIFY(found);
        }
    }
};

QTEST_GUILESS_MAIN(TestNetzwerk)
#include "tst_netzwerk.moc"
