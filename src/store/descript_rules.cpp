/*
 * Settles questions about foreign descriptions purely from values handed in, keeping no state
 * between calls, so the functions can be used in any order. Each works through its cases from the
 * top and returns at the first that fits, which makes the order of the tests part of the rule.
 * Only the search for a quoted name calls back to its caller.
 */
#include "store/descript_rules.h"

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace tvx {

namespace {

constexpr char LowerName[] = "descript.ion";

ExchangeVerdict verdict(ExchangeSide side, ExchangeWhy why = ExchangeWhy::None,
                        bool contested = true) {
    ExchangeVerdict v;
    v.side = side;
    v.why = why;
    v.contested = contested;
    return v;
}

} // namespace

ExchangeVerdict exchange_side(const ExchangeFacts &f) {
    if (f.agreed && !f.note_changed && !f.note_lost && !f.other_changed) return {};
    if (f.gives) return {};
    // These two tests stand before the preference, so a preferred but blank side cannot wipe out
    // the other's text when nothing is agreed.
    if (!f.agreed && f.note_blank) return verdict(ExchangeSide::Other, ExchangeWhy::None, false);
    if (!f.agreed && f.other_blank) return verdict(ExchangeSide::Notes, ExchangeWhy::None, false);
    if (f.prefer != DescriptPrefer::Later)
        return verdict(f.prefer == DescriptPrefer::Notes ? ExchangeSide::Notes
                                                         : ExchangeSide::Other);
    // The first test has returned when nothing changed, so an unchanged description here means
    // note_lost is set.
    if (f.agreed && !f.note_changed)
        return verdict(ExchangeSide::Other, !f.other_changed ? ExchangeWhy::NoteLost
                                            : f.other_gone   ? ExchangeWhy::OtherGone
                                                             : ExchangeWhy::OtherChanged);
    if (f.agreed && !f.other_changed) return verdict(ExchangeSide::Notes, ExchangeWhy::NoteChanged);
    // Reached only when both sides changed or nothing is agreed.
    if (f.later > 0) return verdict(ExchangeSide::Other, ExchangeWhy::OtherLater);
    if (f.later < 0) return verdict(ExchangeSide::Notes, ExchangeWhy::NotesLater);
    return verdict(ExchangeSide::Neither, ExchangeWhy::AtOnce);
}

int reader_line_taken(std::span<const bool> changed) {
    for (std::size_t k = 0; k < changed.size(); ++k)
        if (changed[k]) return static_cast<int>(k);
    return changed.empty() ? -1 : 0;
}

std::string spelling_in_force(const SpellingFacts &f) {
    if (f.lower_present) return LowerName;
    // With "DESCRIPT.ION" remembered but gone and "Descript.ion" there, this fails and the latter
    // is returned.
    if (!f.remembered.empty() && !f.remembered_present &&
        (f.remembered == LowerName || f.other_present.empty()))
        return f.remembered;
    if (!f.other_present.empty()) return f.other_present;
    return LowerName;
}

DescriptEncoding descript_encoding(std::string_view start, bool text_is_utf8) {
    // A UTF-16 mark outranks text_is_utf8.
    if (start.starts_with("\xFF\xFE")) return DescriptEncoding::Utf16Le;
    if (start.starts_with("\xFE\xFF")) return DescriptEncoding::Utf16Be;
    if (start.starts_with("\xEF\xBB\xBF") || text_is_utf8) return DescriptEncoding::Utf8;
    return DescriptEncoding::Cp437;
}

std::size_t text_end(std::string_view line) {
    std::size_t d = line.find('\x04');
    return d == std::string_view::npos ? line.size() : d;
}

std::size_t quoted_name_end(std::string_view text,
                            const std::function<bool(std::string_view)> &listed) {
    if (text.empty() || text[0] != '"') return 0;
    std::size_t first = 0;
    // In ("say "hi".txt" text) the quotes at 5 and 8 are followed by 'h' and '.', so the one at 13
    // closes and 14 is returned.
    for (std::size_t k = text.find('"', 1); k != std::string_view::npos;
         k = text.find('"', k + 1)) {
        bool closes = k + 1 == text.size() || text[k + 1] == ' ' || text[k + 1] == '\t' ||
                      text[k + 1] == '\x04';
        // An empty name is never accepted, so an end is at least 3 and 0 can mean none found.
        if (!closes || k == 1) continue;
        if (listed(text.substr(1, k - 1))) return k + 1;
        if (first == 0) first = k + 1;
    }
    return first;
}

} // namespace tvx
