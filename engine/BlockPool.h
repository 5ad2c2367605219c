#pragma once
#include <cstddef>
#include <cstdint>
#include <new>

namespace engine {

// Small blocks by size class (64-byte steps up to 1 KiB), kept on free lists of the
// thread that frees them and never handed back. Coroutine frames and jobs come from
// here, so a delay or an effect started mid-battle costs no heap allocation: a list
// that runs dry is refilled a chunk at a time (counted in Grown), and a level makes
// room at load with Reserve. Larger blocks go to the heap.
class BlockPool {
public:
    static constexpr std::size_t Granule = 64;
    static constexpr std::size_t Classes = 16;
    static constexpr std::size_t ChunkBlocks = 16;  // blocks made per refill

    static void* Allocate(std::size_t size);
    static void Free(void* block, std::size_t size) noexcept;
    // At least `blocks` free blocks in every class, made now.
    static void Reserve(std::size_t blocks);
    // Free blocks of the class that holds `size` bytes (0 past the largest class).
    static std::size_t FreeBlocks(std::size_t size);
    // Refills made because a list was empty when a block was asked for.
    static std::uint64_t Grown();
};

// An allocator over the pool for std::allocate_shared.
template <class T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}  // NOLINT: rebinding
    T* allocate(std::size_t n) { return static_cast<T*>(BlockPool::Allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { BlockPool::Free(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const PoolAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace engine
