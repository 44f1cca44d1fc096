/*
 * Supplies read() with raw chunks, called whenever the decoder has used up the last one.
 */
#include "store/notes_stream.h"

#include <cstddef>
#include <cstdint>

#include "platform/fs/dos_handles.h"

namespace tvx {

bool NotesStream::refill() {
    if (end_) return false;
    const long r = dos_read(handle_, chunk_, NotesChunkSize);
    if (r <= 0) {
        // Zero is the plain end; only a negative count is a failure.
        failed_ = r < 0;
        end_ = true;
        return false;
    }
    at_ = chunk_;
    end_of_chunk_ = chunk_ + r;
    if (told_) told_(chunk_, static_cast<std::size_t>(r));
    return true;
}

} // namespace tvx
