/*
 * Turns the options record into its 133-byte file image and back, and owns the life of the one
 * block in force. load_config opens the file of the current directory, then read_config or
 * default_config completes a new block before install swaps it in, so a failed allocation leaves
 * the old block standing. Config and the handles in Directory are the shared state, which
 * close_directory_files gives back at the end.
 */
#include "store/config_file.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "platform/base/memory.h"
#include "platform/base/text_mode.h"
#include "platform/fs/dosfs.h"
#include "store/directory_state.h"
#include "store/file_table.h"
#include "store/notes_db.h"

namespace tvx {

const char ConfigFileName[] = "TAMRO###.CFG";

namespace {

constexpr std::int16_t DefaultBackground = 0, DefaultForeground = 7;
// Enough file bytes for 133 data bytes, each 10 stored as 13 10, and one to see past a 13.
constexpr std::size_t MostFileBytes = 2 * ConfigBlockSize + 1;

// The value goes through its unsigned form so that the shift is the same for negative words: -2 is
// 0xFFFE and is stored as FE FF.
void put_word(std::uint8_t *out, int offset, std::int16_t value) {
    auto v = static_cast<std::uint16_t>(value);
    out[offset] = static_cast<std::uint8_t>(v & 0xFF);
    out[offset + 1] = static_cast<std::uint8_t>(v >> 8);
}

std::int16_t get_word(const std::uint8_t *in, int offset) {
    return static_cast<std::int16_t>(in[offset] | in[offset + 1] << 8);
}

// Built by placement new in memory from mem_alloc, so release_config must pair the destructor with
// mem_free; delete would not match.
ConfigBlock *new_block() {
    void *p = mem_alloc(sizeof(ConfigBlock));
    return p ? new (p) ConfigBlock{} : nullptr;
}

void fill_defaults(ConfigBlock &b) {
    b = ConfigBlock{};
    std::string dir = Directory.CurrentPath;
    if (dir.empty()) dos_get_current_directory(dir);
    std::string path = dir;
    // The root directory already ends in a slash and must not get a second one.
    if (path.empty() || path.back() != '/') path += '/';
    path += ConfigFileName;
    // The path and its zero byte must fit before the last byte of the field. A longer one is
    // never cut (the cut could name another directory): the bare name means the listed one.
    if (path.size() > ConfigPathSize - 2) path = ConfigFileName;
    // The block was just zeroed, so no end byte is copied: a path of 63 characters fills 0 to 62
    // and leaves the zero at 63, before the byte set at 64.
    std::memcpy(b.ConfigPath, path.data(), path.size());
    b.ConfigPath[ConfigPathSize - 1] = 'a';
    b.SortOrder = SortFullName;
    b.NoteSize = DefaultNoteSize;
    for (auto pair : ColourPairs)
        b.*pair = ColourPair{DefaultBackground, DefaultForeground};
    for (std::int16_t &code : b.PrinterCodes)
        code = NoPrinterCode;
    b.Reserved129 = 0;
    b.Reserved131 = 1;
}

void install(ConfigBlock *b) {
    release_config();
    Config = b;
}

bool colour_ok(std::int16_t c) {
    return c >= 0 && c <= 15;
}

} // namespace

void config_to_bytes(const ConfigBlock &block, std::uint8_t out[ConfigBlockSize]) {
    std::memcpy(out, block.ConfigPath, ConfigPathSize);
    put_word(out, 65, block.SortOrder);
    put_word(out, 67, block.NoteSize);
    // A pair takes four bytes, background first: pair 1 stands at 73 and 75, and pair 5 ends at
    // 92, just before the printer codes.
    for (int i = 0; i < ColourPairCount; ++i) {
        put_word(out, 69 + 4 * i, (block.*ColourPairs[i]).background);
        put_word(out, 71 + 4 * i, (block.*ColourPairs[i]).foreground);
    }
    for (int i = 0; i < PrinterCodeCount; ++i)
        put_word(out, 93 + 2 * i, block.PrinterCodes[i]);
    put_word(out, 129, block.Reserved129);
    put_word(out, 131, block.Reserved131);
}

void config_from_bytes(const std::uint8_t in[ConfigBlockSize], ConfigBlock &block) {
    std::memcpy(block.ConfigPath, in, ConfigPathSize);
    block.SortOrder = get_word(in, 65);
    block.NoteSize = get_word(in, 67);
    for (int i = 0; i < ColourPairCount; ++i) {
        (block.*ColourPairs[i]).background = get_word(in, 69 + 4 * i);
        (block.*ColourPairs[i]).foreground = get_word(in, 71 + 4 * i);
    }
    for (int i = 0; i < PrinterCodeCount; ++i)
        block.PrinterCodes[i] = get_word(in, 93 + 2 * i);
    block.Reserved129 = get_word(in, 129);
    block.Reserved131 = get_word(in, 131);
}

ConfigResult default_config() {
    ConfigBlock *b = new_block();
    if (!b) return ConfigResult::NoMemory;
    fill_defaults(*b);
    install(b);
    return ConfigResult::Done;
}

// The defaults are first turned into bytes and the file is laid over them, so one decoding serves
// full, short and unreadable files alike.
ConfigResult read_config() {
    ConfigBlock *b = new_block();
    if (!b) return ConfigResult::NoMemory;
    fill_defaults(*b);
    std::uint8_t bytes[ConfigBlockSize];
    config_to_bytes(*b, bytes);
    std::string raw(MostFileBytes, '\0');
    long got = -1;
    if (Directory.ConfigHandle > 0 && dos_seek(Directory.ConfigHandle, 0, SEEK_SET) == 0)
        got = dos_read(Directory.ConfigHandle, raw.data(), raw.size());
    raw.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    std::string data = text_decode(raw);
    // A short file fills what it holds; the rest keeps the defaults.
    std::memcpy(bytes, data.data(), data.size() < ConfigBlockSize ? data.size() : ConfigBlockSize);
    config_from_bytes(bytes, *b);
    // A size outside 1 to 255, such as 0 or 300, becomes 16.
    if (b->NoteSize < 1 || b->NoteSize > MaxNoteSize) b->NoteSize = DefaultNoteSize;
    // The two halves of a pair are checked apart: background 3 with foreground 99 becomes 3 with
    // 7.
    for (auto pair : ColourPairs) {
        if (!colour_ok((b->*pair).background)) (b->*pair).background = DefaultBackground;
        if (!colour_ok((b->*pair).foreground)) (b->*pair).foreground = DefaultForeground;
    }
    install(b);
    return ConfigResult::Done;
}

int open_config_file() {
    DosOwnFile found = DosOwnMissing;
    int h = dos_open_own(ConfigFileName, DosReadWriteMode, &found);
    // A read-only options file is still read (it must not silently give the defaults).
    if (h < 0 && found == DosOwnRegular) h = dos_open_own(ConfigFileName, DosReadOnlyMode);
    return h;
}

ConfigResult load_config() {
    if (Directory.ConfigHandle > 0) dos_close(Directory.ConfigHandle);
    Directory.ConfigHandle = open_config_file();
    const ConfigResult read = Directory.ConfigHandle > 0 ? read_config() : default_config();
    // The table takes the options' note size until a notes database says otherwise.
    if (read == ConfigResult::Done) Files.NoteSize = Config->NoteSize;
    return read;
}

// A closed handle is set to -1 so that a second call cannot close a number that has since been
// given to another file.
void close_directory_files() {
    if (Directory.ConfigHandle > 0) {
        dos_close(Directory.ConfigHandle);
        Directory.ConfigHandle = -1;
    }
    release_config();
    if (Directory.NotesHandle > 0) {
        dos_close(Directory.NotesHandle);
        Directory.NotesHandle = -1;
    }
}

// Does nothing without a block, so install can call it at start-up too.
void release_config() {
    if (!Config) return;
    Config->~ConfigBlock();
    mem_free(Config);
    Config = nullptr;
}

} // namespace tvx
