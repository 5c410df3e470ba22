// Reading a command's arguments by kind: text, bool, number, whole number in
// a range, list of text, and the optional form of each. A missing required
// key, a value of another kind or out of range, or a raw byte payload gives
// the framework's argument error, which names the key and the command:
//   invalid args `value` for command `brightness_set`: expected a whole number from 0 to 255
// Keys a command does not read are never looked at.
//
// Pure functions of the invoke; safe from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/framework.h"
#include "platform/result.h"

namespace zarvel {

std::string argument_error(const Invoke& invoke, std::string_view key, std::string_view problem);
// The error of a command that needs the window when the framework gave no
// application handle.
std::string missing_app_error(const Invoke& invoke);

Result<std::string> arg_text(const Invoke& invoke, std::string_view key);
Result<bool> arg_bool(const Invoke& invoke, std::string_view key);
// Any JSON number, integer or with a fraction.
Result<double> arg_number(const Invoke& invoke, std::string_view key);
// An integer written without fraction or exponent, within [min, max].
// 3.0 and 1e2 are refused: they are numbers, not whole numbers.
Result<int64_t> arg_whole(const Invoke& invoke, std::string_view key, int64_t min, int64_t max);
Result<std::vector<std::string>> arg_text_list(const Invoke& invoke, std::string_view key);

// Optional kinds: a missing key and JSON null both give nothing.
Result<std::optional<std::string>> arg_optional_text(const Invoke& invoke, std::string_view key);
Result<std::optional<bool>> arg_optional_bool(const Invoke& invoke, std::string_view key);
Result<std::optional<double>> arg_optional_number(const Invoke& invoke, std::string_view key);
Result<std::optional<int64_t>> arg_optional_whole(const Invoke& invoke, std::string_view key, int64_t min,
                                                  int64_t max);

// The ranges of the whole-number kinds.
inline constexpr int64_t kU8Max = 255;
inline constexpr int64_t kU32Max = 4294967295LL;
inline constexpr int64_t kI32Min = -2147483648LL;
inline constexpr int64_t kI32Max = 2147483647LL;

}  // namespace zarvel
