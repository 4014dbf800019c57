/*
 * Picks the IPv4 address the link uses, either the one in the settings or the best ranked among
 * the interfaces. Addresses are first turned into 32-bit numbers in host byte order, so each range
 * check is a shift and a comparison. The choice works on whatever list it is given; reading the
 * system's interfaces is a separate step.
 */
#include "platform/scan_link/link_address.h"

#include <QNetworkInterface>

namespace zelvora {
namespace {

bool isPrivate(quint32 ip) {
  return (ip >> 24) == 10 || (ip >> 20) == ((172u << 4) | 1u) || (ip >> 16) == ((192u << 8) | 168u);
}
bool isLinkLocal(quint32 ip) { return (ip >> 16) == ((169u << 8) | 254u); }
bool isLoopback(quint32 ip) { return (ip >> 24) == 127; }

// A plain IPv4 address (an IPv4-mapped IPv6 one counts as its IPv4 address).
std::optional<quint32> ipv4Of(const QHostAddress& address) {
  bool ok = false;
  const quint32 ip = address.toIPv4Address(&ok);
  if (!ok) return std::nullopt;
  return ip;
}

}  // namespace

bool isLinkAddress(const QHostAddress& address) {
  const std::optional<quint32> ip = ipv4Of(address);
  return ip && (isPrivate(*ip) || isLinkLocal(*ip) || isLoopback(*ip));
}

std::optional<QHostAddress> chooseLinkAddress(const ScanLinkSettings& settings,
                                              const std::vector<LinkInterface>& interfaces) {
  if (!settings.address.isEmpty()) {
    const QHostAddress chosen(settings.address);
    // An address that is set but does not fit gives nothing; the interfaces are not tried instead.
    if (!isLinkAddress(chosen)) return std::nullopt;
    return QHostAddress(*ipv4Of(chosen));
  }
  // Lower rank first: Wi-Fi before the others, private before link-local.
  std::optional<QHostAddress> best;
  // One above the worst rank, so the first address that fits is always taken.
  int bestRank = 4;
  for (const LinkInterface& i : interfaces) {
    if (!i.usable) continue;
    if (!settings.interfaceName.isEmpty() && i.name != settings.interfaceName) continue;
    for (const QHostAddress& address : i.addresses) {
      const std::optional<quint32> ip = ipv4Of(address);
      // Loopback is accepted only when the settings give it as the address, never from an
      // interface.
      if (!ip || isLoopback(*ip) || !(isPrivate(*ip) || isLinkLocal(*ip))) continue;
      // Wi-Fi gives 0 for private and 1 for link-local, other interfaces 2 and 3, so a link-local
      // Wi-Fi address beats a private wired one. Among equal ranks the first listed stays.
      const int rank = (i.wifi ? 0 : 2) + (isPrivate(*ip) ? 0 : 1);
      if (rank < bestRank) {
        bestRank = rank;
        best = QHostAddress(*ip);
      }
    }
  }
  return best;
}

std::vector<LinkInterface> systemLinkInterfaces() {
  std::vector<LinkInterface> out;
  for (const QNetworkInterface& n : QNetworkInterface::allInterfaces()) {
    const auto flags = n.flags();
    LinkInterface i{.name = n.name(),
                    .wifi = n.type() == QNetworkInterface::Wifi,
                    .usable = flags.testFlag(QNetworkInterface::IsUp) &&
                              flags.testFlag(QNetworkInterface::IsRunning) &&
                              !flags.testFlag(QNetworkInterface::IsLoopBack)};
    for (const QNetworkAddressEntry& entry : n.addressEntries()) i.addresses.push_back(entry.ip());
    out.push_back(std::move(i));
  }
  return out;
}

std::optional<QHostAddress> localLinkAddress(const ScanLinkSettings& settings) {
  // With an address set the choice never looks at the list, so the system is not asked for it.
  return chooseLinkAddress(settings, settings.address.isEmpty() ? systemLinkInterfaces()
                                                                 : std::vector<LinkInterface>{});
}

QString subnetPrefix(const QHostAddress& address) {
  const QString text = QHostAddress(ipv4Of(address).value_or(0)).toString();
  return text.left(text.lastIndexOf(QLatin1Char('.')));
}

std::vector<QString> subnetHosts(const QString& prefix) {
  std::vector<QString> hosts;
  hosts.reserve(254);
  // 0 and 255 are left out, being the network and broadcast addresses of a /24.
  for (int n = 1; n <= 254; ++n) hosts.push_back(prefix + QLatin1Char('.') + QString::number(n));
  return hosts;
}

}  // namespace zelvora
