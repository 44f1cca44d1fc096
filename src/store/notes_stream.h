#pragma once
// The data bytes of the notes database from where its handle stands, a chunk at a time, with
// the DOS text-mode translation undone: a 13 right before a 10 is dropped, also across two
// chunks.
#include <cstddef>
#include <cstdint>

#include "platform/base/text_mode.h"

namespace tvx {

// The bytes the stream reads from the file at a time.
inline constexpr std::size_t NotesChunkSize = 65536;

class NotesStream {
  public:
    // Told of each chunk's bytes as they come from the file, before the translation is undone.
    using ChunkRead = void (*)(const std::uint8_t *bytes, std::size_t n);
    // chunk: NotesChunkSize bytes of the caller's, which last as long as the stream.
    NotesStream(int handle, std::uint8_t *chunk, ChunkRead told = nullptr)
        : handle_(handle), chunk_(chunk), told_(told) {}
    // Up to n data bytes; fewer only at the end of the file or when a read fails.
    std::size_t read(std::uint8_t *out, std::size_t n) {
        std::size_t got = 0;
        while (got < n) {
            if (at_ == end_of_chunk_ && !refill()) {
                got += decoder_.finish(out + got);
                break;
            }
            got += decoder_.decode(at_, end_of_chunk_, out + got, n - got);
        }
        return got;
    }
    bool failed() const { return failed_; }

  private:
    // The next chunk of the file: false at its end or when the read failed.
    bool refill();
    int handle_;
    std::uint8_t *chunk_;
    ChunkRead told_;
    const std::uint8_t *at_ = nullptr, *end_of_chunk_ = nullptr; // what is left of the chunk
    TextDecoder decoder_;
    bool end_ = false, failed_ = false;
};

} // namespace tvx
