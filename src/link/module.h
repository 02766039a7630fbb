// What a topic module gets from the main window: the link, the routing, the pages and the
// toolkit services. Modules declare their controls on the pages, register their reads and
// reply handlers with the router, and find each other through `modules`.
#pragma once

#include <memory>
#include <vector>

#include "link/connection.h"
#include "link/link.h"
#include "link/router.h"
#include "link/session.h"
#include "link/pages.h"
#include "link/resend.h"

namespace tk {
class Form;
class Dialogs;
class Screen;
class Scheduler;
}  // namespace tk

namespace velnor {

class Module {
 public:
  virtual ~Module() = default;
};

// Typed pointers to the topic modules, for the few places one topic calls another (a page
// chain that runs other topics' reads and decoders). Each module fills in its own.
struct Modules {
  std::vector<std::unique_ptr<Module>> owned;
  template <class T, class... A>
  T& make(A&&... args) {
    auto m = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *m;
    owned.push_back(std::move(m));
    return ref;
  }
  // The installed module of this type, or nullptr.
  template <class T>
  T* find() const {
    for (auto& m : owned) {
      if (auto* t = dynamic_cast<T*>(m.get())) return t;
    }
    return nullptr;
  }
};

struct ModuleContext {
  Link& link;
  Session& session;
  Router& router;
  Connection& connection;
  tk::Form& form;
  Pages& pages;
  tk::Dialogs& dialogs;
  tk::Screen& screen;
  tk::Scheduler& scheduler;
  Modules& modules;
  Resender& resender;
};

// Creates every topic module of the main window (modules.cpp lists them).
void installModules(ModuleContext& ctx);

}  // namespace velnor
