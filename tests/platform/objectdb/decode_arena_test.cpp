#include "platform/objectdb/decode_arena.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace zelvora::objectdb {
namespace {

// Objects taken from an arena outlive it, each keeps its own destructor and
// value, and blocks go back whichever thread releases their last object:
// small ones over many blocks, one larger than a block, lists built from values.
TEST(DecodeArenaTest, ObjectsOutliveTheArenaAndAreReleasedFromAnyThread) {
  using Texts = std::vector<std::string>;
  using Large = std::array<char, 3 * DecodeArena::kBlockSize>;
  std::vector<std::shared_ptr<Texts>> texts;
  std::shared_ptr<Large> large;
  EXPECT_EQ(DecodeArena::current(), nullptr);
  {
    DecodeArena arena;
    const DecodeArena::Scope scope(&arena);
    EXPECT_EQ(DecodeArena::current(), &arena);
    {
      const DecodeArena::Scope none(nullptr);
      EXPECT_EQ(DecodeArena::current(), nullptr);
    }
    EXPECT_EQ(DecodeArena::current(), &arena);
    for (int i = 0; i < 2000; ++i) {
      // Long texts: their own heap memory, freed by the objects' destructors.
      texts.push_back(makeDecodedFrom<Texts>(Texts{std::string(40, char('a' + i % 26)),
                                                   std::to_string(i)}));
      if (i == 700) {
        large = makeDecoded<Large>();
        large->fill('z');
      }
    }
    auto empty = makeDecoded<Texts>();
    EXPECT_TRUE(empty->empty());
  }
  EXPECT_EQ(DecodeArena::current(), nullptr);

  std::vector<std::shared_ptr<Texts>> handed;
  for (std::size_t i = 0; i < texts.size(); i += 2) handed.push_back(std::move(texts[i]));
  std::thread([moved = std::move(handed)]() mutable { moved.clear(); }).join();
  for (std::size_t i = 1; i < texts.size(); i += 2) {
    ASSERT_EQ(texts[i]->size(), 2u);
    EXPECT_EQ((*texts[i])[0], std::string(40, char('a' + i % 26)));
    EXPECT_EQ((*texts[i])[1], std::to_string(i));
  }
  EXPECT_EQ(large->front(), 'z');
  EXPECT_EQ(large->back(), 'z');
  texts.clear();
  large.reset();

  // Without an arena, objects come from the heap as before.
  auto plain = makeDecodedFrom<Texts>(Texts{"x"});
  EXPECT_EQ(plain->front(), "x");
}

}  // namespace
}  // namespace zelvora::objectdb
