/*
 * Checks the URL's scheme, sends one GET through the caller's client and returns the body as valid
 * UTF-8; each failing step returns its error at once, so nothing after it runs.
 */
#include "desk/web_fetch.h"

#include "platform/utf8.h"

namespace zarvel {

const std::string HTTP_GET_USER_AGENT =
    std::string("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                "Chrome/126.0 Safari/537.36") +
    " zarvel-vurev/1.0 (+" + kProjectHomepage + ")";

Result<std::string> http_get_text(HttpClient& client, const std::string& url, std::chrono::milliseconds timeout) {
  // Byte for byte and case-sensitive: no other scheme ever reaches the client.
  if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return Error{kHttpGetUrlError};
  HttpRequest request;
  request.url = url;
  request.headers = {{"User-Agent", HTTP_GET_USER_AGENT}, {"Accept", "application/json, text/plain, */*"}};
  request.timeout = timeout;
  request.body_limit = kHttpGetBodyLimit;
  auto response = client.get(request);
  if (!response.ok()) return Error{response.error()};
  // Tested before the text is converted, so a body over the limit (10 * 1024 * 1024 = 10485760
  // bytes) gives an error, never partial text.
  if (response.value().body_exceeded) {
    return Error{"response too big: the body is larger than " + std::to_string(kHttpGetBodyLimit) + " bytes"};
  }
  return into_valid_utf8(std::move(response).value().body);
}

}  // namespace zarvel
