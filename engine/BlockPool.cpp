#include "engine/BlockPool.h"

#include <utility>

namespace engine {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool PoolBlocksOn = false;  // let the sanitizer see every block's life
#else
constexpr bool PoolBlocksOn = true;
#endif
static_assert(BlockPool::Granule >= alignof(std::max_align_t));

// Freed blocks by size class, linked through their first bytes. They stay with the
// thread for reuse, so the lists need no teardown (a routine may still end during
// static destruction).
struct FreeBlock {
    FreeBlock* next;
};
thread_local FreeBlock* t_free[BlockPool::Classes] = {};
thread_local std::size_t t_freeCount[BlockPool::Classes] = {};
thread_local std::uint64_t t_grown = 0;

std::size_t BlockClassOf(std::size_t size) {
    return (size + BlockPool::Granule - 1) / BlockPool::Granule;
}
bool ClassPooled(std::size_t cls) {
    return PoolBlocksOn && cls > 0 && cls <= BlockPool::Classes;
}

void PushBlock(std::size_t cls, void* block) {
    FreeBlock*& head = t_free[cls - 1];
    head = new (block) FreeBlock{head};
    ++t_freeCount[cls - 1];
}

// One chunk of blocks of the class onto its list.
void RefillClass(std::size_t cls, std::size_t blocks) {
    const std::size_t bytes = cls * BlockPool::Granule;
    auto* chunk = static_cast<unsigned char*>(::operator new(bytes* blocks));
    for (std::size_t i = blocks; i-- > 0;) PushBlock(cls, chunk + i * bytes);
}

}  // namespace

void* BlockPool::Allocate(std::size_t size) {
    const std::size_t cls = BlockClassOf(size);
    if (!ClassPooled(cls)) return ::operator new(size);
    if (!t_free[cls - 1]) {
        ++t_grown;
        RefillClass(cls, ChunkBlocks);
    }
    FreeBlock*& head = t_free[cls - 1];
    --t_freeCount[cls - 1];
    return std::exchange(head, head->next);
}

void BlockPool::Free(void* block, std::size_t size) noexcept {
    if (!block) return;
    const std::size_t cls = BlockClassOf(size);
    if (!ClassPooled(cls)) {
        ::operator delete(block);
        return;
    }
    PushBlock(cls, block);
}

void BlockPool::Reserve(std::size_t blocks) {
    if (!PoolBlocksOn) return;
    for (std::size_t cls = 1; cls <= Classes; ++cls) {
        const std::size_t have = t_freeCount[cls - 1];
        if (have < blocks) RefillClass(cls, blocks - have);
    }
}

std::size_t BlockPool::FreeBlocks(std::size_t size) {
    const std::size_t cls = BlockClassOf(size);
    return ClassPooled(cls) ? t_freeCount[cls - 1] : 0;
}

std::uint64_t BlockPool::Grown() {
    return t_grown;
}

}  // namespace engine
