// The two list-file grammars on arbitrary text. Besides the sanitizers' checks: every entry
// points into the catalogue, the shortcuts always have nine slots, and writing the lists and
// reading them back gives exactly the entries the grammar can carry, unchanged (also with
// overrides the reader would not have made).

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kdsdk/text.h"
#include "plugin/palette/effect_lists.h"

namespace {

using quorix::EffectEntry;
using quorix::EffectListEntry;

// Aborting is what makes a broken check count as a finding for the fuzzer, and unlike assert it
// stays active in NDEBUG builds.
void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "effect lists: %s\n", what);
        std::abort();
    }
}

// Built once and never changed afterwards, so entry addresses hold for the whole process. The
// range check and the pointer comparisons between separate parses both depend on that.
const std::vector<EffectEntry>& catalogue() {
    static const std::vector<EffectEntry> c = [] {
        std::vector<EffectEntry> out;
        int key = 1;
        // "Glow" and "glow" share one lower-case name, so a look-up by name is ambiguous for them.
        // Others contain '=', '#', a leading '-', outer spaces, a line break, non-ASCII bytes or
        // nothing at all.
        for (const char* name : {"Glow", "glow", "Gaussian Blur", "A=B", "C#Sharp", "-Minus", " Padded ", "Tint", "x",
                                 "", "Two\nLines", "Caf\xC3\xA9", "a # b = c"}) {
            EffectEntry e;
            e.key = key++;
            e.name = name;
            e.lower_name = kdsdk::to_lower(name);
            out.push_back(e);
        }
        return out;
    }();
    return c;
}

// Where a null pointer is allowed, the caller has to test for it before calling this.
bool in_catalogue(const EffectEntry* e) {
    return e >= catalogue().data() && e < catalogue().data() + catalogue().size();
}

// Order matters, and effects are compared by address: an entry that came back as "glow" instead of
// "Glow" counts as a difference.
bool same(const std::vector<EffectListEntry>& a, const std::vector<EffectListEntry>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].key != b[i].key || a[i].effect != b[i].effect || a[i].override_effect != b[i].override_effect)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::vector<EffectListEntry> blacklist, favourites;
    quorix::parse_search_text(text, catalogue(), blacklist, favourites);
    for (const auto& e : blacklist) require(in_catalogue(e.effect) && !e.override_effect, "blacklist entry");
    for (const auto& e : favourites)
        require(in_catalogue(e.effect) && (!e.override_effect || in_catalogue(e.override_effect)), "favourite");

    // The expected result is filtered here, while the writer below gets the unfiltered lists. The
    // round trip therefore also fails if search_line_carries and the writer disagree about an
    // entry.
    std::vector<EffectListEntry> carried_black, carried_fav;
    for (const auto& e : blacklist) {
        if (quorix::search_line_carries(e, true)) carried_black.push_back(e);
    }
    for (const auto& e : favourites) {
        if (quorix::search_line_carries(e, false)) carried_fav.push_back(e);
    }
    std::vector<EffectListEntry> b2, f2;
    quorix::parse_search_text(quorix::search_file_text(blacklist, favourites), catalogue(), b2, f2);
    require(same(b2, carried_black), "blacklist round trip");
    require(same(f2, carried_fav), "favourites round trip");

    // Overrides the reader never makes (it only takes names it finds), chosen by the input from
    // the entries a name resolves to; duplicate names are the reader's to settle, not the
    // grammar's.
    std::vector<const EffectEntry*> resolvable;
    // Keeps the first entry of each lower-case name: "glow" is dropped after "Glow", leaving 12 of
    // the 13.
    for (const auto& e : catalogue()) {
        const bool first_of_name = std::none_of(resolvable.begin(), resolvable.end(),
                                                [&](const EffectEntry* r) { return r->lower_name == e.lower_name; });
        if (first_of_name) resolvable.push_back(&e);
    }
    std::vector<EffectListEntry> overridden = favourites, carried_over;
    // The size test prevents a modulo by zero on empty input; carried_over then stays empty and no
    // favourites are expected back.
    for (std::size_t i = 0; i < overridden.size() && size > 0; ++i) {
        // With 12 candidates, an input byte of 25 picks index 1, "Gaussian Blur".
        overridden[i].override_effect = resolvable[data[i % size] % resolvable.size()];
        if (quorix::search_line_carries(overridden[i], false)) carried_over.push_back(overridden[i]);
    }
    std::vector<EffectListEntry> b3, f3;
    quorix::parse_search_text(quorix::search_file_text({}, overridden), catalogue(), b3, f3);
    // No blacklist was written, so an entry in b3 would mean a favourite's line was read as a
    // blacklist line.
    require(b3.empty() && same(f3, carried_over), "overrides round trip");

    std::vector<EffectListEntry> slots(quorix::shortcut_slot_count);
    quorix::parse_shortcuts_text(text, catalogue(), slots);
    require(slots.size() == quorix::shortcut_slot_count, "nine slots");
    std::vector<EffectListEntry> carried_slots;
    // A slot may be empty, unlike a list entry, so a null effect is accepted here and skipped.
    for (const auto& s : slots) {
        require(!s.effect || in_catalogue(s.effect), "slot");
        if (s.effect && quorix::shortcut_line_carries(s)) carried_slots.push_back(s);
    }
    std::vector<EffectListEntry> s2(quorix::shortcut_slot_count);
    quorix::parse_shortcuts_text(quorix::shortcuts_file_text(slots), catalogue(), s2);
    // Carried shortcuts are expected to close up towards the front: if only slots 2 and 5 are
    // carried, they must come back in 0 and 1, with default entries filling the rest.
    carried_slots.resize(quorix::shortcut_slot_count);
    require(same(s2, carried_slots), "shortcuts round trip");
    return 0;
}
