/*
 * Checks the links that ContactLinks builds for WhatsApp, phone, mail and map directions. Each
 * test passes in awkward or empty values, then reads them back from the QUrl by scheme, path and
 * decoded query. A value passes when it comes back unchanged and has not spilled into another part
 * of the link.
 */
#include "platform/urls/contact_links.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

namespace zelvora {
namespace {

QString decoded(const QUrl& url, const char* key) {
  return QUrlQuery(url).queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
}

TEST(ContactLinks, WhatsappCarriesPhoneAndTextWhateverTheyHold) {
  const QString texts[] = {
      QString::fromUtf8("Message de \"Café & Co\n\""),
      QStringLiteral("a=b&c=d#e?f"),
      QStringLiteral("100% + 50%"),
      QString(),
  };
  // The empty text must still give a text key, because the count of two query items below holds
  // for it too.
  for (const QString& text : texts) {
    const QUrl url = ContactLinks::whatsapp(QStringLiteral("+228 90 00 00 00"), text);
    EXPECT_EQ(url.scheme(), "whatsapp");
    EXPECT_EQ(url.host(), "send");
    EXPECT_EQ(decoded(url, "phone"), "+228 90 00 00 00");
    EXPECT_EQ(decoded(url, "text"), text) << text.toStdString();
    // Exactly the two keys: nothing in the text splits the query.
    EXPECT_EQ(QUrlQuery(url).queryItems().size(), 2);
  }
  // A plus sign stays a plus sign for readers that take "+" for a blank.
  const QByteArray encoded = ContactLinks::whatsapp(QStringLiteral("+22890"), "x").toEncoded();
  EXPECT_TRUE(encoded.contains("phone=%2B22890")) << encoded.toStdString();
}

TEST(ContactLinks, TelTakesTheNumberAsItsPath) {
  EXPECT_EQ(ContactLinks::tel(QStringLiteral("+22890000000")).toString(), "tel:+22890000000");
  EXPECT_EQ(ContactLinks::tel(QString()).toString(), "tel:");
  // A space, #, ? and % must all stay in the path; a raw # or ? would begin a fragment or a query.
  const QUrl odd = ContactLinks::tel(QStringLiteral("90 #12?%"));
  EXPECT_EQ(odd.path(QUrl::FullyDecoded), "90 #12?%");
  EXPECT_TRUE(odd.query().isEmpty());
  EXPECT_TRUE(odd.fragment().isEmpty());
}

TEST(ContactLinks, MailKeepsAddressAndBodyWhole) {
  const struct {
    QString address;
    QString body;
  } cases[] = {
      {QStringLiteral("awa@shop.cm"), QString()},
      {QStringLiteral("a&b@shop.cm?cc=other@x.cm"), QStringLiteral("x")},
      {QStringLiteral("awa@shop.cm#frag"), QString::fromUtf8("Message de \"Café & Co\n\" 100% + 50%")},
      {QString(), QStringLiteral("a=b&subject=c")},
  };
  for (const auto& c : cases) {
    const QUrl url = ContactLinks::mail(c.address, c.body);
    EXPECT_EQ(url.scheme(), "mailto");
    EXPECT_EQ(url.path(QUrl::FullyDecoded), c.address);
    EXPECT_TRUE(url.fragment().isEmpty());
    // An empty body must leave out the query altogether, unlike the WhatsApp link, which keeps its
    // empty text key.
    if (c.body.isEmpty()) {
      EXPECT_TRUE(url.query().isEmpty()) << url.toEncoded().toStdString();
    } else {
      EXPECT_EQ(QUrlQuery(url).queryItems().size(), 1) << url.toEncoded().toStdString();
      EXPECT_EQ(decoded(url, "body"), c.body);
    }
    // Read back from its text, as the system does, it says the same.
    const QUrl back = QUrl::fromEncoded(url.toEncoded());
    EXPECT_EQ(back.path(QUrl::FullyDecoded), c.address) << url.toEncoded().toStdString();
    EXPECT_TRUE(back.fragment().isEmpty());
    // For the case without a body, the absent key decodes to an empty string, so this check serves
    // every case.
    EXPECT_EQ(decoded(back, "body"), c.body);
  }
}

TEST(ContactLinks, MapDirectionsGiveApiAndDestination) {
  const QUrl url = ContactLinks::mapDirections(QStringLiteral("6.1319,1.2228"));
  EXPECT_EQ(url.scheme(), "https");
  EXPECT_EQ(decoded(url, "api"), "1");
  EXPECT_EQ(decoded(url, "destination"), "6.1319,1.2228");
}

}  // namespace
}  // namespace zelvora
