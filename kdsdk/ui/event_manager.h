#pragma once
// Behaviour in the toolkit is wired through one process-wide event manager rather than virtual
// functions: any code registers a handler for one event type of one source object on behalf
// of a listener, and the source raises the event with fire_event. UI thread only: the firings
// in progress, and what they leave to release, are kept per thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "kdsdk/ui/types.h"

namespace kdsdk::ui {

enum class event_type : std::int32_t {
    mouse_up = 1,
    mouse_down = 2,
    mouse_double_click = 3,
    mouse_wheel = 4,
    mouse_enter = 5,
    mouse_leave = 6,
    mouse_move = 7,
    key_down = 8,
    key_down_raw = 9,
    key_up = 10,
    char_input = 11,
    draw = 12,
    resized = 13,
    moved = 14,
    timer = 15,
    close = 16,
    created = 17,
    destroyed = 18,
    enabled = 21,
    disabled = 22,
    parent_resized = 23,
    parent_moved = 24,
    child_added = 25,
    child_removed = 26,
    parent_changed = 27,
    focus_gained = 33,
    focus_lost = 34,
    shown = 35,
    hidden = 36,
    value_changed = 37,
    clicked = 38,
    cancelled = 39,
    files_dropped = 41,
    ime_composition = 42,
    theme_changed = 43,
    capture_request = 44,
};

class event_object;

struct event_info {
    event_object* source = nullptr;
    event_type type = event_type::mouse_up;
    event_state state = event_state_done;
    event_agent agent = default_agent;
    std::uint64_t parameter = 0;
};

using event_handler = std::function<void(const event_info&)>;

// The base of every event source. Its destructor takes with it every registration the object
// made as a listener and every handler registered on it as a source, and ends the firings in
// progress whose source it is.
class event_object {
public:
    event_object() = default;
    event_object(const event_object&) = delete;
    event_object& operator=(const event_object&) = delete;
    virtual ~event_object();
};

class event_manager {
public:
    static event_manager* instance();

    // Registration ids start at 0 and are never reused.
    std::uint32_t add_event(event_object* source, void* listener, event_type type, event_handler handler);
    // Unknown ids, ids whose source has since been cleared and repeated removals do nothing.
    void remove_event(std::uint32_t id);
    // Every registration made on behalf of the object, then every handler registered on it.
    void remove_events(event_object* object);

    // Calls the handlers of (source, type) in registration order, so that handlers may add,
    // remove and fire freely: handlers added during the firing are first called by the next
    // one; handlers removed by remove_event during the firing still run; handlers whose
    // listener is destroyed meanwhile do not, and once the source is destroyed no further
    // handler runs. True whenever a list exists for (source, type), even an empty one:
    // "somebody listens here". Allocates nothing: handlers removed while any firing is in
    // progress on the thread are released when the outermost one returns.
    bool fire_event(event_object* source, event_type type, event_state state, event_agent agent,
                    std::uint64_t parameter) const;
    bool fire_event(event_object* source, event_type type, std::uint64_t parameter = 0) const {
        return fire_event(source, type, event_state_done, default_agent, parameter);
    }
    bool fire_event(event_object* source, event_type type, event_state state, std::uint64_t parameter) const {
        return fire_event(source, type, state, default_agent, parameter);
    }

    // Whether a handler list exists for (source, type), as fire_event would report it.
    bool has_event(const event_object* source, event_type type) const;

    // Whether a firing is in progress on the calling thread.
    static bool firing();
    // Destroys the object now, or, while a firing is in progress on this thread, when the
    // outermost firing of the thread returns: a handler may so end the life of the object
    // whose handler it is, or of any object whose member handlers are still running.
    void dispose(std::unique_ptr<event_object> object);

private:
    struct node {
        std::uint32_t id;
        void* listener;
        event_handler handler;
        // When remove_event took it out while a firing was in progress (0: registered).
        std::uint64_t removed_at = 0;
        // Its listener or source is destroyed: no firing may call it any more.
        bool silenced = false;
    };
    // Nodes stay where they are while their handler runs, whatever the list does meanwhile.
    using handler_list = std::vector<std::unique_ptr<node>>;
    struct registration {
        event_object* source;
        event_type type;
    };
    struct firing_record;
    struct thread_state;

    event_manager() = default;

    static thread_state& this_thread();
    void take_out(std::uint32_t id, const registration& where, bool silence);
    void end_firing(const firing_record& f) const;
    void release_pending() const;

    std::unordered_map<const event_object*, std::unordered_map<std::int32_t, handler_list>> handlers_;
    std::unordered_map<std::uint32_t, registration> registrations_;
    std::unordered_map<const void*, std::vector<std::uint32_t>> by_listener_;
    std::uint32_t current_id_ = 0;
    // Orders firings and removals: a firing runs the handlers removed after it started.
    mutable std::uint64_t clock_ = 0;
};

// The one event manager, as the widgets and windows that register handlers reach it.
inline event_manager& events() { return *event_manager::instance(); }

// The shortest form nearly every caller uses.
inline bool fire(event_object* source, event_type type, std::uint64_t parameter = 0) {
    return event_manager::instance()->fire_event(source, type, parameter);
}

}  // namespace kdsdk::ui
