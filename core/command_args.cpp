/*
 * Reads a command's named arguments as typed values, or returns an error text that names the key
 * and the command. The public arg_ functions pair a reader for one type with either required or
 * optional. Those two find the value through look_up and settle the missing case, so a reader only
 * sees a value that is there. Null is where they differ: required hands it to the reader, which
 * refuses it as the wrong type, while optional treats it like a missing key.
 */
#include "core/command_args.h"

#include "platform/json.h"

namespace zarvel {
namespace {

// The value under `key`: null when the key is missing (callers tell
// "missing" from "null" only where it matters, for required keys).
struct Lookup {
  // Points at the element inside the invoke's arguments, so it is good only while those stay
  // unchanged.
  const Json* value = nullptr;  // null when missing
  std::optional<std::string> error;
};

// On arguments that are not a JSON object, find returns end(), so every key then counts as
// missing.
Lookup look_up(const Invoke& invoke, std::string_view key) {
  auto it = invoke.args().find(std::string(key));
  if (it == invoke.args().end()) return {nullptr, std::nullopt};
  return {&*it, std::nullopt};
}

std::string whole_range_text(int64_t min, int64_t max) {
  return "expected a whole number from " + std::to_string(min) + " to " + std::to_string(max);
}

// Reads a present, non-null value as a whole number in [min, max].
Result<int64_t> whole_of(const Invoke& invoke, std::string_view key, const Json& v, int64_t min, int64_t max) {
  // Only integers written as integers: nlohmann keeps 3.0 and 1e2 as floats.
  if (v.is_number_unsigned()) {
    uint64_t u = v.get<uint64_t>();
    // The test for a negative max comes first: cast to unsigned, -1 would become the largest
    // uint64_t and let everything through. Once u is at most max it fits int64_t, so the cast for
    // the min comparison loses nothing.
    if (max >= 0 && u <= static_cast<uint64_t>(max) && static_cast<int64_t>(u) >= min) {
      return static_cast<int64_t>(u);
    }
  } else if (v.is_number_integer()) {
    // is_number_integer is also true for unsigned values, which is why those are handled first.
    // Negative numbers arrive here, such as -5 for a range from -10 to 10.
    int64_t i = v.get<int64_t>();
    if (i >= min && i <= max) return i;
  }
  // A number out of range, a fraction and a value of another type all end in this one message.
  return Error{argument_error(invoke, key, whole_range_text(min, max))};
}

// T is named by the caller because it can't be deduced from the arguments; the type of the reader
// can.
template <class T, class Read>
Result<T> required(const Invoke& invoke, std::string_view key, Read read) {
  Lookup l = look_up(invoke, key);
  if (l.error) return Error{*l.error};
  if (!l.value) return Error{argument_error(invoke, key, "missing required key")};
  return read(*l.value);
}

template <class T, class Read>
Result<std::optional<T>> optional(const Invoke& invoke, std::string_view key, Read read) {
  Lookup l = look_up(invoke, key);
  if (l.error) return Error{*l.error};
  if (!l.value || l.value->is_null()) return std::optional<T>();
  // A value that is present but wrong is still an error; it is not passed off as absent.
  Result<T> r = read(*l.value);
  if (!r.ok()) return Error{r.error()};
  return std::optional<T>(std::move(r).value());
}

}  // namespace

// For key "k" and command "c" the text starts with "invalid args `k` for command `c`: ", and the
// problem follows.
std::string argument_error(const Invoke& invoke, std::string_view key, std::string_view problem) {
  return "invalid args `" + std::string(key) + "` for command `" + invoke.command() + "`: " +
         std::string(problem);
}

// Reports under the key "app" without looking it up, so the failure reads like any other argument
// error.
std::string missing_app_error(const Invoke& invoke) {
  return argument_error(invoke, "app", "the application handle is not available");
}

namespace {

// The returned reader holds the invoke by reference and the key as a view, so it must be used
// before either goes away. The callers below run it within their own call. The same goes for the
// other readers.
auto text_reader(const Invoke& invoke, std::string_view key) {
  return [&invoke, key](const Json& v) -> Result<std::string> {
    if (!v.is_string()) return Error{argument_error(invoke, key, "expected a string")};
    return v.get<std::string>();
  };
}

auto bool_reader(const Invoke& invoke, std::string_view key) {
  return [&invoke, key](const Json& v) -> Result<bool> {
    if (!v.is_boolean()) return Error{argument_error(invoke, key, "expected a boolean")};
    return v.get<bool>();
  };
}

// Whole numbers are accepted as well: 3 is read as 3.0.
auto number_reader(const Invoke& invoke, std::string_view key) {
  return [&invoke, key](const Json& v) -> Result<double> {
    if (!v.is_number()) return Error{argument_error(invoke, key, "expected a number")};
    return v.get<double>();
  };
}

auto whole_reader(const Invoke& invoke, std::string_view key, int64_t min, int64_t max) {
  return [&invoke, key, min, max](const Json& v) { return whole_of(invoke, key, v, min, max); };
}

}  // namespace

Result<std::string> arg_text(const Invoke& invoke, std::string_view key) {
  return required<std::string>(invoke, key, text_reader(invoke, key));
}

Result<bool> arg_bool(const Invoke& invoke, std::string_view key) {
  return required<bool>(invoke, key, bool_reader(invoke, key));
}

Result<double> arg_number(const Invoke& invoke, std::string_view key) {
  return required<double>(invoke, key, number_reader(invoke, key));
}

Result<int64_t> arg_whole(const Invoke& invoke, std::string_view key, int64_t min, int64_t max) {
  return required<int64_t>(invoke, key, whole_reader(invoke, key, min, max));
}

// One item that is not a string fails the whole list, and no partial list is returned. An empty
// list is valid.
Result<std::vector<std::string>> arg_text_list(const Invoke& invoke, std::string_view key) {
  return required<std::vector<std::string>>(invoke, key, [&](const Json& v) -> Result<std::vector<std::string>> {
    if (!v.is_array()) return Error{argument_error(invoke, key, "expected a list of strings")};
    std::vector<std::string> out;
    out.reserve(v.size());
    for (const Json& item : v) {
      if (!item.is_string()) return Error{argument_error(invoke, key, "expected a list of strings")};
      out.push_back(item.get<std::string>());
    }
    return out;
  });
}

Result<std::optional<std::string>> arg_optional_text(const Invoke& invoke, std::string_view key) {
  return optional<std::string>(invoke, key, text_reader(invoke, key));
}

Result<std::optional<bool>> arg_optional_bool(const Invoke& invoke, std::string_view key) {
  return optional<bool>(invoke, key, bool_reader(invoke, key));
}

Result<std::optional<double>> arg_optional_number(const Invoke& invoke, std::string_view key) {
  return optional<double>(invoke, key, number_reader(invoke, key));
}

// A missing key or null gives an empty optional, but a number outside the range is an error and is
// not clamped.
Result<std::optional<int64_t>> arg_optional_whole(const Invoke& invoke, std::string_view key, int64_t min,
                                                  int64_t max) {
  return optional<int64_t>(invoke, key, whole_reader(invoke, key, min, max));
}

}  // namespace zarvel
