#pragma once

#include <string>
#include <vector>

#include "core/config/loading_overlay.h"

namespace zelvora::test {

// A loading overlay that remembers what was asked of it.
class RecordingOverlay final : public LoadingOverlay {
 public:
  void show(const std::string& text) override {
    showing_ = true;
    texts.push_back(text);
  }
  void dismiss() override {
    showing_ = false;
    ++dismissals;
  }
  bool isShowing() const override { return showing_; }

  std::vector<std::string> texts;  // one per show
  int dismissals = 0;

 private:
  bool showing_ = false;
};

}  // namespace zelvora::test
