#include "platform/urls/contact_links.h"

#include <QUrlQuery>

namespace zelvora {
namespace {

// A query value encoded in full: QUrlQuery alone leaves "+" as it is, which
// the receiving end reads as a blank.
QString queryValue(const QString& value) {
  return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

}  // namespace

QUrl ContactLinks::tel(const QString& number) {
  QUrl url;
  url.setScheme(QStringLiteral("tel"));
  url.setPath(number, QUrl::DecodedMode);
  return url;
}

QUrl ContactLinks::whatsapp(const QString& phone, const QString& text) {
  QUrl url;
  url.setScheme(QStringLiteral("whatsapp"));
  url.setHost(QStringLiteral("send"));
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("phone"), queryValue(phone));
  query.addQueryItem(QStringLiteral("text"), queryValue(text));
  url.setQuery(query);
  return url;
}

QUrl ContactLinks::mail(const QString& address, const QString& body) {
  QUrl url;
  url.setScheme(QStringLiteral("mailto"));
  // In the path, "?" and "#" are encoded, so they cannot open a query or a fragment.
  url.setPath(address, QUrl::DecodedMode);
  if (!body.isEmpty()) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("body"), queryValue(body));
    url.setQuery(query);
  }
  return url;
}

QUrl ContactLinks::mapDirections(const QString& destination) {
  QUrl url(QStringLiteral("https://www.google.com/maps/dir/"));
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("api"), QStringLiteral("1"));
  query.addQueryItem(QStringLiteral("destination"), queryValue(destination));
  url.setQuery(query);
  return url;
}

}  // namespace zelvora
