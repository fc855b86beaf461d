/*
 * Turns the JSON of a project file into a host_config and stops at the first thing wrong.
 * read_project_file loads the bytes and calls parse_project, which checks size, syntax, format
 * version and top-level members before it hands each section to its reader. The readers fill one
 * shared config that starts with host_config's defaults, so an absent member leaves its default in
 * place. They report trouble by throwing bad_project, which parse_project turns into the error
 * text, so a half-filled config never reaches the caller. The check of greyed categories against
 * installed effects has to wait until both sections are read.
 */
#include "tools/aesim/project_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <initializer_list>
#include <limits>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/aesim/install_layout.h"

namespace aesim {

namespace {

using json = nlohmann::json;

// 1048576 bytes; a file of exactly that size still passes. The limit is tested both while the file
// is read and in parse_project, which can also be called directly with text.
constexpr std::size_t max_project_bytes = 1 << 20;

// Not related to the library's exceptions, so one thrown inside the parser callback passes the
// parse_error handler and reaches parse_project's outer catch with its message unchanged.
struct bad_project {
    std::string message;
};

// Refuses members of object not in known; where names the object for the message.
void only_members(const json& object, std::initializer_list<std::string_view> known, const std::string& where) {
    // Expects an object: each caller tests is_object first, so that a wrong type gets its own
    // message instead of one about an unknown member.
    for (const auto& [key, value] : object.items()) {
        bool ok = false;
        for (std::string_view k : known) ok = ok || key == k;
        if (!ok) throw bad_project{"unknown member \"" + key + "\" " + where};
    }
}

// Line and column (1-based, the column in characters) of the byte at offset in text.
std::string position_of(std::string_view text, std::size_t offset) {
    // An error at the end of the input may lie past the last byte; it is then placed just after
    // the text.
    if (offset > text.size()) offset = text.size();
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++line;
            column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The reason of a parse error without the library's prefix and position.
std::string parse_reason(const json::parse_error& e) {
    const std::string what = e.what();
    const std::size_t at = what.find("parse error");
    const std::size_t colon = at == std::string::npos ? std::string::npos : what.find(": ", at);
    return colon == std::string::npos ? what : what.substr(colon + 2);
}

// A null pointer means the member is absent. A member written as null gives a valid pointer to a
// JSON null, a difference that "project" and the typed readers below depend on. The pointer leads
// into the document and is good only while that lives.
const json* member(const json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

int read_int(const json& object, const char* key, int fallback, int low, int high) {
    const json* value = member(object, key);
    if (!value) return fallback;
    // 1.0 and "1" are refused too: only a number written as an integer passes.
    if (!value->is_number_integer()) throw bad_project{std::string("\"") + key + "\" must be an integer"};
    // Read as long long so that 3000000000 fails the range test instead of wrapping when it is
    // narrowed to int.
    const auto v = value->get<long long>();
    if (v < low || v > high) throw bad_project{std::string("\"") + key + "\" is out of range"};
    return static_cast<int>(v);
}

bool read_bool(const json& object, const char* key, bool fallback) {
    const json* value = member(object, key);
    if (!value) return fallback;
    if (!value->is_boolean()) throw bad_project{std::string("\"") + key + "\" must be true or false"};
    return value->get<bool>();
}

// The fallback is for an absent member only: an empty string is returned as given, and null is
// refused as a wrong type.
std::string read_string(const json& object, const char* key, const std::string& fallback) {
    const json* value = member(object, key);
    if (!value) return fallback;
    if (!value->is_string()) throw bad_project{std::string("\"") + key + "\" must be a string"};
    return value->get<std::string>();
}

void read_host(const json& h, host_config& config) {
    if (!h.is_object()) throw bad_project{"\"host\" must be an object"};
    only_members(h,
                 {"major_version", "minor_version", "plugin_id", "suppress_interactive_ui", "failing_calls",
                  "greyed_categories"},
                 "in \"host\"");
    constexpr int int_max = std::numeric_limits<int>::max();
    config.major_version = read_int(h, "major_version", config.major_version, 0, int_max);
    config.minor_version = read_int(h, "minor_version", config.minor_version, 0, int_max);
    // Unlike the version numbers, the id may be negative: the whole int range is allowed.
    config.plugin_id = read_int(h, "plugin_id", config.plugin_id, std::numeric_limits<int>::min(), int_max);
    config.suppress_interactive_ui = read_bool(h, "suppress_interactive_ui", config.suppress_interactive_ui);
    if (const json* failing = member(h, "failing_calls")) {
        if (!failing->is_object()) throw bad_project{"\"failing_calls\" must be an object"};
        for (const auto& [name, times] : failing->items()) {
            // null is stored as nullopt, meaning an error every time, and so stays distinct from a
            // count. 0 is an accepted count; -1 and 1.5 are refused.
            if (times.is_null())
                config.failing_calls[name] = std::nullopt;
            else if (times.is_number_integer() && times.get<long long>() >= 0 && times.get<long long>() <= int_max)
                config.failing_calls[name] = static_cast<int>(times.get<long long>());
            else
                throw bad_project{"\"failing_calls\" values must be a count or null"};
        }
    }
    if (const json* greyed = member(h, "greyed_categories")) {
        if (!greyed->is_array()) throw bad_project{"\"greyed_categories\" must be an array of category names"};
        for (const json& g : *greyed) {
            if (!g.is_string() || g.get<std::string>().empty())
                throw bad_project{"\"greyed_categories\" must be an array of category names"};
            // Whether some effect has this category cannot be told yet, because the installed
            // effects are read after the host; parse_project checks it at the end.
            config.greyed_categories.insert(g.get<std::string>());
        }
    }
}

// Words match exactly, case included, so "AV" is refused. An absent type arrives here as "av" from
// the caller, but an empty one is an error.
AEGP_ObjectType layer_type(const std::string& word) {
    if (word == "av") return AEGP_ObjectType_AV;
    if (word == "text") return AEGP_ObjectType_TEXT;
    if (word == "shape") return AEGP_ObjectType_VECTOR;
    if (word == "camera") return AEGP_ObjectType_CAMERA;
    if (word == "light") return AEGP_ObjectType_LIGHT;
    throw bad_project{"a layer's \"type\" must be av, text, shape, camera or light"};
}

// Two integers [a, b] within their ranges, or the fallback when the member is absent.
std::pair<long long, long long> read_pair(const json& object, const char* key, std::pair<long long, long long> fallback,
                                          long long low_a, long long high_a, long long low_b, long long high_b,
                                          const std::string& where) {
    const json* v = member(object, key);
    if (!v) return fallback;
    // The order matters: the elements may be indexed only once the value is known to be an array
    // of two.
    if (!v->is_array() || v->size() != 2 || !(*v)[0].is_number_integer() || !(*v)[1].is_number_integer())
        throw bad_project{std::string("\"") + key + "\" must be two integers " + where};
    const long long a = (*v)[0].get<long long>(), b = (*v)[1].get<long long>();
    if (a < low_a || a > high_a || b < low_b || b > high_b)
        throw bad_project{std::string("\"") + key + "\" is out of range " + where};
    return {a, b};
}

// What a composition's render gives: size, pixel aspect, current time, downsample, frame file
// (a plain relative path, taken beside the project file) and viewer.
void read_frame(const json& c, host_config::composition& comp, const std::string& where) {
    // 0 is allowed for both sides and makes an empty frame.
    comp.width = read_int(c, "width", comp.width, 0, 16384);
    comp.height = read_int(c, "height", comp.height, 0, 16384);
    // Both parts must be at least 1, so the ratio is never zero and never has a zero denominator.
    // [2, 1] means pixels twice as wide as they are high.
    const auto aspect = read_pair(c, "pixel_aspect", {1, 1}, 1, 1000, 1, 1000, where);
    comp.pixel_aspect = {static_cast<std::int32_t>(aspect.first), static_cast<std::uint32_t>(aspect.second)};
    // Value and time scale: [7, 25] is 7/25 = 0.28 seconds. The scale starts at 1 because it
    // divides, and the upper limit of 1000000000 fits the signed 32-bit value it is cast to.
    const auto time = read_pair(c, "current_time", {0, 1}, 0, 1000000000, 1, 1000000, where);
    comp.current_time = {static_cast<std::int32_t>(time.first), static_cast<std::uint32_t>(time.second)};
    comp.downsample = read_int(c, "downsample", comp.downsample, 1, 16);
    comp.frame_png = read_string(c, "frame", "");
    // An absent or empty "frame" skips the path test and means no frame file. The path stays
    // relative here; read_project_file joins it to the project's folder.
    if (!comp.frame_png.empty() && !is_contained_relative_path(comp.frame_png))
        throw bad_project{"\"frame\" must be a plain relative path " + where};
    comp.viewer = read_bool(c, "viewer", comp.viewer);
    comp.color_transform = read_bool(c, "color_transform", comp.color_transform);
}

// The compositions with their layers, the footage items, the active item and the selected
// layer, which must name what the project holds.
void read_items(const json& p, host_config& config) {
    // Tied to project_suites.cpp, which gives each composition 0x100 = 256 layer handles. With
    // more layers than that, the handles of one composition would run into those of the next, so
    // raise both together.
    constexpr std::size_t max_layers = 255;
    if (const json* comps = member(p, "compositions")) {
        if (!comps->is_array()) throw bad_project{"\"compositions\" must be an array"};
        for (std::size_t i = 0; i < comps->size(); ++i) {
            const json& c = (*comps)[i];
            // Messages count from 1: the element at index 2 is "composition 3".
            const std::string where = "in composition " + std::to_string(i + 1);
            if (!c.is_object()) throw bad_project{"each composition must be an object"};
            only_members(c,
                         {"name", "layers", "width", "height", "pixel_aspect", "current_time", "downsample", "frame",
                          "viewer", "color_transform"},
                         where);
            host_config::composition comp;
            comp.name = read_string(c, "name", "");
            read_frame(c, comp, where);
            if (const json* layers = member(c, "layers")) {
                if (!layers->is_array() || layers->size() > max_layers)
                    throw bad_project{"\"layers\" must be an array of at most 255 layers " + where};
                for (const json& l : *layers) {
                    if (!l.is_object()) throw bad_project{"each layer must be an object " + where};
                    only_members(l, {"name", "type", "source"}, "in a layer " + where);
                    host_config::layer layer;
                    layer.name = read_string(l, "name", "");
                    layer.type = layer_type(read_string(l, "type", "av"));
                    // Kept as a name and not checked against the items. The lookup happens when
                    // the plug-in asks for the source item, and a name that no item has gives a
                    // null item then.
                    layer.source = read_string(l, "source", "");
                    comp.layers.push_back(std::move(layer));
                }
            }
            config.compositions.push_back(std::move(comp));
        }
    }
    if (const json* footage = member(p, "footage")) {
        if (!footage->is_array()) throw bad_project{"\"footage\" must be an array of names"};
        for (const json& f : *footage) {
            if (!f.is_string()) throw bad_project{"\"footage\" must be an array of names"};
            config.footage.push_back(f.get<std::string>());
        }
    }
    const std::string active = read_string(p, "active_item", "");
    if (!active.empty()) {
        // Compositions and footage share one numbering, compositions first, and the item handles
        // in project_suites.cpp use the same one. With two compositions and one footage item,
        // index 2 is footage[0]. The first match wins, so a composition is preferred to footage of
        // the same name.
        for (std::size_t i = 0; i < config.compositions.size() + config.footage.size(); ++i) {
            const std::string& name = i < config.compositions.size() ? config.compositions[i].name
                                                                     : config.footage[i - config.compositions.size()];
            if (name == active) {
                config.active_item = static_cast<int>(i);
                break;
            }
        }
        // Relies on active_item being negative until the loop sets it; the same holds for
        // selected_layer below.
        if (config.active_item < 0) throw bad_project{"\"active_item\" names no composition or footage of the project"};
    }
    const std::string selected = read_string(p, "selected_layer", "");
    if (!selected.empty()) {
        // Must follow the search for the active item, whose layers are the ones looked through. An
        // index at or past the number of compositions is footage, which has no layers.
        if (config.active_item < 0 || static_cast<std::size_t>(config.active_item) >= config.compositions.size())
            throw bad_project{"\"selected_layer\" needs a composition as \"active_item\""};
        const auto& layers = config.compositions[static_cast<std::size_t>(config.active_item)].layers;
        // Of several layers with the same name the first is selected. A layer with an empty name
        // cannot be selected, because an empty "selected_layer" counts as none.
        for (std::size_t i = 0; i < layers.size(); ++i) {
            if (layers[i].name == selected) {
                config.selected_layer = static_cast<int>(i);
                break;
            }
        }
        if (config.selected_layer < 0) throw bad_project{"\"selected_layer\" names no layer of the active composition"};
    }
}

void read_project(const json& p, host_config& config) {
    // Only an explicit null closes the project. When the member is absent this function is not
    // called and host_config's default stands.
    if (p.is_null()) {
        config.has_project = false;
        return;
    }
    if (!p.is_object()) throw bad_project{"\"project\" must be an object or null"};
    only_members(p,
                 {"name", "bits_per_channel", "bits_per_channel_script", "compositions", "footage", "active_item",
                  "selected_layer"},
                 "in \"project\"");
    config.has_project = true;
    config.project_name = read_string(p, "name", config.project_name);
    config.bits_per_channel = read_int(p, "bits_per_channel", config.bits_per_channel, 8, 32);
    // The range above already refuses 64; this refuses what lies between the three depths, such as
    // 12.
    if (config.bits_per_channel != 8 && config.bits_per_channel != 16 && config.bits_per_channel != 32)
        throw bad_project{"\"bits_per_channel\" must be 8, 16 or 32"};
    // Not compared with bits_per_channel: a project may say 8 there and have the script answer
    // "16", which lets a run see the two disagree.
    if (const json* script = member(p, "bits_per_channel_script")) {
        if (!script->is_string()) throw bad_project{"\"bits_per_channel_script\" must be a string"};
        config.bits_per_channel_script = script->get<std::string>();
    }
    read_items(p, config);
}

// A name or category left out becomes an empty string and is not refused.
void read_effects(const json& list, host_config& config) {
    if (!list.is_array()) throw bad_project{"\"installed_effects\" must be an array"};
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json& e = list[i];
        if (!e.is_object()) throw bad_project{"each installed effect must be an object"};
        only_members(e, {"name", "category", "menu_adds_nothing"}, "in installed effect " + std::to_string(i + 1));
        host_config::installed_effect effect;
        effect.name = read_string(e, "name", "");
        effect.category = read_string(e, "category", "");
        effect.menu_adds_nothing = read_bool(e, "menu_adds_nothing", false);
        config.installed_effects.push_back(std::move(effect));
    }
}

// One bad path refuses the whole file. lay_out_files would merely skip it, and the run would go on
// without a preset the project asked for. key serves only the messages.
std::vector<std::string> read_paths(const json& list, const char* key) {
    if (!list.is_array()) throw bad_project{std::string("\"") + key + "\" must be an array"};
    std::vector<std::string> out;
    for (const json& p : list) {
        if (!p.is_string() || !is_contained_relative_path(p.get<std::string>()))
            throw bad_project{std::string("\"") + key + "\" holds a path that is not a plain relative path"};
        out.push_back(p.get<std::string>());
    }
    return out;
}

}  // namespace

std::optional<host_config> parse_project(std::string_view json_text, std::string& error) {
    if (json_text.size() > max_project_bytes) {
        error = "project file too large";
        return std::nullopt;
    }
    try {
        // The keys seen so far in each object being read, innermost last.
        std::vector<std::vector<std::string>> open_objects;
        // Repeats have to be caught during parsing, as the finished document holds one value per
        // key. Each object has its own list, pushed at its start and popped at its end. In {"a":
        // {"b": 1}, "b": 2} the inner "b" is gone with its list before the outer one is read, so
        // the two do not clash. Returning true keeps every value in the document.
        const json::parser_callback_t no_repeats = [&](int, json::parse_event_t event, json& parsed) {
            if (event == json::parse_event_t::object_start) {
                open_objects.emplace_back();
            } else if (event == json::parse_event_t::object_end) {
                open_objects.pop_back();
            } else if (event == json::parse_event_t::key && !open_objects.empty()) {
                auto& keys = open_objects.back();
                const std::string key = parsed.get<std::string>();
                for (const std::string& k : keys) {
                    if (k == key) throw bad_project{"member \"" + key + "\" is given twice"};
                }
                keys.push_back(key);
            }
            return true;
        };
        json doc;
        try {
            doc = json::parse(json_text.begin(), json_text.end(), no_repeats);
        } catch (const json::parse_error& e) {
            // The library counts bytes from 1 and position_of from 0, so byte 5 becomes offset 4.
            // A count of 0 stays 0, as subtracting would wrap.
            const std::size_t offset = e.byte > 0 ? static_cast<std::size_t>(e.byte - 1) : 0;
            throw bad_project{"not valid JSON at " + position_of(json_text, offset) + ": " + parse_reason(e)};
        }
        if (!doc.is_object()) throw bad_project{"project file must hold one object"};
        // Tested before the member names, so that a file of another format version is refused for
        // its version and not for a member this reader does not know.
        const json* version = member(doc, "aesim_project");
        if (!version || !version->is_number_integer() || version->get<long long>() != 1)
            throw bad_project{"project file lacks \"aesim_project\": 1"};
        only_members(doc, {"aesim_project", "host", "project", "installed_effects", "host_presets", "user_presets"},
                     "at the top level");
        // The sections are read in this fixed order, whatever their order in the file.
        host_config config;
        if (const json* h = member(doc, "host")) read_host(*h, config);
        if (const json* p = member(doc, "project")) read_project(*p, config);
        if (const json* e = member(doc, "installed_effects")) read_effects(*e, config);
        if (const json* p = member(doc, "host_presets")) config.host_presets = read_paths(*p, "host_presets");
        if (const json* p = member(doc, "user_presets")) config.user_presets = read_paths(*p, "user_presets");
        // A greyed category the Effect menu does not have would grey nothing, silently.
        for (const std::string& g : config.greyed_categories) {
            bool listed = false;
            // The category must match exactly. Effects in "_Obsolete" do not count, so greying
            // "_Obsolete" is refused even if an installed effect has that category.
            for (const auto& e : config.installed_effects) listed = listed || (e.category == g && g != "_Obsolete");
            if (!listed) throw bad_project{"\"greyed_categories\" names \"" + g + "\", which no installed effect has"};
        }
        return config;
    } catch (const bad_project& bad) {
        error = bad.message;
    } catch (const json::exception& e) {
        // Syntax errors do not get here, having become bad_project with a position above. This
        // passes on the text of the library's other exceptions.
        error = e.what();
    }
    return std::nullopt;
}

std::optional<host_config> read_project_file(const std::wstring& path, std::string& error) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    if (!in) {
        error = "cannot open the project file";
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    // The last read usually comes up short and sets the fail state, yet its bytes count, hence the
    // gcount test. A file of 10000 bytes arrives as 4096, 4096 and 1808, and the next read gives 0
    // and ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        // Tested inside the loop so that an oversized file is given up at most one buffer past the
        // limit instead of being loaded whole.
        if (text.size() > max_project_bytes) {
            error = "project file too large";
            return std::nullopt;
        }
    }
    auto config = parse_project(text, error);
    // Frame files lie beside the project file.
    if (config) {
        // Done here because parse_project sees only text and does not know the folder; callers
        // that use it directly get frame paths as written. For runs/demo.json, "Main.png" becomes
        // Main.png inside runs.
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        for (host_config::composition& c : config->compositions) {
            if (!c.frame_png.empty()) {
                // The name is UTF-8. Going through u8string makes the path read it as such, where
                // a path built from a plain char string on Windows would take it in the system
                // code page. The joined path is stored as UTF-8 again.
                const std::u8string name(c.frame_png.begin(), c.frame_png.end());
                const std::u8string full = (folder / std::filesystem::path(name)).u8string();
                c.frame_png.assign(full.begin(), full.end());
            }
        }
    }
    return config;
}

}  // namespace aesim
