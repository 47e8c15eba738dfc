/*
 * Reads, writes and runs the calls that content attaches to UI events. Read fills a PersistentCall
 * from JSON and Write turns it back, while RunPersistentCall, used by UiEvent::Invoke, finds the
 * target object and passes the operation to a component on it.
 */
#include "platform/ui/ui_event.h"

namespace platform {

void Codec<PersistentCall>::Read(PersistentCall& c, const Json& j, LoadContext& ctx) {
  if (!j.is_object()) return ctx.Error("expected a call {\"target\": path, \"operation\": name, \"argument\": value}");
  for (auto& [key, value] : j.items()) {
    ScopedWhere w(ctx, key);
    if (key == "target") {
      Codec<Handle<Object>>::Read(c.target, value, ctx);
    } else if (key == "operation") {
      Codec<std::string>::Read(c.operation, value, ctx);
    } else if (key == "argument") {
      // Integers are tested first because is_number is true for them as well: 2 stays an int, 2.0
      // becomes a float. True and false become 1 and 0.
      if (value.is_number_integer()) c.argument = value.get<int>();
      else if (float f = 0; value.is_number()) {
        if (ReadFloat(f, value, ctx)) c.argument = f;
      }
      else if (value.is_string()) c.argument = value.get<std::string>();
      else if (value.is_boolean()) c.argument = value.get<bool>() ? 1 : 0;
      else if (!value.is_null()) ctx.Error("expected a number, a text or true/false");
    } else {
      ctx.Error("unknown key (a call has \"target\", \"operation\" and \"argument\")");
    }
  }
  if (c.operation.empty()) ctx.Error("a call needs an \"operation\"");
}

Json Codec<PersistentCall>::Write(const PersistentCall& c) {
  Json out = Json::object();
  out["target"] = Codec<Handle<Object>>::Write(c.target);
  out["operation"] = c.operation;
  // A call without an argument writes no key, so after reading it back the event's own value is
  // still used.
  if (auto* f = std::get_if<float>(&c.argument)) out["argument"] = *f;
  else if (auto* i = std::get_if<int>(&c.argument)) out["argument"] = *i;
  else if (auto* s = std::get_if<std::string>(&c.argument)) out["argument"] = *s;
  return out;
}

void RunPersistentCall(const PersistentCall& call, const OpArg& value) {
  Object* target = call.target.get();
  if (!target) return;
  const OpArg& arg = std::holds_alternative<std::monostate>(call.argument) ? value : call.argument;
  for (size_t i = 0; i < target->components().size(); ++i) {
    Component* c = target->components()[i].get();
    if (c->destroyed() || !c->type().operations.count(call.operation)) continue;
    target->engine().CallOperation(*c, call.operation, arg, "UI call");
    return;
  }
  // Tested after the components, so a component's own "SetActive" operation takes precedence. A
  // missing or text argument switches the object on.
  if (call.operation == "SetActive") {
    const int* on = std::get_if<int>(&arg);
    const float* onF = std::get_if<float>(&arg);
    target->SetActive(on ? *on != 0 : onF ? *onF != 0 : true);
    return;
  }
  Log::Warning("UI call: object \"" + target->Path() + "\" has no component with the operation \"" +
               call.operation + "\"");
}

}  // namespace platform
