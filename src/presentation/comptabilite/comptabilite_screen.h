#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>

class QLabel;
class QVBoxLayout;

namespace zelvora {

class ComptabiliteController;
class GlobalStats;
class LatestRecords;
class Router;
class SelectUserAccountNulable;
class StockStatsDetails;
class UserAccountServices;
class XButton;

// The accounting dashboard: a view of the permanent accounting controller,
// two columns on desktops (figures and lists on the left, the stock panel on
// the right), one on phones.
class ComptabiliteScreen : public QWidget {
  Q_OBJECT

 public:
  ComptabiliteScreen(std::shared_ptr<ComptabiliteController> controller,
                     std::shared_ptr<UserAccountServices> users, Router* router,
                     QWidget* parent = nullptr);

  GlobalStats* globalStats() const { return stats_; }
  StockStatsDetails* stockDetails() const { return stock_; }
  LatestRecords* latestDepenses() const { return depenses_.records; }
  LatestRecords* latestRecettes() const { return recettes_.records; }
  QWidget* agenda() const { return agenda_; }
  QLabel* presentLabel() const { return present_; }
  QLabel* absentLabel() const { return absent_; }
  QLabel* pendingBadge() const { return badge_; }
  QWidget* periodDropDown() const;
  SelectUserAccountNulable* userPicker() const;

  // Opens a page; reloads the figures when it closes with a result.
  void openPage(const std::string& route);

  // Two columns (the stock panel on the right) from this width on desktops;
  // one column below it and on phones.
  static constexpr int kTwoColumnsWidth = 900;
  enum class Arrangement { none, column, twoColumns };
  Arrangement arrangement() const { return arrangement_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // A panel of the latest records: the list, or its empty view, in a switch.
  struct Latest {
    LatestRecords* records = nullptr;
    QWidget* shown = nullptr;
    QWidget* panel = nullptr;
  };

  void arrange(Arrangement arrangement);
  QWidget* actionRow();
  QWidget* filterRow();
  QWidget* panel(const QString& title, const std::string& route, QWidget* content,
                 int height = 0);
  QWidget* presencePanel();
  void refreshAll();
  void refreshAgenda();

  std::shared_ptr<ComptabiliteController> controller_;
  std::shared_ptr<UserAccountServices> users_;
  QPointer<Router> router_;
  GlobalStats* stats_ = nullptr;
  StockStatsDetails* stock_ = nullptr;
  Latest depenses_;
  Latest recettes_;
  QWidget* agenda_ = nullptr;
  QLabel* present_ = nullptr;
  QLabel* absent_ = nullptr;
  QLabel* badge_ = nullptr;
  QWidget* actionRow_ = nullptr;
  QWidget* filterRow_ = nullptr;
  QWidget* agendaPanel_ = nullptr;
  QWidget* presencePanel_ = nullptr;
  Arrangement arrangement_ = Arrangement::none;
};

}  // namespace zelvora
