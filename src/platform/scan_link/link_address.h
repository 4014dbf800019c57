#pragma once

#include <QHostAddress>
#include <QString>
#include <optional>
#include <vector>

#include "platform/scan_link/scan_link_settings.h"

namespace zelvora {

// Whether the link may use `address`: a private IPv4 address (10/8,
// 172.16/12, 192.168/16), a link-local one (169.254/16) or loopback (127/8,
// which the tests use). Never the any-address nor a public one.
bool isLinkAddress(const QHostAddress& address);

// What the address choice needs of one network interface.
struct LinkInterface {
  QString name;
  bool wifi = false;
  bool usable = true;  // up, running and not loopback
  std::vector<QHostAddress> addresses;
};

// The IPv4 address the link uses: the settings' address when it is a link
// address; else, of the usable interfaces (only the one the settings name,
// when they name one), a private address before a link-local one, Wi-Fi
// first. Nothing when none fits.
std::optional<QHostAddress> chooseLinkAddress(const ScanLinkSettings& settings,
                                              const std::vector<LinkInterface>& interfaces);

// The system's interfaces, as the choice reads them.
std::vector<LinkInterface> systemLinkInterfaces();

// chooseLinkAddress over the system's interfaces.
std::optional<QHostAddress> localLinkAddress(const ScanLinkSettings& settings);

// The first three numbers of an IPv4 address with their dots, "192.168.1"
// for 192.168.1.20; the hosts 1 to 254 of that /24 as texts.
QString subnetPrefix(const QHostAddress& address);
std::vector<QString> subnetHosts(const QString& prefix);

}  // namespace zelvora
