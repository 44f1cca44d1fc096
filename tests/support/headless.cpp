/*
 * Plays a scripted keyboard to the program and keeps a picture of video memory for the test.
 * read_bytes hands out the script one entry at a time, with next and offset as its place, and
 * takes a snapshot before each new entry; write_bytes takes one after every write. Once the script
 * is used up, a timed read returns 0, while an untimed one requests termination and returns -1.
 */
#include "support/headless.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/terminal/video.h"
#include "support/host_faults.h"

namespace tvx {
namespace {

ScreenSnapshot take_snapshot() {
    ScreenSnapshot s;
    std::copy(video_memory(), video_memory() + VideoCells, s.cells.begin());
    s.cursor_visible = video_cursor_visible();
    s.cursor_column = video_cursor_column1() - 1;
    s.cursor_row = video_cursor_row1() - 1;
    s.beeps = sound_beeps();
    return s;
}

} // namespace

std::string ScreenSnapshot::text(int column, int row, int length) const {
    std::string out;
    for (int c = column; c < column + length && c < 80; ++c)
        out += static_cast<char>(ch(c, row));
    return out;
}

long HeadlessTerminal::read_bytes(unsigned char *buffer, std::size_t n, int timeout_ms) {
    if (next < script.size() && offset >= script[next].size() && offset > 0) {
        ++next; // the current key press is used up
        offset = 0;
    }
    if (offset == 0) {
        while (next < script.size() && script[next].empty())
            ++next;
        // No more bytes of this key press: a wait runs out, unless the next one is typed ahead.
        if (timeout_ms >= 0 && (next >= script.size() || !typed_ahead.count(next))) return 0;
        last = take_snapshot();
        if (next >= script.size()) {
            terminal_request_termination();
            return -1;
        }
        if (on_key_read) on_key_read(keys_read, last);
        ++keys_read;
    }
    const std::string &entry = script[next];
    // A small buffer gets an entry in pieces: with n = 1, "\x1b[A" takes three calls. offset is
    // nonzero on the second and third, so on_key_read runs once for the key.
    std::size_t count = std::min(n, entry.size() - offset);
    std::memcpy(buffer, entry.data() + offset, count);
    offset += count;
    return static_cast<long>(count);
}

void HeadlessTerminal::write_bytes(const char *data, std::size_t n) {
    bytes += n;
    if (keep_output) output.append(data, n);
    last = take_snapshot();
}

bool HeadlessTerminal::take_resized() {
    bool was = resized;
    resized = false;
    return was;
}

} // namespace tvx
