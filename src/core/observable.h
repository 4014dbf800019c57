#pragma once

#include <QObject>

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <stdexcept>
#include <utility>
#include <vector>

namespace zelvora {

// What every observable shares: one signal, emitted after each change.
class ObservableBase : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // Tells every listener to read the value again, changed or not.
  void refresh() { emit changed(); }

 signals:
  void changed();
};

// A value that widgets and controllers can bind to. Setting an equal value
// emits nothing (for types with ==); refresh() always emits.
template <class T>
class Observable : public ObservableBase {
 public:
  Observable() = default;
  explicit Observable(T initial) : value_(std::move(initial)) {}

  const T& value() const { return value_; }
  const T& operator()() const { return value_; }

  void set(T v) { take(v); }
  Observable& operator=(T v) {
    take(v);
    return *this;
  }

  // Changes the value in place and emits.
  template <class Fn>
  void update(Fn&& fn) {
    std::forward<Fn>(fn)(value_);
    emit changed();
  }

  // Calls fn(value) now and after every change while `context` lives.
  template <class Fn>
  QMetaObject::Connection bind(QObject* context, Fn fn) {
    fn(value_);
    return QObject::connect(this, &ObservableBase::changed, context,
                            [this, fn = std::move(fn)]() mutable { fn(value_); });
  }

 private:
  // Moves `v` in, unless it equals the value held. The argument is taken by reference: a
  // second temporary here is what GCC 12 wrongly reads as uninitialized.
  void take(T& v) {
    if constexpr (std::equality_comparable<T>) {
      if (v == value_) return;
    }
    value_ = std::move(v);
    emit changed();
  }

  T value_{};
};

// A list that emits `changed` after every change of its content.
template <class T>
class ObservableList : public ObservableBase {
 public:
  using const_iterator = typename std::vector<T>::const_iterator;

  const std::vector<T>& items() const { return items_; }
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  const T& operator[](std::size_t i) const { return items_[i]; }
  const T& at(std::size_t i) const { return items_.at(i); }
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }

  void add(T item) {
    items_.push_back(std::move(item));
    emit changed();
  }
  template <class Range>
  void addAll(const Range& range) {
    items_.insert(items_.end(), std::begin(range), std::end(range));
    emit changed();
  }
  void insert(std::size_t index, T item) {
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(std::min(index, items_.size())),
                  std::move(item));
    emit changed();
  }
  // Replaces the whole content (one signal).
  void assignAll(std::vector<T> items) {
    items_ = std::move(items);
    emit changed();
  }
  // Changes the content in place with fn(items) (one signal).
  template <class Fn>
  void change(Fn fn) {
    fn(items_);
    emit changed();
  }
  void set(std::size_t index, T item) {
    items_.at(index) = std::move(item);
    emit changed();
  }
  void removeAt(std::size_t index) {
    if (index >= items_.size()) throw std::out_of_range("ObservableList::removeAt");
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    emit changed();
  }
  // Removes every item for which pred is true; emits only when one is removed.
  template <class Pred>
  std::size_t removeWhere(Pred pred) {
    const auto removed = std::erase_if(items_, pred);
    if (removed > 0) emit changed();
    return removed;
  }
  void clear() {
    items_.clear();
    emit changed();
  }

  // Calls fn(list) now and after every change while `context` lives.
  template <class Fn>
  QMetaObject::Connection bind(QObject* context, Fn fn) {
    fn(*this);
    return QObject::connect(this, &ObservableBase::changed, context,
                            [this, fn = std::move(fn)]() mutable { fn(*this); });
  }

 private:
  std::vector<T> items_;
};

}  // namespace zelvora
