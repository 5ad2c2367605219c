/*
 * Fills the pool, drains one size class until it has to refill, and checks the refill count and
 * the addresses it hands out. The pool's state is static and outlives the test, so growth is
 * measured against a starting count and the blocks are given back at the end.
 */
#include "engine/BlockPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// The block pool hands out room it made beforehand, and counts each refill it needs.
TEST(BlockPoolTest, ServesReservedBlocksAndCountsRefills) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer build takes every block from the heap";
#endif
    using engine::BlockPool;
    // Eight bytes short of three granules, so it is served from blocks three granules wide.
    constexpr std::size_t Size = 3 * BlockPool::Granule - 8;
    BlockPool::Reserve(4);
    for (std::size_t size : {std::size_t{1}, Size, BlockPool::Granule * BlockPool::Classes})
        EXPECT_GE(BlockPool::FreeBlocks(size), 4u) << size;
    EXPECT_EQ(BlockPool::FreeBlocks(BlockPool::Granule * BlockPool::Classes + 1), 0u)
        << "past the largest class nothing is kept";

    const std::uint64_t grown = BlockPool::Grown();
    std::vector<void*> taken;
    while (BlockPool::FreeBlocks(Size) > 0) taken.push_back(BlockPool::Allocate(Size));
    EXPECT_EQ(BlockPool::Grown(), grown) << "reserved blocks need no refill";
    taken.push_back(BlockPool::Allocate(Size));
    EXPECT_EQ(BlockPool::Grown(), grown + 1);
    // The refill added a whole chunk, and one of its blocks went to this call.
    EXPECT_EQ(BlockPool::FreeBlocks(Size), BlockPool::ChunkBlocks - 1);

    // A freed block is the next one handed out, and blocks do not overlap.
    void* last = taken.back();
    BlockPool::Free(last, Size);
    EXPECT_EQ(BlockPool::Allocate(Size), last);
    std::sort(taken.begin(), taken.end());
    // Once sorted, only neighbours need comparing to rule out any overlap.
    for (std::size_t i = 1; i < taken.size(); ++i)
        EXPECT_GE(static_cast<char*>(taken[i]) - static_cast<char*>(taken[i - 1]),
                  static_cast<std::ptrdiff_t>(3 * BlockPool::Granule));
    for (void* p : taken) BlockPool::Free(p, Size);
}

}  // namespace
