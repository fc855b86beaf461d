#include "kdsdk/ui/event_manager.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace kdsdk::ui {

event_object::~event_object() { event_manager::instance()->remove_events(this); }

// One firing in progress, on the firing's stack: the innermost of the thread links to the one
// it runs inside.
struct event_manager::firing_record {
    const event_object* source;
    firing_record* outer;
    std::uint64_t started;
    // The source was destroyed: its lists are gone and no further handler runs.
    bool ended;
};

// What the firings in progress on one thread hold back until the outermost one returns.
struct event_manager::thread_state {
    struct list_key {
        const event_object* source;
        std::int32_t type;
    };
    firing_record* innermost = nullptr;
    bool releasing = false;
    // Lists holding handlers that remove_event took out.
    std::vector<list_key> to_compact;
    // Handlers of destroyed sources; one of them may still be running.
    std::vector<std::unique_ptr<node>> released_nodes;
    std::vector<std::unique_ptr<event_object>> disposed;
};

event_manager* event_manager::instance() {
    static event_manager manager;
    return &manager;
}

event_manager::thread_state& event_manager::this_thread() {
    thread_local thread_state state;
    return state;
}

bool event_manager::firing() { return this_thread().innermost != nullptr; }

std::uint32_t event_manager::add_event(event_object* source, void* listener, event_type type, event_handler handler) {
    const std::uint32_t id = current_id_++;
    auto n = std::make_unique<node>();
    n->id = id;
    n->listener = listener;
    n->handler = std::move(handler);
    handlers_[source][static_cast<std::int32_t>(type)].push_back(std::move(n));
    registrations_.emplace(id, registration{source, type});
    by_listener_[listener].push_back(id);
    return id;
}

// Handlers are found by their id, never by a remembered position: a list may have been
// destroyed and a new one made for an object at the same address since. While a firing is in
// progress the handler stays in its list, marked, so that no running handler and no loop over
// the list loses its place.
void event_manager::take_out(std::uint32_t id, const registration& where, bool silence) {
    auto table = handlers_.find(where.source);
    if (table == handlers_.end()) return;
    auto list = table->second.find(static_cast<std::int32_t>(where.type));
    if (list == table->second.end()) return;
    handler_list& nodes = list->second;
    auto it = std::find_if(nodes.begin(), nodes.end(), [id](const std::unique_ptr<node>& n) { return n->id == id; });
    if (it == nodes.end()) return;
    thread_state& t = this_thread();
    if (!t.innermost) {
        // Destroyed after the erase: the handler's own destruction must not see a half-edited list.
        std::unique_ptr<node> doomed = std::move(*it);
        nodes.erase(it);
        return;
    }
    (*it)->removed_at = ++clock_;
    if (silence) (*it)->silenced = true;
    t.to_compact.push_back({where.source, static_cast<std::int32_t>(where.type)});
}

void event_manager::remove_event(std::uint32_t id) {
    auto it = registrations_.find(id);
    if (it == registrations_.end()) return;
    const registration where = it->second;
    registrations_.erase(it);
    take_out(id, where, false);
}

void event_manager::remove_events(event_object* object) {
    const void* as_listener = object;
    if (auto it = by_listener_.find(as_listener); it != by_listener_.end()) {
        // Moved out first: a handler's destruction must not see a half-edited vector.
        std::vector<std::uint32_t> ids = std::move(it->second);
        by_listener_.erase(it);
        for (std::uint32_t id : ids) {
            auto r = registrations_.find(id);
            if (r == registrations_.end()) continue;
            const registration where = r->second;
            registrations_.erase(r);
            // Firings in progress must not call into the object any more.
            take_out(id, where, true);
        }
    }
    thread_state& t = this_thread();
    for (firing_record* f = t.innermost; f; f = f->outer) {
        if (f->source == object) f->ended = true;
    }
    if (auto table = handlers_.find(object); table != handlers_.end()) {
        auto lists = std::move(table->second);
        handlers_.erase(table);
        for (auto& [type, nodes] : lists) {
            for (std::unique_ptr<node>& n : nodes) {
                registrations_.erase(n->id);
                n->silenced = true;
                // The running handler may be one of these: kept until the outermost firing ends.
                if (t.innermost) t.released_nodes.push_back(std::move(n));
            }
        }
    }
}

void event_manager::dispose(std::unique_ptr<event_object> object) {
    if (!object) return;
    thread_state& t = this_thread();
    if (t.innermost) {
        t.disposed.push_back(std::move(object));
    } else {
        object.reset();
    }
}

bool event_manager::fire_event(event_object* source, event_type type, event_state state, event_agent agent,
                               std::uint64_t parameter) const {
    auto table = handlers_.find(source);
    if (table == handlers_.end()) return false;
    auto found = table->second.find(static_cast<std::int32_t>(type));
    if (found == table->second.end()) return false;
    // Stays valid while the firing has not ended: lists are only erased with their source, and
    // nodes are only erased from them once no firing is in progress.
    const handler_list& list = found->second;

    thread_state& t = this_thread();
    firing_record f{source, t.innermost, ++clock_, false};
    t.innermost = &f;
    struct end_guard {
        const event_manager& manager;
        const firing_record& f;
        ~end_guard() { manager.end_firing(f); }
    } guard{*this, f};

    const event_info info{source, type, state, agent, parameter};
    // Handlers added meanwhile lie beyond the count and wait for the next firing.
    const std::size_t count = list.size();
    for (std::size_t i = 0; i < count && !f.ended; ++i) {
        node& n = *list[i];
        if (n.silenced || (n.removed_at != 0 && n.removed_at < f.started)) continue;
        n.handler(info);
    }
    return true;
}

void event_manager::end_firing(const firing_record& f) const {
    thread_state& t = this_thread();
    t.innermost = f.outer;
    if (!t.innermost) release_pending();
}

// Runs when the outermost firing of the thread returns. Destroying what was held back may
// fire and remove again; whatever that leaves is released by the same loop.
void event_manager::release_pending() const {
    thread_state& t = this_thread();
    if (t.releasing) return;
    t.releasing = true;
    // The manager itself is never const; fire_event is only const to its callers.
    auto& self = const_cast<event_manager&>(*this);
    while (!t.to_compact.empty() || !t.released_nodes.empty() || !t.disposed.empty()) {
        std::vector<std::unique_ptr<node>> doomed = std::move(t.released_nodes);
        t.released_nodes.clear();
        std::vector<thread_state::list_key> lists = std::move(t.to_compact);
        t.to_compact.clear();
        for (const thread_state::list_key& key : lists) {
            auto table = self.handlers_.find(key.source);
            if (table == self.handlers_.end()) continue;
            auto found = table->second.find(key.type);
            if (found == table->second.end()) continue;
            handler_list& nodes = found->second;
            auto kept = std::stable_partition(nodes.begin(), nodes.end(),
                                              [](const std::unique_ptr<node>& n) { return n->removed_at == 0; });
            std::move(kept, nodes.end(), std::back_inserter(doomed));
            nodes.erase(kept, nodes.end());
        }
        std::vector<std::unique_ptr<event_object>> objects = std::move(t.disposed);
        t.disposed.clear();
        doomed.clear();
        for (std::unique_ptr<event_object>& o : objects) o.reset();
    }
    t.releasing = false;
}

bool event_manager::has_event(const event_object* source, event_type type) const {
    auto table = handlers_.find(source);
    return table != handlers_.end() && table->second.contains(static_cast<std::int32_t>(type));
}

}  // namespace kdsdk::ui
