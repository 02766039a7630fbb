// Reply routing and page reads. The page that is active when a reply completes chooses its
// handler (on "EEP", "Tool" and "Fac" also a sub-mode); selecting a page sends its first read.
// Feature modules register the handlers and reads by the names the routing tables use.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "link/link.h"
#include "link/session.h"

namespace tk {
class TabControl;
class StatusBar;
}  // namespace tk

namespace velnor {

class Router {
 public:
  using Handler = std::function<void()>;
  Router(Link& link, Session& session, tk::TabControl& pages, tk::StatusBar& status);

  void setReplyHandler(const std::string& name, Handler h) { handlers_[name] = std::move(h); }
  void setPageRead(const std::string& name, Handler h) { reads_[name] = std::move(h); }
  bool hasReplyHandler(const std::string& name) const { return handlers_.count(name) != 0; }

  // Name of the reply handler the routing table picks now ("" when the table says none).
  std::string routeName() const;
  void Trans_end();
  void PageCheck();
  void PageControl1Change();

  // Told the reply handler each routed reply goes to (nullptr where the table says none), before
  // the handler runs.
  std::vector<std::function<void(const char* handler)>> routeObservers;
  // The name of the page read with these fixed command bytes, or nullptr.
  static const char* pageReadName(uint8_t c0, uint8_t c1);

  // The handler for a reply no row matches: only the busy flag is cleared.
  void noRow() { link_.clearBusy(); }

 private:
  const char* routeHandler() const;
  Link& link_;
  Session& session_;
  tk::TabControl& pages_;
  tk::StatusBar& status_;
  std::map<std::string, Handler> handlers_;
  std::map<std::string, Handler> reads_;
};

}  // namespace velnor
