#pragma once
// Owners of what an operation holds for a while: a block from the failable allocator and a DOS
// file handle. Each gives back what it holds when it goes out of scope, on every way out.
#include <cstddef>

#include "platform/base/memory.h"
#include "platform/fs/dos_handles.h"

namespace tvx {

// A block from mem_alloc; empty when the request was refused.
class MemBlock {
  public:
    explicit MemBlock(std::size_t size) : data_(mem_alloc(size)), size_(data_ ? size : 0) {}
    ~MemBlock() {
        if (data_) mem_free(data_);
    }
    MemBlock(const MemBlock &) = delete;
    MemBlock &operator=(const MemBlock &) = delete;

    explicit operator bool() const { return data_ != nullptr; }
    void *get() const { return data_; }
    template <class T> T *as() const { return static_cast<T *>(data_); }
    std::size_t size() const { return size_; }

  private:
    void *data_;
    std::size_t size_;
};

// A handle from dos_open (-1 when the call failed), closed when the owner goes.
class DosHandle {
  public:
    explicit DosHandle(int handle = -1) : handle_(handle) {}
    ~DosHandle() { close(); }
    DosHandle(const DosHandle &) = delete;
    DosHandle &operator=(const DosHandle &) = delete;

    explicit operator bool() const { return handle_ > 0; }
    int get() const { return handle_; }
    // 0, or 1 when the close failed; nothing to do for no handle.
    int close() {
        if (handle_ <= 0) return 0;
        int r = dos_close(handle_);
        handle_ = -1;
        return r;
    }

  private:
    int handle_;
};

} // namespace tvx
