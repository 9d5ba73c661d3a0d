// The core side of one window's page bridge: the script message handler that
// takes the page's calls, checks where they come from, runs the framework's
// window operations, hands program commands to the host, and sends the answer,
// stream channels included, back to the page.
#pragma once

#include <string>

typedef struct _JSCValue JSCValue;
typedef struct _WebKitScriptMessageReply WebKitScriptMessageReply;
typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace parlune::platform::linux_desktop {

class GtkPageWindow;
class GtkWindowHost;

class PageBridge {
 public:
  // On the UI thread, while `window` is being built; both outlive the bridge.
  PageBridge(GtkWindowHost& host, GtkPageWindow& window);

  // A new content manager (the caller's reference) with the bridge script and
  // this bridge's message handler, for the window's view.
  WebKitUserContentManager* content_manager();

  // One message of the page's bridge script, answered through `reply`.
  bool on_script_message(JSCValue* value, WebKitScriptMessageReply* reply);

 private:
  GtkWindowHost& host_;
  GtkPageWindow& window_;
  std::string secret_;  // held only by this window's bridge script
};

}  // namespace parlune::platform::linux_desktop
