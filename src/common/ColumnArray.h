// TColumnArray: the growing array behind each column of a table.
//
// The subset of std::vector the table uses, for plain values only (numbers, text references, UTF-16
// units), with one difference that matters for columns of a million rows: it grows with realloc. A block
// large enough to be mapped on its own (see KeepLargeBlocksSeparate) is then moved by the system without
// copying a byte, and the old and new blocks are never held together, where a vector copies the whole
// column into a new block at each growth and holds both meanwhile.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

template <typename T> class TColumnArray
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "a column holds plain values only");

public:
    using value_type = T;
    using size_type = size_t;
    using iterator = T*;
    using const_iterator = const T*;

    TColumnArray() = default;
    explicit TColumnArray(size_t count, const T& value = T()) { assign(count, value); }
    TColumnArray(std::initializer_list<T> values) { insert(end(), values.begin(), values.end()); }
    TColumnArray(const TColumnArray& other) { insert(end(), other.begin(), other.end()); }
    TColumnArray(TColumnArray&& other) noexcept { swap(other); }
    TColumnArray& operator=(const TColumnArray& other)
    {
        if (this != &other) {
            clear();
            insert(end(), other.begin(), other.end());
        }
        return *this;
    }
    TColumnArray& operator=(TColumnArray&& other) noexcept
    {
        TColumnArray(std::move(other)).swap(*this);
        return *this;
    }
    ~TColumnArray() { std::free(FData); }

    void swap(TColumnArray& other) noexcept
    {
        std::swap(FData, other.FData);
        std::swap(FSize, other.FSize);
        std::swap(FCapacity, other.FCapacity);
    }
    friend void swap(TColumnArray& a, TColumnArray& b) noexcept { a.swap(b); }

    size_t size() const { return FSize; }
    size_t capacity() const { return FCapacity; }
    bool empty() const { return FSize == 0; }
    T* data() { return FData; }
    const T* data() const { return FData; }
    T* begin() { return FData; }
    T* end() { return FData + FSize; }
    const T* begin() const { return FData; }
    const T* end() const { return FData + FSize; }
    T& operator[](size_t i) { return FData[i]; }
    const T& operator[](size_t i) const { return FData[i]; }
    T& back() { return FData[FSize - 1]; }
    const T& back() const { return FData[FSize - 1]; }

    void reserve(size_t count)
    {
        if (count > FCapacity) Reallocate(count);
    }
    void clear() { FSize = 0; }
    void push_back(const T& value)
    {
        if (FSize == FCapacity) Grow(FSize + 1);
        FData[FSize++] = value;
    }
    void pop_back() { --FSize; }
    // New entries are zero (the value-initialised T of every type a column holds).
    void resize(size_t count)
    {
        if (count > FSize) {
            reserve(count > FCapacity ? std::max(count, Grown()) : count);
            std::memset(static_cast<void*>(FData + FSize), 0, (count - FSize) * sizeof(T));
        }
        FSize = count;
    }
    void assign(size_t count, const T& value)
    {
        FSize = 0;
        reserve(count);
        std::fill(FData, FData + count, value);
        FSize = count;
    }
    // The range must not lie inside the array.
    template <typename It> T* insert(T* at, It first, It last)
    {
        const size_t offset = size_t(at - FData);
        const size_t count = size_t(std::distance(first, last));
        if (FSize + count > FCapacity) Grow(FSize + count);
        if (offset < FSize)
            std::memmove(static_cast<void*>(FData + offset + count), FData + offset,
                         (FSize - offset) * sizeof(T));
        std::copy(first, last, FData + offset);
        FSize += count;
        return FData + offset;
    }

private:
    // As a vector grows: by the size again, or to what is needed when that is more.
    size_t Grown() const { return FSize * 2; }
    void Grow(size_t needed) { Reallocate(std::max({needed, Grown(), size_t(1)})); }
    void Reallocate(size_t count)
    {
        void* p = std::realloc(static_cast<void*>(FData), count * sizeof(T));
        if (!p) throw std::bad_alloc();
        FData = static_cast<T*>(p);
        FCapacity = count;
    }

    T* FData = nullptr;
    size_t FSize = 0;
    size_t FCapacity = 0;
};
