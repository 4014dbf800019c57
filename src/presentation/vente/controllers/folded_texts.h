#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelvora {

// The lowered search texts of a list's items, side by side in one buffer,
// each with a mask of the bytes it holds so that most texts that cannot hold
// a needle are passed over without being read.
class FoldedTexts {
 public:
  // Texts that hold a needle: their positions, ascending, and where in each
  // the needle first sits.
  struct Hits {
    std::vector<std::uint32_t> positions;
    std::vector<std::uint32_t> offsets;
  };

  void clear();
  void add(std::string_view folded);
  std::size_t size() const { return masks_.size(); }

  // The texts that hold `needle` (not empty), among all.
  Hits holding(std::string_view needle) const;
  // The same among the texts of `within`: the hits of a needle that
  // `needle` extends, or positions with offsets 0.
  Hits holding(std::string_view needle, const Hits& within) const;

 private:
  std::string buffer_;
  std::vector<std::uint32_t> starts_{0};
  std::vector<std::uint64_t> masks_;
};

}  // namespace zelvora
