#include "kdsdk/ui/event_manager.h"

#include <algorithm>

namespace kdsdk::ui {

event_object::~event_object() { event_manager::instance()->remove_events(this); }

// One firing in progress: its private copy of the handlers, and which of them still may run.
struct event_manager::firing {
    std::vector<node> nodes;
    std::vector<bool> live;
};

event_manager* event_manager::instance() {
    static event_manager manager;
    return &manager;
}

std::uint32_t event_manager::add_event(event_object* source, void* listener, event_type type,
                                       event_handler handler) {
    const std::uint32_t id = current_id_++;
    handlers_[source][type].push_back(node{id, listener, std::move(handler)});
    registrations_.emplace(id, registration{source, type});
    by_listener_[listener].push_back(id);
    return id;
}

// Handlers are found by their id, never by a remembered position: a list may have been
// destroyed and a new one made for an object at the same address since.
void event_manager::remove_node(std::uint32_t id, const registration& where) {
    auto table = handlers_.find(where.source);
    if (table == handlers_.end()) return;
    auto list = table->second.find(where.type);
    if (list == table->second.end()) return;
    auto& nodes = list->second;
    auto it = std::find_if(nodes.begin(), nodes.end(), [id](const node& n) { return n.id == id; });
    if (it != nodes.end()) nodes.erase(it);
}

void event_manager::remove_event(std::uint32_t id) {
    auto it = registrations_.find(id);
    if (it == registrations_.end()) return;
    const registration where = it->second;
    registrations_.erase(it);
    remove_node(id, where);
}

void event_manager::remove_events(event_object* object) {
    const void* as_listener = object;
    if (auto it = by_listener_.find(as_listener); it != by_listener_.end()) {
        // Moved out first: a handler's destruction must not see a half-edited vector.
        std::vector<std::uint32_t> ids = std::move(it->second);
        by_listener_.erase(it);
        for (std::uint32_t id : ids) remove_event(id);
    }
    // Firings in progress must not call into the object any more.
    for (firing* f : active_) {
        for (std::size_t i = 0; i < f->nodes.size(); ++i) {
            if (f->nodes[i].listener == as_listener) f->live[i] = false;
        }
    }
    if (auto table = handlers_.find(object); table != handlers_.end()) {
        auto lists = std::move(table->second);
        handlers_.erase(table);
        for (const auto& [type, nodes] : lists) {
            for (const node& n : nodes) registrations_.erase(n.id);
        }
    }
}

bool event_manager::fire_event(event_object* source, event_type type, event_state state, event_agent agent,
                               std::uint64_t parameter) const {
    auto table = handlers_.find(source);
    if (table == handlers_.end()) return false;
    auto list = table->second.find(type);
    if (list == table->second.end()) return false;

    firing f;
    f.nodes = list->second;
    f.live.assign(f.nodes.size(), true);
    active_.push_back(&f);
    struct pop_guard {
        std::vector<firing*>& active;
        ~pop_guard() { active.pop_back(); }
    } guard{active_};

    const event_info info{source, type, state, agent, parameter};
    for (std::size_t i = 0; i < f.nodes.size(); ++i) {
        if (f.live[i]) f.nodes[i].handler(info);
    }
    return true;
}

bool event_manager::has_event(const event_object* source, event_type type) const {
    auto table = handlers_.find(source);
    return table != handlers_.end() && table->second.contains(type);
}

}  // namespace kdsdk::ui
