#pragma once

#include <QVariant>

#include <cstdint>
#include <map>
#include <string>

namespace zelvora {

class Router;
class ServiceLocator;

// What a page's screen is given when the page opens.
struct PageContext {
  std::uint64_t pageId = 0;
  std::string route;  // as opened, with its query part
  std::string path;   // without the query part
  std::string title;
  QVariant arguments;
  std::map<std::string, std::string> parameters;  // the query part, decoded
  Router* router = nullptr;
  ServiceLocator* locator = nullptr;
};

}  // namespace zelvora
