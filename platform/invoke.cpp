/*
 * Carries a command with its arguments and gets it answered at most once. Resolving and rejecting
 * both claim the shared flag first, then encode to JSON text and pass that to the resolver. Once
 * one has claimed it, later answers are dropped silently.
 */
#include "platform/framework.h"

#include "platform/json.h"

namespace zarvel {

struct Invoke::State {
  std::string command;
  Json args;
  std::shared_ptr<InvokeResolver> resolver;
  AppHandlePtr app;
  std::atomic<bool> answered{false};
};

Invoke::Invoke(std::string command, Json args, std::shared_ptr<InvokeResolver> resolver, AppHandlePtr app)
    : state_(std::make_shared<State>()) {
  state_->command = std::move(command);
  // Arguments that are not an object, such as null or an array, become {}, so args() is an object
  // from the start.
  state_->args = args.is_object() ? std::move(args) : Json::object();
  state_->resolver = std::move(resolver);
  state_->app = std::move(app);
}

const std::string& Invoke::command() const { return state_->command; }
const Json& Invoke::args() const { return state_->args; }
const AppHandlePtr& Invoke::app() const { return state_->app; }
bool Invoke::answered() const { return state_->answered.load(); }

bool Invoke::claim() const {
  bool expected = false;
  // Of two threads answering at once, only the one that turns false into true goes on to send.
  return state_->answered.compare_exchange_strong(expected, true);
}

namespace {

// The claim is already spent when encoding fails, so the failure must go out as a rejection or the
// command would stay unanswered.
void send_resolved(InvokeResolver& resolver, bool built, std::string&& text) {
  if (built) {
    resolver.resolve_json(std::move(text));
  } else {
    resolver.reject_json("\"the reply could not be encoded as JSON\"");
  }
}

}  // namespace

void Invoke::resolve(const Json& value) const { resolve_any(value); }

void Invoke::resolve(OrderedJson&& value) const {
  if (!claim()) return;
  std::string text;
  bool built = dump_json(value, &text);
  // Frees the tree before sending, so a large reply is not held as both tree and text; the
  // caller's value is left null.
  OrderedJson().swap(value);
  send_resolved(*state_->resolver, built, std::move(text));
}

void Invoke::resolve(const OrderedJson& value) const { resolve_any(value); }

template <class J>
void Invoke::resolve_any(const J& value) const {
  if (!claim()) return;
  std::string text;
  bool built = dump_json(value, &text);
  send_resolved(*state_->resolver, built, std::move(text));
}

void Invoke::reject(const std::string& error_text) const {
  if (!claim()) return;
  std::string text;
  if (!dump_json(Json(error_text), &text)) {
    // Invalid UTF-8 in an error text: keep the rejection, lose the detail.
    text = "\"error text could not be encoded\"";
  }
  state_->resolver->reject_json(std::move(text));
}

std::string command_not_found_error(const std::string& command) {
  return "command " + command + " not found";
}

}  // namespace zarvel
