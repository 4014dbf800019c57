#pragma once

#include <functional>
#include <memory>

namespace zelvora {

// One save under way, from the click of the button that starts it to its
// end (XButton::runsSaves): meanwhile the button runs nothing more. The click
// makes a new hold the current one while its action runs; each step of the
// save that outlives the click (a coroutine that awaits) takes a copy at its
// start and keeps it to its end, and makes it the current one again where it
// starts the next step after an await (Resume). The last copy gone, the save
// has ended, whether it stored or failed, and the button runs again.
class SaveHold {
 public:
  SaveHold() = default;

  // The save of the click being run; none outside one.
  static SaveHold current();
  // Runs `action` with a new hold as the current one; `ended` runs once the
  // last copy of it is gone (at once when nothing took it).
  static void run(const std::function<void()>& action, std::function<void()> ended);

  explicit operator bool() const { return static_cast<bool>(token_); }

  // Makes `hold` the current one while it lives.
  class Resume {
   public:
    explicit Resume(SaveHold hold);
    ~Resume();
    Resume(const Resume&) = delete;
    Resume& operator=(const Resume&) = delete;

   private:
    std::shared_ptr<void> previous_;
  };

 private:
  explicit SaveHold(std::shared_ptr<void> token) : token_(std::move(token)) {}
  static std::shared_ptr<void>& slot();

  std::shared_ptr<void> token_;
};

}  // namespace zelvora
