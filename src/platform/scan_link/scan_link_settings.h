#pragma once

#include <QString>
#include <chrono>

class QSettings;

namespace zelvora {

// The barcode link's settings. Each comes from an environment variable, else
// the application's settings, else the default:
//   enabled        ZELVORA_SCAN_LINK               scanLink/enabled         on
//   interface      ZELVORA_SCAN_LINK_INTERFACE     scanLink/interface       (any)
//   address        ZELVORA_SCAN_LINK_ADDRESS       scanLink/address         (chosen)
//   port           ZELVORA_SCAN_LINK_PORT          scanLink/port            5002
//   probe time-out ZELVORA_SCAN_LINK_PROBE_TIMEOUT_MS scanLink/probeTimeoutMs 1500
// "enabled" is off for 0, false, off or no. A port or time-out that cannot be
// read gives the default.
struct ScanLinkSettings {
  static constexpr quint16 kDefaultPort = 5002;

  // Whether the desktop runs its scan server.
  bool enabled = true;
  // The network interface whose address the link uses (its name), empty for any.
  QString interfaceName;
  // The address the link uses, empty to choose one.
  QString address;
  quint16 port = kDefaultPort;
  // How long the phone waits for a host while it looks for the desktop.
  std::chrono::milliseconds probeTimeout{1500};
  // Hosts the sweep tries at once.
  int sweepParallel = 32;

  static ScanLinkSettings fromSettings(const QSettings& settings);
  static ScanLinkSettings current();
};

}  // namespace zelvora
