// The HTTP client behind the front end's web fetch: one GET per call on a
// fresh client (no connection, cookie or cache survives a call).
//
// Client rules: the proxy is the first of ALL_PROXY, all_proxy, HTTPS_PROXY,
// https_proxy, HTTP_PROXY, http_proxy that is set and parses as a proxy
// address, used for http and https alike, with no exclusion list; at most 5
// redirects, each to http or https only; 30 s connect time-out under the
// request's overall time-out; gzip (and x-gzip) bodies decoded unless the
// request names its own Accept-Encoding or a Range. Certificates are checked
// against the system's authorities, or against the bundle named by
// CURL_CA_BUNDLE (else SSL_CERT_FILE) in the environment, as curl and OpenSSL
// programs do: a company's own authority, or a test's.
//
// Safe from any thread; calls share nothing. The real client
// (platform/linux/curl_http_client.cpp) sits on libcurl.
//
// Return convention: transport failures are `Error`s whose text is
// "<url>: <kind>: <detail>[: <cause>]" with the kinds "Bad URL", "Unknown
// Scheme", "Dns Failed", "Connection Failed", "Untrusted Certificate" (the
// server's certificate failed verification), "Insecure Redirect" (an
// https-only request redirected to plain http), "Too Many Redirects", "Bad
// Status", "Bad Header", "Network Error", "Malformed proxy", "Proxy failed to
// connect"; a time-out's text holds "timed out". A status of 400 or above is
// an `Error` too: "<final url>: status code <n>", followed by " (redirected
// from <first url>)" after a redirect.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/result.h"

namespace zarvel {

struct HttpRequest {
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  // Covers name resolution, connecting, sending and reading the whole body.
  std::chrono::milliseconds timeout{15'000};
  // The most body bytes (after decoding) kept; more ends the read with
  // `body_exceeded` set.
  uint64_t body_limit = UINT64_MAX;
  // Refuses plain http: "Unknown Scheme", or "Insecure Redirect" where a
  // redirect leads there.
  bool https_only = false;
};

struct HttpResponse {
  long status = 0;
  std::string final_url;
  std::string body;  // raw bytes
  bool body_exceeded = false;
};

// What a streamed response tells before its body; a header the server did
// not send is absent.
struct HttpResponseStart {
  long status = 0;
  std::optional<std::string> content_length;
  std::optional<std::string> content_encoding;
};

// The receiving side of a streamed GET. An error from either call ends the
// transfer, and `get_streamed` answers that error unchanged.
class HttpBodyReader {
 public:
  virtual ~HttpBodyReader() = default;
  // Once, before the first piece (also for an empty body), and only for a
  // status below 400.
  virtual Status on_start(const HttpResponseStart& start) = 0;
  // The next piece of the body as it arrives, at most 64 KiB; undecoded when
  // the request names its own Accept-Encoding.
  virtual Status on_piece(std::string_view piece) = 0;
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  virtual Result<HttpResponse> get(const HttpRequest& request) = 0;
  // The same request with the body handed to `reader` as it arrives
  // (`body_limit` is the reader's business). Errors are those of `get`; a
  // connection closed before the announced length ends the body normally,
  // so the reader compares lengths itself.
  virtual Status get_streamed(const HttpRequest& request, HttpBodyReader& reader) {
    (void)reader;
    return Error{request.url + ": Network Error: streaming is not available"};
  }
};

}  // namespace zarvel
