/*
 * Tells whether the machine is connected and which IPv4 address stands for it. Connected asks Qt's
 * reachability backend first and scans the interfaces when that gives no answer. GetLokalIP passes
 * a snapshot from interfaces() to chooseLocalAddress, which works on the list alone and reads no
 * platform state.
 */
#include "app/netzwerk.h"

#include <QHostAddress>
#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QRegularExpression>

namespace {

bool hasHardwareAddress(const QString& mac)
{
    // Loopback and some virtual interfaces report 00:00:00:00:00:00: no hardware at all.
    static const QRegularExpression zeros(QStringLiteral("^[0:\\-\\.]*$"));
    return !mac.isEmpty() && !zeros.match(mac).hasMatch();
}

} // namespace

namespace Netzwerk {

bool Connected()
{
    // The backend is loaded once; its answer follows the system's state.
    static const bool backend = QNetworkInformation::loadBackendByFeatures(
        QNetworkInformation::Feature::Reachability);
    if (backend) {
        if (QNetworkInformation* info = QNetworkInformation::instance()) {
            switch (info->reachability()) {
            case QNetworkInformation::Reachability::Disconnected:
                return false;
            // A local or site network is enough, so true does not promise that the internet can be
            // reached.
            case QNetworkInformation::Reachability::Local:
            case QNetworkInformation::Reachability::Site:
            case QNetworkInformation::Reachability::Online:
                return true;
            case QNetworkInformation::Reachability::Unknown:
                // Leaves the switch without an answer, and the interface scan below decides.
                break;
            }
        }
    }
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        const auto flags = iface.flags();
        if (flags.testFlag(QNetworkInterface::IsLoopBack) || !flags.testFlag(QNetworkInterface::IsUp)
            || !flags.testFlag(QNetworkInterface::IsRunning))
            continue;
        // IPv6 addresses count here, unlike in interfaces(), so a machine can be connected and
        // still have no local address to report.
        for (const QNetworkAddressEntry& entry : iface.addressEntries())
            if (!entry.ip().isNull() && !entry.ip().isLoopback())
                return true;
    }
    return false;
}

QList<InterfaceInfo> interfaces()
{
    QList<InterfaceInfo> list;
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        InterfaceInfo info;
        info.macAddress = iface.hardwareAddress();
        info.loopback = iface.flags().testFlag(QNetworkInterface::IsLoopBack);
        // Stays in place when the interface has no IPv4 entry; chooseLocalAddress skips such an
        // interface.
        info.ipAddress = QStringLiteral("0.0.0.0");
        for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
            // Address and mask come from the same entry, and the break ignores further IPv4
            // addresses of the interface.
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) {
                info.ipAddress = entry.ip().toString();
                info.subnetMask = entry.netmask().toString();
                break;
            }
        }
        list.append(info);
    }
    return list;
}

QString chooseLocalAddress(const QList<InterfaceInfo>& list)
{
    for (const InterfaceInfo& info : list) {
        if (info.ipAddress.isEmpty() || info.ipAddress == QLatin1String("0.0.0.0"))
            continue;
        if (info.subnetMask.isEmpty() || !hasHardwareAddress(info.macAddress))
            continue;
        // Every machine has a loopback interface: it says nothing about this one.
        if (info.loopback)
            continue;
        return info.ipAddress;
    }
    return QString();
}

QString GetLokalIP() { return chooseLocalAddress(interfaces()); }

} // namespace Netzwerk
