// A table of records that start out all zero and that takes memory only for
// the records written: a large table is a private anonymous mapping, fresh
// pages of zeros that the system provides as they are first written (a heap
// block, even from calloc, may be a used one cleared by writing), and its
// records are never written to make them zero.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include "core/fail.h"

namespace quenlix {

// For records whose all-zero bytes are their value-initialised state (plain
// structs of numbers). The table is made at its size and does not grow.
template <class T>
class ZeroedTable {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    ZeroedTable() = default;
    ZeroedTable(const ZeroedTable& other) { *this = other; }
    ZeroedTable(ZeroedTable&& other) noexcept : data_(other.data_), size_(other.size_)
    {
        other.data_ = nullptr;
        other.size_ = 0;
    }
    ZeroedTable& operator=(const ZeroedTable& other)
    {
        if (this != &other) {
            make(other.size_);
            if (size_ > 0)
                std::memcpy(data_, other.data_, size_ * sizeof(T));
        }
        return *this;
    }
    ZeroedTable& operator=(ZeroedTable&& other) noexcept
    {
        if (this != &other) {
            release();
            data_ = other.data_;
            size_ = other.size_;
            other.data_ = nullptr;
            other.size_ = 0;
        }
        return *this;
    }
    ~ZeroedTable() { release(); }

    // `count` records of zeros, in place of what the table held; throws
    // std::bad_alloc, the table then empty, when the memory cannot be had.
    void make(std::size_t count)
    {
        clear();
        if (count == 0)
            return;
        if (count > std::size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        void* p = nullptr;
        if (count * sizeof(T) >= mapped_bytes) {
            p = ::mmap(nullptr, count * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED)
                throw std::bad_alloc();
        } else {
            p = std::calloc(count, sizeof(T));
            if (p == nullptr)
                throw std::bad_alloc();
        }
        data_ = static_cast<T*>(p);
        size_ = count;
    }
    // `count` copies of `value`.
    void assign(std::size_t count, const T& value)
    {
        make(count);
        for (std::size_t n = 0; n < count; ++n)
            data_[n] = value;
    }
    void clear()
    {
        release();
        data_ = nullptr;
        size_ = 0;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](std::size_t n) { return data_[n]; }
    const T& operator[](std::size_t n) const { return data_[n]; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }

private:
    // Tables of this many bytes or more are mapped; smaller ones come from calloc.
    static constexpr std::size_t mapped_bytes = std::size_t(1) << 20;

    void release()
    {
        if (data_ == nullptr)
            return;
        if (size_ * sizeof(T) >= mapped_bytes)
            ::munmap(data_, size_ * sizeof(T));
        else
            std::free(data_);
    }

    T* data_ = nullptr;
    std::size_t size_ = 0;
};

// allocate_table for a zeroed table: `count` records of zeros, and the same
// failure when the memory cannot be had.
template <class T>
void allocate_table(ZeroedTable<T>& table, std::size_t count, const char* what)
{
    if (count > std::size_t(-1) / sizeof(T))
        fail(exit_no_memory, "ERROR: cannot allocate memory for %s\n", what);
    try {
        table.make(count);
    } catch (const std::bad_alloc&) {
        fail(exit_no_memory, "ERROR: cannot allocate memory for %s\n", what);
    }
}

} // namespace quenlix
