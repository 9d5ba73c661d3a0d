/*
 * Takes the calls a page posts to its script message handler and answers each through a PageReply.
 * on_script_message checks the origin and the secret, then either runs a window operation at once
 * or passes the command to the host with a oneshot sender and a channel opener. A command's answer
 * may come later from another thread, so it is posted back to the UI thread, where WebKit objects
 * are used and released. Channel messages take the same way, tied to the page that made the call.
 */
#include "platform/linux/page_bridge.h"

#include <openssl/rand.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <utility>

#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "json/writer.h"
#include "platform/linux/bridge_script.h"
#include "platform/linux/gtk_page_window.h"
#include "platform/linux/gtk_window_host.h"
#include "platform/linux/page_delivery.h"
#include "platform/linux/page_message.h"
#include "platform/platform_facts.h"
#include "platform/window_operations.h"
#include "rt/oneshot.h"

namespace parlune::platform::linux_desktop {
namespace {

std::string random_secret() {
  unsigned char bytes[16];
  // Without random bytes the secret could be guessed, so the process stops rather than run with a
  // weak one.
  if (RAND_bytes(bytes, sizeof bytes) != 1) std::abort();
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned char byte : bytes) {
    // High half first: byte 0xA7 adds "a7", so 16 bytes give 32 characters.
    text += kHex[byte >> 4];
    text += kHex[byte & 15];
  }
  return text;
}

// The pending answer of one page call; released on the UI thread.
class PageReply {
 public:
  // Both objects are referenced because the answer may come after the signal handler that supplied
  // them has returned.
  PageReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}
  ~PageReply() {
    webkit_script_message_reply_unref(reply_);
    g_object_unref(context_);
  }
  PageReply(const PageReply&) = delete;
  PageReply& operator=(const PageReply&) = delete;

  void json(const nlohmann::json& envelope) {
    const std::string text = parlune::json::write(envelope);
    JSCValue* value = jsc_value_new_string(context_, text.c_str());
    webkit_script_message_reply_return_value(reply_, value);
    g_object_unref(value);
  }
  // `result_json` must be one complete JSON value: [1,2] goes out as {"ok":[1,2]}, with the order
  // of its keys kept.
  void ok_text(const std::string& result_json) {
    // The result is already JSON text; it is embedded without reparsing twice.
    const std::string text = "{\"ok\":" + result_json + "}";
    JSCValue* value = jsc_value_new_string(context_, text.c_str());
    webkit_script_message_reply_return_value(reply_, value);
    g_object_unref(value);
  }
  // A reply keeps only plain values, so bytes travel as Base64 and the page
  // script hands them on as an ArrayBuffer.
  void bytes(const std::string& body) {
    gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(body.data()), body.size());
    json({{"bytes", encoded}});
    g_free(encoded);
  }
  // The envelope's single key tells the page the outcome: "ok", "bytes", "error" or "rejection". A
  // failure's body is JSON text and is parsed into a value, while a rejection's body is plain text
  // that json() escapes.
  void answer(const platform::CommandAnswer& answer) {
    using Kind = platform::CommandAnswer::Kind;
    switch (answer.kind) {
      case Kind::Json: ok_text(answer.body); break;
      case Kind::Binary: bytes(answer.body); break;
      case Kind::Failure: json({{"error", nlohmann::json::parse(answer.body)}}); break;
      case Kind::Rejection: json({{"rejection", answer.body}}); break;
    }
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

// The messages of one channel, to the page that created it.
class ChannelSink final : public platform::PageChannelSink {
 public:
  ChannelSink(std::weak_ptr<GtkPageWindow> window, std::string id, std::uint64_t page, rt::UiDispatch& ui)
      : window_(std::move(window)), id_(std::move(id)), page_(page), ui_(ui) {}

  bool deliver(std::uint64_t index, const nlohmann::ordered_json& message) override {
    // Written before the hop, so the UI thread does not spend time on serialising.
    const std::string frame = channel_delivery(id_, index, json::write(message));
    return rt::run_on_ui(ui_, [&] {
      // The sink holds the window weakly: a channel kept by a running command does not keep a
      // closed window alive, and delivery then returns false.
      auto window = window_.lock();
      return window && window->deliver(frame, page_);
    });
  }
  void end(std::uint64_t index) override {
    // Posted without waiting, so the lambda takes copies: the sink may be gone by the time it
    // runs.
    ui_.post([window = window_, frame = channel_end_delivery(id_, index), page = page_] {
      if (auto open = window.lock()) open->deliver(frame, page);
    });
  }

 private:
  std::weak_ptr<GtkPageWindow> window_;
  std::string id_;
  std::uint64_t page_;
  rt::UiDispatch& ui_;
};

// Turns a channel reference in a command's arguments into a sink for the calling page. The page
// number is fixed when the call arrives, so channels opened later still belong to that page.
class WindowChannels final : public platform::ChannelOpener {
 public:
  WindowChannels(std::weak_ptr<GtkPageWindow> window, std::uint64_t page, rt::UiDispatch& ui)
      : window_(std::move(window)), page_(page), ui_(ui) {}

  Result<platform::PageChannel, std::string> open(const nlohmann::json& reference) override {
    // The reference must be an object with this one key and a string of digits: {"__channel":"42"}
    // is taken, while the number 42, an empty string, "4a" or a second key is refused.
    auto id = reference.is_object() && reference.size() == 1 ? reference.find("__channel") : reference.end();
    if (id == reference.end() || !id->is_string() || id->get<std::string>().empty() ||
        id->get<std::string>().find_first_not_of("0123456789") != std::string::npos) {
      return unexpected(std::string("expected a channel reference made by the page"));
    }
    return platform::PageChannel(std::make_shared<ChannelSink>(window_, id->get<std::string>(), page_, ui_));
  }

 private:
  std::weak_ptr<GtkPageWindow> window_;
  std::uint64_t page_;
  rt::UiDispatch& ui_;
};

}  // namespace

