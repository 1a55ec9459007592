#pragma once

#include <QList>
#include <QString>

// What the outside-product import asks about the machine's network. Nothing is
// cached: each call reads the platform's state afresh.
namespace Netzwerk {

// One network interface as the local-address choice sees it.
struct InterfaceInfo
{
    QString ipAddress;  // dotted IPv4 text; "0.0.0.0" when unset
    QString subnetMask;
    QString macAddress; // "AA:BB:CC:DD:EE:FF"; empty when the interface has none
    bool loopback = false;
};

// Whether the machine has a network connection: the platform's reachability where
// it reports one, else whether an interface other than loopback is up with an address.
bool Connected();

// The machine's local IP address as dotted text, or the empty text when no
// interface qualifies (an unconnected socket has no local address to offer).
QString GetLokalIP();

// The interfaces in the platform's order, each with its first IPv4 address.
QList<InterfaceInfo> interfaces();

// The first interface, in list order, that has an address other than "0.0.0.0", a
// subnet mask and a hardware address, and is not loopback; an all-zero hardware
// address counts as none. Its address, or the empty text.
QString chooseLocalAddress(const QList<InterfaceInfo>& list);

} // namespace Netzwerk
