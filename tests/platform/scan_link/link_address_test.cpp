/*
 * Checks the rules beneath the scan link by table: which addresses it may use, which one it picks
 * from the machine's interfaces, how its settings are read, and how query texts are compared and
 * logged. Each test feeds rows of input to one function and traces the row, so a failure names its
 * case. The tests need no network, since interfaces are passed in as plain data. Only the settings
 * test touches shared state, the process environment, and it puts the on/off variable back at its
 * end.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include "platform/scan_link/link_address.h"
#include "platform/scan_link/scan_link_settings.h"
#include "platform/scan_link/scan_link_wire.h"

namespace zelvora::test {
namespace {

// Text that is no address gives a null QHostAddress, which is how the empty row below tests one.
QHostAddress ip(const char* text) { return QHostAddress(QString::fromLatin1(text)); }

TEST(LinkAddressTest, PrivateLinkLocalAndLoopbackOnly) {
  struct Case {
    const char* address;
    bool allowed;
  };
  // Rows sit on both sides of each range's edge: 172.16 to 172.31 is private, so 172.15 and 172.32
  // must fail. An IPv4 address mapped into IPv6 is judged by its IPv4 part, while the IPv6
  // loopback and link-local addresses are refused.
  const Case cases[] = {
      {"10.0.0.1", true},        {"10.255.255.254", true}, {"172.16.0.1", true},
      {"172.31.255.254", true},  {"172.15.0.1", false},    {"172.32.0.1", false},
      {"192.168.1.20", true},    {"192.169.1.20", false},  {"169.254.10.2", true},
      {"169.253.0.1", false},    {"127.0.0.5", true},      {"0.0.0.0", false},
      {"255.255.255.255", false}, {"8.8.8.8", false},      {"100.64.0.1", false},
      {"::", false},             {"::1", false},           {"fe80::1", false},
      {"::ffff:192.168.1.2", true}, {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(isLinkAddress(ip(c.address)), c.allowed);
  }
}

TEST(LinkAddressTest, ChoosesAPrivateAddressWifiFirst) {
  // The order works against the right answer: docker0's private address precedes wlan0's, so Wi-Fi
  // has to decide, and wlan0 lists its link-local address before the private one.
  const std::vector<LinkInterface> interfaces{
      {.name = "lo", .usable = false, .addresses = {ip("127.0.0.1")}},
      {.name = "eth0", .addresses = {ip("8.8.4.4"), ip("169.254.3.3"), ip("fe80::2")}},
      {.name = "docker0", .addresses = {ip("172.17.0.1")}},
      {.name = "wlan0", .wifi = true, .addresses = {ip("169.254.9.9"), ip("192.168.1.20")}},
      {.name = "wlan1", .wifi = true, .usable = false, .addresses = {ip("10.1.1.1")}},
  };
  struct Case {
    const char* what;
    QString interfaceName;
    QString address;
    std::vector<LinkInterface> interfaces;
    std::optional<QHostAddress> chosen;
  };
  const Case cases[] = {
      {"Wi-Fi private first", {}, {}, interfaces, ip("192.168.1.20")},
      {"the named interface", "eth0", {}, interfaces, ip("169.254.3.3")},
      {"a named interface that is down", "wlan1", {}, interfaces, std::nullopt},
      {"a named interface that is missing", "wlan7", {}, interfaces, std::nullopt},
      {"the set address", {}, "10.9.8.7", interfaces, ip("10.9.8.7")},
      {"a loopback address set by hand", {}, "127.0.0.5", interfaces, ip("127.0.0.5")},
      {"a public address is refused", {}, "8.8.8.8", interfaces, std::nullopt},
      {"the any-address is refused", {}, "0.0.0.0", interfaces, std::nullopt},
      {"a text that is no address", {}, "wlan0", interfaces, std::nullopt},
      {"only public or loopback addresses",
       {},
       {},
       {{.name = "eth0", .addresses = {ip("8.8.4.4")}}, {.name = "lo", .addresses = {ip("127.0.0.1")}}},
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScanLinkSettings settings;
    settings.interfaceName = c.interfaceName;
    settings.address = c.address;
    EXPECT_EQ(chooseLinkAddress(settings, c.interfaces), c.chosen);
  }
}

TEST(LinkAddressTest, SubnetOfTheAddress) {
  EXPECT_EQ(subnetPrefix(ip("192.168.1.20")), "192.168.1");
  EXPECT_EQ(subnetPrefix(ip("::ffff:10.0.4.9")), "10.0.4");
  // Of the 256 values of the last byte, 0 and 255 are left out, which leaves 254 hosts.
  const std::vector<QString> hosts = subnetHosts(QStringLiteral("127.0.0"));
  ASSERT_EQ(hosts.size(), 254u);
  EXPECT_EQ(hosts.front(), "127.0.0.1");
  EXPECT_EQ(hosts.back(), "127.0.0.254");
}

TEST(ScanLinkSettingsTest, ReadsTheSettingsWithDefaults) {
  QTemporaryDir dir;
  // The tests' environment turns the server off; these rows read the file alone.
  const QByteArray previous = qgetenv("ZELVORA_SCAN_LINK");
  qunsetenv("ZELVORA_SCAN_LINK");
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, QVariant>> values;
    bool enabled;
    quint16 port;
    int timeoutMs;
    QString address;
  };
  // Port 70000 exceeds 65535 and must give the default 5002, not wrap round to 4464. The spaces
  // around the address are trimmed. QVariant's own conversion would read "off" as true, so that
  // row guards the handling of the word.
  const Case cases[] = {
      {"defaults", {}, true, 5002, 1500, {}},
      {"turned off", {{"scanLink/enabled", "false"}}, false, 5002, 1500, {}},
      {"off word", {{"scanLink/enabled", "off"}}, false, 5002, 1500, {}},
      {"on", {{"scanLink/enabled", "true"}}, true, 5002, 1500, {}},
      {"port and time-out",
       {{"scanLink/port", 6000}, {"scanLink/probeTimeoutMs", 800}, {"scanLink/address", " 10.0.0.2 "}},
       true, 6000, 800, "10.0.0.2"},
      {"unreadable values",
       {{"scanLink/port", 70000}, {"scanLink/probeTimeoutMs", "soon"}},
       true, 5002, 1500, {}},
      {"port 0", {{"scanLink/port", 0}}, true, 5002, 1500, {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new file for each row keeps one row's keys from reaching the next.
    QSettings settings(dir.filePath(QString::number(++n) + ".ini"), QSettings::IniFormat);
    for (const auto& [key, value] : c.values) settings.setValue(QString::fromLatin1(key), value);
    const ScanLinkSettings s = ScanLinkSettings::fromSettings(settings);
    EXPECT_EQ(s.enabled, c.enabled);
    EXPECT_EQ(s.port, c.port);
    EXPECT_EQ(s.probeTimeout.count(), c.timeoutMs);
    EXPECT_EQ(s.address, c.address);
  }
  // The environment goes first.
  qputenv("ZELVORA_SCAN_LINK_PORT", "7001");
  QSettings settings(dir.filePath("env.ini"), QSettings::IniFormat);
  settings.setValue("scanLink/port", 6000);
  EXPECT_EQ(ScanLinkSettings::fromSettings(settings).port, 7001);
  qunsetenv("ZELVORA_SCAN_LINK_PORT");
  // A null value means the variable was not set, so it stays unset; one set to an empty text is
  // put back.
  if (!previous.isNull()) qputenv("ZELVORA_SCAN_LINK", previous);
}

TEST(ScanLinkWireTest, ConstantTimeEquality) {
  struct Case {
    std::string_view a, b;
    bool equal;
  };
  // The explicit lengths keep the NUL bytes in the views. A comparison that stopped at the first
  // NUL would take "a\0b" and "a\0c" as equal.
  const Case cases[] = {{"", "", true},          {"abc", "abc", true}, {"abc", "abd", false},
                        {"abc", "abcd", false},  {"abcd", "abc", false}, {"", "a", false},
                        {std::string_view("a\0b", 3), std::string_view("a\0c", 3), false},
                        {"abc", std::string_view("abc\0", 4), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + std::string(c.b));
    EXPECT_EQ(scan_link::constantTimeEquals(c.a, c.b), c.equal);
  }
}

TEST(ScanLinkWireTest, LogTextHidesTheAccountReference) {
  const scan_link::Query query{{"apiObjectId", "SECRET-REF"}, {"codeBar", "123"}, {"codeBarAdd", "9"}};
  EXPECT_EQ(scan_link::queryLogText(query), "{apiObjectId: ***, codeBar: 123, codeBarAdd: 9}");
  EXPECT_EQ(scan_link::queryLogText({}), "{}");
  // Another spelling of the key, or the code under any key, never shows the code.
  const scan_link::Query spelled{{"apiobjectid", "SECRET-REF"},
                                 {"apiObjetId", "OTHER"},
                                 {"codeBar", "SECRET-REF"},
                                 {"x", "aSECRET-REFb"}};
  // The second argument is the code to hide. "OTHER" differs from it, so that value is masked by
  // its key alone; in the last pair only the matching part goes, turning "aSECRET-REFb" into
  // "a***b".
  EXPECT_EQ(scan_link::queryLogText(spelled, "SECRET-REF"),
            "{apiobjectid: ***, apiObjetId: ***, codeBar: ***, x: a***b}");
}

}  // namespace
}  // namespace zelvora::test
