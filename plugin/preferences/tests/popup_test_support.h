#pragma once
// What the popups' headless tests share: recorded drawer lines, and a result list told as one
// line of headers and rows.

#include <cstdio>
#include <string>
#include <vector>

#include "kdsdk/ui/types.h"
#include "plugin/palette/result_list.h"

namespace qx_prefs_test {

inline std::string colour(const kdsdk::vec4& c) {
    char buf[80];
    std::snprintf(buf, sizeof buf, "%g %g %g %g", c.r, c.g, c.b, c.a);
    return buf;
}

inline std::string rect(const kdsdk::ivec4& r, const kdsdk::vec4& c) {
    return "rect " + std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.w) + " " +
           std::to_string(r.h) + " " + colour(c);
}

inline bool has(const std::vector<std::string>& log, const std::string& line) {
    for (const std::string& l : log) {
        if (l == line) return true;
    }
    return false;
}

// "#Effects, Glow*, Gaussian Blur, #Presets, Glow": headers with '#', presets' rows after
// theirs, the selected row starred; "#No Matches"; "" for an empty list.
inline std::string listed(const quorix::EffectResultList& list) {
    std::string out;
    auto add = [&](const std::string& s) { out += (out.empty() ? "" : ", ") + s; };
    if (const quorix::HeaderSlot* h = list.effects_header()) add("#" + std::string(h->title));
    const quorix::SearchResults& r = list.results();
    const quorix::EffectSlot* selected = list.selected_row();
    for (std::size_t i = 0; i < r.size(); ++i) {
        if (i == r.effects.size() && list.presets_header()) add("#" + std::string(list.presets_header()->title));
        const bool starred = selected && selected->index == i && selected->effect == r.at(i);
        add(r.at(i)->name + (starred ? "*" : ""));
    }
    return out;
}

}  // namespace qx_prefs_test
