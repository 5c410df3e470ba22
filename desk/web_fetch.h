// The front end's only way to the web: `http_get_text` fetches one http or
// https URL with a GET and answers the body as text.
//
// Blocking; safe from any thread (calls share nothing). Runs on the
// asynchronous runtime's blocking pool, once per `http_get` invoke.
//
// Return convention: the body as UTF-8 text (invalid sequences replaced by
// U+FFFD), or one error text (see platform/http_client.h for the client's).
#pragma once

#include <chrono>
#include <string>

#include "platform/http_client.h"
#include "platform/result.h"

namespace zarvel {

inline constexpr const char* kProjectHomepage = "https://zarvel.dev/notch";
extern const std::string HTTP_GET_USER_AGENT;

inline constexpr uint64_t kHttpGetBodyLimit = 10ull * 1024 * 1024;
inline constexpr std::chrono::milliseconds kHttpGetTimeout{15'000};
inline constexpr const char* kHttpGetUrlError = "URL must start with http:// or https://";

Result<std::string> http_get_text(HttpClient& client, const std::string& url,
                                  std::chrono::milliseconds timeout = kHttpGetTimeout);

}  // namespace zarvel
