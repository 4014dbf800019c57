#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

namespace zelvora {

// Base of every page controller. The service locator starts a controller when
// it registers or builds it (onInit) and closes it when it releases it
// (onClose). The base onInit asks for onReady to run once the event loop has
// turned (after the page's first drawing); an override of onInit awaits the
// base's first. A controller started while reads take the store alone (a page
// built again from the page stack) runs that first onReady the same way.
class PageController : public QObject {
  Q_OBJECT

 public:
  explicit PageController(QObject* parent = nullptr);
  ~PageController() override;

  virtual QCoro::Task<> onInit();
  // The page's loading step; the base does nothing. Frames and retry buttons
  // run it again.
  virtual QCoro::Task<> onReady();
  // Run once, when the controller leaves the service locator.
  virtual void onClose() {}

  bool isStarted() const { return started_; }
  bool isClosed() const { return closed_; }

  // Asks every view of this controller to draw itself again.
  void refresh() { emit refreshed(); }

  // Runs onInit without waiting for it (once); called by the service locator.
  void start();
  // Runs onClose (once); called by the service locator.
  void close();
  // Runs onReady once the event loop has turned, its reads taking the store
  // as it is: a page built again over this controller. Nothing more for a
  // controller whose first onReady is still to run that way.
  void readyOnStore();

  // What the search fields of this controller's pages hold, one text a field
  // (named by `field`): the list shows it, and a screen built again over the
  // controller shows it in its field.
  QString searchOf(const QString& field) const { return searches_.value(field); }
  void noteSearch(const QString& field, const QString& text);
  // Empties every search field of this controller's pages: the controller
  // has dropped its searches and shows its whole lists.
  void clearSearches();

 signals:
  void refreshed();
  // A search field's text changed (empty: cleared by the controller).
  void searchNoted(const QString& field, const QString& text);

 private:
  bool started_ = false;
  bool closed_ = false;
  bool startedOnStore_ = false;
  QHash<QString, QString> searches_;

  void runReady(bool onStore);
};

}  // namespace zelvora
