/*
 * Carries a heap copy of each event to the default main context, where a snapshot of the listeners
 * is called in the order they were added.
 */
#include "shell/event_hub.h"

#include <glib.h>

namespace quillbee::shell {

int EventHub::add(Listener l) {
  std::lock_guard lock(mutex_);
  int id = next_id_++;
  listeners_.emplace_back(id, std::move(l));
  return id;
}

void EventHub::remove(int id) {
  std::lock_guard lock(mutex_);
  std::erase_if(listeners_, [id](const auto& p) { return p.first == id; });
}

void EventHub::deliver(const std::string& name, const std::string& json) {
  // Calling copies after unlocking lets a listener call add or remove without deadlock; one
  // removed meanwhile still gets this event.
  std::vector<Listener> copy;
  {
    std::lock_guard lock(mutex_);
    for (auto& [id, l] : listeners_) copy.push_back(l);
  }
  for (auto& l : copy) l(name, json);
}

void EventHub::emit(const std::string& name, const std::string& json_payload) {
  struct Pending {
    EventHub* hub;
    std::string name, json;
  };
  auto* p = new Pending{this, name, json_payload};
  // When the calling thread already owns the context, delivery finishes before this returns.
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* p = static_cast<Pending*>(data);
        p->hub->deliver(p->name, p->json);
        return G_SOURCE_REMOVE;
      },
      p, [](gpointer data) { delete static_cast<Pending*>(data); });
}

}  // namespace quillbee::shell