PageBridge::PageBridge(GtkWindowHost& host, GtkPageWindow& window)
    : host_(host), window_(window), secret_(random_secret()) {}

WebKitUserContentManager* PageBridge::content_manager() {
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  const std::string script = bridge_script(window_.label(), secret_, platform::platform_facts(host_));
  // Only the top frame gets the script, so the secret in it does not reach embedded frames;
  // injecting at document start puts it ahead of the page's own scripts.
  WebKitUserScript* bridge = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, bridge);
  webkit_user_script_unref(bridge);
  // Connected before the handler is registered, so no message can arrive unheard. The signal's
  // detail after "::" has to equal the registered handler name. The manager holds a bare pointer
  // to this bridge, which must live as long as messages can come.
  g_signal_connect(manager, "script-message-with-reply-received::parlune",
                   G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                  gpointer self) -> gboolean {
                     return static_cast<PageBridge*>(self)->on_script_message(value, reply);
                   }),
                   this);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kBridgeHandlerName.data(), nullptr);
  return manager;
}

// Returns true on every path, which tells WebKit that the reply is taken care of, now or later.
bool PageBridge::on_script_message(JSCValue* value, WebKitScriptMessageReply* message_reply) {
  auto reply = std::make_shared<PageReply>(message_reply, jsc_value_get_context(value));
  // No exception may leave a WebKit signal handler: one that escapes ends the process.
  try {
    // The inner lambda lets each refusal return early while the function still reaches its single
    // return value.
    [&] {
      // Calls come only from the top frame of our own page: the view must show our
      // origin, and the message must carry the secret only our script holds.
      std::string text;
      // A value with no JSON form gives null; the text then stays empty and is left for
      // read_page_invoke to refuse.
      if (gchar* json = jsc_value_to_json(value, 0)) {
        text = json;
        g_free(json);
      }
      if (!at_own_origin(window_.page_uri())) {
        reply->json({{"rejection", std::string(kForeignCallRejection)}});
        return;
      }
      auto invoke = read_page_invoke(text, secret_);
      if (!invoke) {
        reply->json({{"rejection", invoke.error()}});
        return;
      }
      const std::string command = std::move(invoke->command);
      nlohmann::json arguments = std::move(invoke->arguments);

      // This prefix is reserved for window operations: a command that carries it is never offered
      // to the host, even when the operation is unknown.
      if (command.starts_with(kFrameworkOperationPrefix)) {
        auto result = run_window_operation(window_, command, arguments);
        if (result) {
          reply->json({{"ok", *result}});
        } else {
          reply->json({{"rejection", result.error()}});
        }
        return;
      }

      auto [sender, receiver] = rt::oneshot<CommandAnswer>();
      // Holds the window weakly and records the page generation now, since the page may be
      // replaced while the command runs.
      const auto channels =
          std::make_shared<WindowChannels>(window_.weak_from_this(), window_.page_generation(), host_.ui());
      CommandCall call{command, std::move(arguments), CallingWindow{window_.label()}, std::move(sender), channels};
      if (!host_.take_call(std::move(call))) {
        reply->json({{"rejection", "command " + command + " not found"}});
        return;
      }
      // The answering side posts the reply to the UI thread; no thread waits for it.
      std::move(receiver).then([reply, &ui = host_.ui()](Result<CommandAnswer, rt::RecvError> answer) mutable {
        // The reply is moved, not copied, so the answering thread keeps no reference that could
        // release WebKit objects there.
        ui.post([reply = std::move(reply), answer = std::move(answer)] {
          // No value means the sender was dropped unanswered; the page still gets a rejection
          // instead of waiting forever.
          if (answer) {
            reply->answer(*answer);
          } else {
            reply->json({{"rejection", "the command ended without an answer"}});
          }
        });
      });
    }();
  } catch (const std::exception& failure) {
    spdlog::error("page bridge: a page call failed: {}", failure.what());
    reply->json({{"rejection", "the call could not be handled"}});
  } catch (...) {
    spdlog::error("page bridge: a page call failed");
    reply->json({{"rejection", "the call could not be handled"}});
  }
  return true;
}

}  // namespace parlune::platform::linux_desktop
