// The 8.3 view of host names: valid DOS names show as themselves, the rest get Samba's hash2
// mangled names, so that a DOS or Windows client of a Samba share sees the same names.
#include "platform/fs/dos_names.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/ascii.h"
#include "platform/base/memory.h"
#include "platform/base/packed_key.h"
#include "platform/fs/samba_case.h"

namespace tvx {
namespace {

const char Base36[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

bool is_ascii_letter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool is_digit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// Characters a DOS name may hold.
bool is_83_char(unsigned char c) {
    return is_ascii_letter(c) || is_digit(c) || (c != 0 && std::strchr("!#$%&'()-@^_`{}~", c));
}

// Characters hash2 keeps in the lead character and the extension.
bool is_hash_char(unsigned char c) {
    return is_ascii_letter(c) || is_digit(c) || c == '_' || c == '$' || c == '~' || c == '-';
}

bool is_reserved_device(const char *base, std::size_t n) {
    static const char *const names[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2",
                                        "COM3", "COM4", "LPT1", "LPT2", "LPT3", "LPT4"};
    if (n != 3 && n != 4) return false;
    for (const char *name : names) {
        std::size_t k = 0;
        while (k < n && name[k] && ascii_upper(base[k]) == name[k])
            ++k;
        if (k == n && !name[k]) return true;
    }
    return false;
}

// hash2 over the part of a name before its extension (at most 255 bytes). An ASCII part is
// upper-cased byte by byte, as samba_upper would; anything else goes through samba_upper.
std::uint32_t hash2(const char *prefix, std::size_t n, bool keep_case) {
    if (n > 255) n = 255;
    std::string upper;
    bool ascii = true;
    for (std::size_t k = 0; k < n && ascii; ++k)
        ascii = !(static_cast<unsigned char>(prefix[k]) & 0x80);
    if (!keep_case && !ascii) {
        upper = samba_upper(std::string(prefix, n));
        prefix = upper.data();
        n = upper.size();
        keep_case = true;
    }
    std::uint32_t v = 0xA6B93095u;
    for (std::size_t k = 0; k < n; ++k) {
        char c = keep_case ? prefix[k] : ascii_upper(prefix[k]);
        v *= 0x01000193u;
        v ^= static_cast<std::uint32_t>(static_cast<int>(static_cast<signed char>(c)));
    }
    return v & 0x7FFFFFFFu;
}

// The digits of a mangled name (positions 1-5 and 7) as one number, and back.
std::uint64_t mangled_number(const std::string &name) {
    std::uint64_t n = 0;
    for (int pos : {1, 2, 3, 4, 5, 7})
        n = n * 36 + (std::strchr(Base36, name[pos]) - Base36);
    return n;
}

void set_mangled_number(std::string &name, std::uint64_t n) {
    for (int pos : {7, 5, 4, 3, 2, 1}) {
        name[pos] = Base36[n % 36];
        n /= 36;
    }
}

bool valid_83(const char *name, std::size_t n) {
    const char *dot = static_cast<const char *>(std::memchr(name, '.', n));
    std::size_t base = dot ? static_cast<std::size_t>(dot - name) : n;
    std::size_t ext = dot ? n - base - 1 : 0;
    // An empty base is valid before an extension, as Samba keeps ".abc".
    if (base > 8 || (base == 0 && !dot)) return false;
    if (dot && (ext == 0 || ext > 3)) return false;
    for (std::size_t k = 0; k < n; ++k)
        if (k != base && !is_83_char(static_cast<unsigned char>(name[k])))
            return false; // a second dot fails here too
    return !is_reserved_device(name, base);
}

// The hash2 mangled name of a host name into out (zero-terminated).
void mangle_into(const char *name, std::size_t n, bool keep_case, char out[13]) {
    if (n == 0) {
        std::memcpy(out, "_00000~0", 9);
        return;
    }
    std::size_t dot = n, ext = 0;
    for (std::size_t k = n; k-- > 0;)
        if (name[k] == '.') {
            dot = k;
            break;
        }
    if (dot < n) {
        ext = n - dot - 1;
        bool ok = ext >= 1 && ext <= 3;
        for (std::size_t k = dot + 1; k < n && ok; ++k)
            ok = is_hash_char(static_cast<unsigned char>(name[k]));
        if (!ok) dot = n, ext = 0;
    }
    std::uint32_t v = hash2(name, dot, keep_case);
    out[0] = is_hash_char(static_cast<unsigned char>(name[0])) ? ascii_upper(name[0]) : '_';
    out[6] = '~';
    out[7] = Base36[v % 36];
    for (int pos = 5; pos >= 1; --pos) {
        v /= 36;
        out[pos] = Base36[v % 36];
    }
    std::size_t end = 8;
    if (ext) {
        out[end++] = '.';
        for (std::size_t k = dot + 1; k < n; ++k)
            out[end++] = ascii_upper(name[k]);
    }
    out[end] = 0;
}

PackedKey keyed(const char *dos_name, std::uint32_t index) {
    std::uint8_t p[PackedNameSize];
    dos_pack_name(dos_name, p);
    return PackedKey::of(p, PackedNameSize, index);
}

// Sorts the keys a byte at a time from byte depth on: in place into buckets by that byte, then
// each bucket by the next, until a bucket is small enough to sort at once. Each key is moved a
// few times in all, and never far once its bucket fits in the cache.
void sort_keys(PackedKey *keys, std::size_t count, int depth = 0) {
    if (count < 64 || depth == PackedNameSize)
        return std::sort(keys, keys + count, bytes_then_place_less);
    std::size_t next[256] = {}, end[256];
    for (std::size_t i = 0; i < count; ++i)
        ++next[keys[i].byte(depth)];
    for (std::size_t b = 0, at = 0; b < 256; ++b) {
        at += next[b];
        end[b] = at;
        next[b] = at - next[b];
    }
    // Each key goes to the next free place of its bucket; the one there is carried on.
    for (unsigned b = 0; b < 256; ++b) {
        while (next[b] < end[b]) {
            PackedKey k = keys[next[b]];
            unsigned d = k.byte(depth);
            while (d != b) {
                std::swap(k, keys[next[d]++]);
                d = k.byte(depth);
            }
            keys[next[b]++] = k;
        }
    }
    for (std::size_t b = 0, start = 0; b < 256; start = end[b++])
        sort_keys(keys + start, end[b] - start, depth + 1);
}

} // namespace

bool dos_is_valid_83(const std::string &name) {
    return valid_83(name.data(), name.size());
}

std::string dos_mangle(const std::string &name, bool keep_case) {
    char out[DosNameSize];
    mangle_into(name.data(), name.size(), keep_case, out);
    return out;
}

void dos_name_into(const char *host_name, std::size_t n, char name[DosNameSize]) {
    if (!valid_83(host_name, n)) return mangle_into(host_name, n, false, name);
    for (std::size_t k = 0; k < n; ++k)
        name[k] = ascii_upper(host_name[k]);
    name[n] = 0;
}

std::string dos_name_for(const std::string &name) {
    char out[DosNameSize];
    dos_name_into(name.data(), name.size(), out);
    return out;
}

void dos_pack_name(const char *dos_name, std::uint8_t packed[PackedNameSize]) {
    std::memset(packed, 0, PackedNameSize);
    const char *dot = std::strchr(dos_name, '.');
    std::size_t base = dot ? static_cast<std::size_t>(dot - dos_name) : std::strlen(dos_name);
    if (base > 8) base = 8;
    std::memcpy(packed, dos_name, base);
    if (!dot) return;
    std::memset(packed + base, ' ', 8 - base);
    packed[8] = '.';
    std::size_t ext = std::strlen(dot + 1);
    std::memcpy(packed + 9, dot + 1, ext < 3 ? ext : 3);
}

bool dos_name_directory(const char *pool, const std::uint32_t *offsets, std::size_t count,
                        std::uint32_t *order, std::vector<DosRenamed> &renamed,
                        std::uint8_t *packed) {
    renamed.clear();
    auto host = [&](std::size_t i) { return pool + offsets[i]; };
    auto *keys = static_cast<PackedKey *>(mem_alloc(count * sizeof(PackedKey)));
    if (!keys) return false;
    char name[DosNameSize];
    for (std::size_t i = 0; i < count; ++i) {
        dos_name_into(host(i), std::strlen(host(i)), name);
        keys[i] = keyed(name, static_cast<std::uint32_t>(i));
    }
    // By name: each name's claimants stand together.
    sort_keys(keys, count);
    auto host_less = [&](std::size_t x, std::size_t y) {
        return std::strcmp(host(keys[x].place), host(keys[y].place)) < 0;
    };
    std::vector<std::size_t> losers; // places in keys of the names the rule changes
    for (std::size_t a = 0, b; a < count; a = b) {
        for (b = a + 1; b < count && same_bytes(keys[a], keys[b]);)
            ++b;
        if (b - a == 1) continue;
        // The keeper is the file a Samba client reaches by the name: the host name equal to
        // it, else the first in directory order, which the sort by index left first.
        const char *h = host(keys[a].place);
        dos_name_into(h, std::strlen(h), name);
        std::size_t keeper = a;
        for (std::size_t k = a; k < b; ++k)
            if (std::strcmp(host(keys[k].place), name) == 0) keeper = k;
        for (std::size_t k = a; k < b; ++k)
            if (k != keeper) losers.push_back(k);
    }
    if (!losers.empty()) {
        // In byte order of their host names: every natural name is taken, and so is each name
        // given so far.
        std::sort(losers.begin(), losers.end(), host_less);
        std::vector<PackedKey> given;
        std::set<std::pair<std::uint64_t, std::uint32_t>> taken;
        auto used = [&](const std::string &candidate) {
            PackedKey k = keyed(candidate.c_str(), 0);
            return std::binary_search(keys, keys + count, k, bytes_less) ||
                   taken.contains({k.high, k.low});
        };
        for (std::size_t place : losers) {
            std::uint32_t index = keys[place].place;
            std::string next = dos_mangle(host(index), true);
            if (used(next)) {
                // Step the last digit round; should all 36 be taken, count on through the others.
                const char *digit = std::strchr(Base36, next[7]);
                int first = static_cast<int>(digit - Base36);
                for (int k = 1; k < 36 && used(next); ++k)
                    next[7] = Base36[(first + k) % 36];
                std::uint64_t n = mangled_number(next);
                const std::uint64_t space = 36ull * 36 * 36 * 36 * 36 * 36;
                while (used(next)) {
                    n = (n + 1) % space;
                    set_mangled_number(next, n);
                }
            }
            given.push_back(keyed(next.c_str(), index));
            taken.insert({given.back().high, given.back().low});
            DosRenamed r{index, {}};
            std::memcpy(r.name, next.c_str(), next.size() + 1);
            renamed.push_back(r);
        }
        for (std::size_t k = 0; k < losers.size(); ++k)
            keys[losers[k]] = given[k];
        sort_keys(keys, count);
        std::sort(renamed.begin(), renamed.end(),
                  [](const DosRenamed &x, const DosRenamed &y) { return x.index < y.index; });
    }
    for (std::size_t k = 0; k < count; ++k)
        order[k] = keys[k].place;
    for (std::size_t k = 0; packed && k < count; ++k)
        for (int b = 0; b < PackedNameSize; ++b)
            packed[k * PackedNameSize + static_cast<std::size_t>(b)] =
                static_cast<std::uint8_t>(keys[k].byte(b));
    mem_free(keys);
    return true;
}

std::vector<std::string> dos_names_for_directory(const std::vector<std::string> &names) {
    std::string pool;
    std::vector<std::uint32_t> offsets, order(names.size());
    for (const std::string &n : names) {
        offsets.push_back(static_cast<std::uint32_t>(pool.size()));
        pool.append(n.c_str(), std::strlen(n.c_str()) + 1);
    }
    std::vector<DosRenamed> renamed;
    std::vector<std::string> out(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        out[i] = dos_name_for(names[i]);
    if (dos_name_directory(pool.data(), offsets.data(), names.size(), order.data(), renamed))
        for (const DosRenamed &r : renamed)
            out[r.index] = r.name;
    return out;
}

} // namespace tvx
