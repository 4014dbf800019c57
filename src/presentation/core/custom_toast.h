#pragma once

#include <QColor>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace zelvora {

struct CustomToastSuccessOptions {
  // Leave the page (or pop-over, dialog) that was just saved first.
  bool back = false;
  std::optional<QString> message;
  // A button beside the message running `action` (the toast stays), and a longer time.
  QString actionLabel;
  std::function<void()> action;
};

// What happened, told in a coloured bar at the top of the screen: an error, a
// success, a warning with one action, and the quantity keypad. Bars show one
// at a time in the order asked for (ToastQueue). An error, a warning or a
// keypad asked for while one of its kind shows or waits is dropped; success
// toasts always queue up. Every bar has a close icon and leaves on its own
// after a few seconds, errors a little later than the others.
class CustomToast {
 public:
  static constexpr std::chrono::seconds kErrorDuration{6};
  static constexpr std::chrono::seconds kSuccessDuration{2};
  static constexpr std::chrono::seconds kSuccessActionDuration{5};
  static constexpr std::chrono::seconds kWarningDuration{5};
  static constexpr std::chrono::seconds kKeypadDuration{7200};

  static constexpr QColor kErrorColor{0xFF, 0x4C, 0x00};
  static constexpr QColor kSuccessColor{0x2C, 0x85, 0x1E};
  static constexpr QColor kWarningColor{0xFF, 0x9B, 0x00};
  static constexpr QColor kTextColor{0xFD, 0xFD, 0xFE};

  using SuccessOptions = CustomToastSuccessOptions;

  // "Erreur" with the message, else "Un probleme est survenu"; 6 s.
  static void errorToast(const std::optional<QString>& message = std::nullopt);
  // "Success" with the message, else "Tache bien effectuée "; 2 s (5 s with an
  // action). With back,
  // the top page closes first, even while another toast shows, so that the
  // form that was saved cannot be saved a second time.
  static void successToast(SuccessOptions options = {});
  // "Attention" with the text and one button running `action` (the toast
  // stays), none without an action; 5 s.
  static void warningToast(const QString& label, std::function<void()> action, const QString& text);
  // Receives the quantity chosen; true when it was taken, false when the
  // caller refused it (and said why itself).
  using QuantityHandler = std::function<bool(int)>;

  // The quantity keypad; `onQuantity` receives the quantity on "Terminer",
  // at most once; the success toast follows only when it was taken. 7200 s.
  static void toastKeybord(QuantityHandler onQuantity);

  static bool errorToastOpen();
  static bool warningToastOpen();
  static bool keypadOpen();
};

}  // namespace zelvora
