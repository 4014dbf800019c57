#pragma once

#include <QPointer>
#include <QWidget>

#include <string_view>

class QStackedLayout;
class QVBoxLayout;

namespace zelvora {

// The body of a form whose use a route decides: its fields for the roles that
// may open the route, the broken-link view in their place for the others.
// Only the view shown takes room.
class FormGate : public QWidget {
  Q_OBJECT

 public:
  explicit FormGate(QWidget* parent = nullptr);

  // Shows the fields when the user may open `route`, else the broken-link
  // view; true when the fields show.
  bool check(std::string_view route);
  bool showsBrokenLink() const;
  // Puts `fields` (taken over) in place of the ones before.
  void setFields(QWidget* fields);
  QWidget* fields() const { return fields_; }

 private:
  QStackedLayout* stack_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  QPointer<QWidget> fields_;
};

}  // namespace zelvora
