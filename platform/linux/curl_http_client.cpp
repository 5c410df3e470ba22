// HttpClient on libcurl: a new easy handle per request.
#include <curl/curl.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

#include "platform/linux/linux_platform.h"
#include "platform/http_client.h"

namespace zarvel {
namespace {

// A proxy address is taken when it has a scheme libcurl speaks for proxies
// (or none, meaning http) and a host; anything else is skipped.
bool parses_as_proxy(const std::string& value) {
  if (value.empty()) return false;
  std::string candidate = value.find("://") == std::string::npos ? "http://" + value : value;
  CURLU* url = curl_url();
  bool ok = false;
  if (curl_url_set(url, CURLUPART_URL, candidate.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
    char* scheme = nullptr;
    char* host = nullptr;
    if (curl_url_get(url, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(url, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
      std::string s = scheme;
      ok = (s == "http" || s == "https" || s == "socks4" || s == "socks4a" || s == "socks5" ||
            s == "socks5h") &&
           host[0] != '\0';
    }
    curl_free(scheme);
    curl_free(host);
  }
  curl_url_cleanup(url);
  return ok;
}

std::optional<std::string> proxy_from_environment() {
  for (const char* name : {"ALL_PROXY", "all_proxy", "HTTPS_PROXY", "https_proxy", "HTTP_PROXY", "http_proxy"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && parses_as_proxy(value)) return std::string(value);
  }
  return std::nullopt;
}

// The bundle of trusted authorities named in the environment, the variables
// curl's own tool reads; nothing means the system's.
std::optional<std::string> ca_bundle_from_environment() {
  for (const char* name : {"CURL_CA_BUNDLE", "SSL_CERT_FILE"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return std::string(value);
  }
  return std::nullopt;
}

// `redirects`: how many the transfer followed before it failed.
const char* kind_of(CURLcode code, const HttpRequest& request, long redirects) {
  switch (code) {
    case CURLE_URL_MALFORMAT:
      return "Bad URL";
    case CURLE_UNSUPPORTED_PROTOCOL:
      // An https-only request is refused this way where a redirect sends it to plain http.
      return request.https_only && redirects > 0 ? "Insecure Redirect" : "Unknown Scheme";
    case CURLE_COULDNT_RESOLVE_HOST:
      return "Dns Failed";
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_PROXY:
      return "Proxy failed to connect";
    case CURLE_PEER_FAILED_VERIFICATION:
      // The server answered, with a certificate no trusted authority vouches for (or one for
      // another name, or out of date): not a connection the network failed.
      return "Untrusted Certificate";
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
      return "Connection Failed";
    case CURLE_TOO_MANY_REDIRECTS:
      return "Too Many Redirects";
    case CURLE_WEIRD_SERVER_REPLY:
      return "Bad Status";
    default:
      return "Network Error";
  }
}

struct Sink {
  CURL* curl = nullptr;
  std::string body;
  uint64_t limit;
  bool exceeded = false;
  bool sized = false;
  bool failed_status = false;
};

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  size_t n = size * count;
  // The status is known from the headers: a failed one is answered as such
  // without reading its body, however large.
  long status = 0;
  curl_easy_getinfo(sink->curl, CURLINFO_RESPONSE_CODE, &status);
  if (status >= 400) {
    sink->failed_status = true;
    return 0;  // ends the transfer (CURLE_WRITE_ERROR)
  }
  if (!sink->sized) {
    // Sized once from the announced length (the encoded one for a gzip body):
    // a body grown by doubling holds up to twice its size.
    sink->sized = true;
    curl_off_t length = -1;
    if (curl_easy_getinfo(sink->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0) {
      sink->body.reserve(static_cast<size_t>(std::min<uint64_t>(uint64_t(length), sink->limit)));
    }
  }
  if (sink->body.size() + n > sink->limit) {
    sink->exceeded = true;
    return 0;  // ends the transfer (CURLE_WRITE_ERROR)
  }
  sink->body.append(data, n);
  return n;
}

bool names_header(const HttpRequest& request, const char* name) {
  for (const auto& [key, value] : request.headers) {
    if (strcasecmp(key.c_str(), name) == 0) return true;
  }
  return false;
}

// The options every request shares; `headers` must outlive the transfer.
void configure(CURL* curl, const HttpRequest& request, curl_slist* headers, char* error_buffer) {
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  const char* protocols = request.https_only ? "https" : "http,https";
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, protocols);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  // A redirect may not leave the web: no file://, ftp:// or other schemes.
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
  if (std::optional<std::string> bundle = ca_bundle_from_environment()) {
    curl_easy_setopt(curl, CURLOPT_CAINFO, bundle->c_str());
  }
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 30'000L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
  if (!names_header(request, "Accept-Encoding") && !names_header(request, "Range")) {
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "gzip");
  }
  // libcurl would read the proxy variables itself, in its own order and with
  // NO_PROXY: the choice is made here instead, and "" means no proxy.
  std::optional<std::string> proxy = proxy_from_environment();
  curl_easy_setopt(curl, CURLOPT_PROXY, proxy ? proxy->c_str() : "");
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
}

curl_slist* header_list(const HttpRequest& request) {
  curl_slist* headers = nullptr;
  for (const auto& [key, value] : request.headers) {
    headers = curl_slist_append(headers, (key + ": " + value).c_str());
  }
  return headers;
}

std::string transfer_error_text(CURLcode code, const std::string& url, const char* error_buffer,
                                const HttpRequest& request, long redirects) {
  std::string text;
  if (code != CURLE_URL_MALFORMAT) text = url + ": ";
  text += kind_of(code, request, redirects);
  if (error_buffer[0] != '\0') text += std::string(": ") + error_buffer;
  text += std::string(": ") + curl_easy_strerror(code);
  return text;
}

std::string status_error_text(long status, const std::string& final_url, long redirects, const HttpRequest& request) {
  std::string text = final_url + ": status code " + std::to_string(status);
  if (redirects > 0) text += " (redirected from " + request.url + ")";
  return text;
}

void init_curl_once() {
  static std::once_flag init;
  std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::optional<std::string> last_header(CURL* curl, const char* name) {
  curl_header* header = nullptr;
  if (curl_easy_header(curl, name, 0, CURLH_HEADER, -1, &header) != CURLHE_OK) return std::nullopt;
  return std::string(header->value);
}

struct StreamState {
  CURL* curl;
  HttpBodyReader* reader;
  bool started = false;
  long bad_status = 0;    // a status of 400 or above, seen at the first piece
  Status reader_failure;  // what the reader answered when it ended the transfer
};

Status start_stream(StreamState& state) {
  state.started = true;
  HttpResponseStart start;
  curl_easy_getinfo(state.curl, CURLINFO_RESPONSE_CODE, &start.status);
  start.content_length = last_header(state.curl, "Content-Length");
  start.content_encoding = last_header(state.curl, "Content-Encoding");
  return state.reader->on_start(start);
}

size_t on_stream_piece(char* data, size_t size, size_t count, void* user) {
  auto* state = static_cast<StreamState*>(user);
  size_t n = size * count;
  if (!state->started) {
    long status = 0;
    curl_easy_getinfo(state->curl, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 400) {
      state->bad_status = status;
      return 0;
    }
    state->reader_failure = start_stream(*state);
    if (!state->reader_failure.ok()) return 0;
  }
  state->reader_failure = state->reader->on_piece(std::string_view(data, n));
  return state->reader_failure.ok() ? n : 0;
}

class CurlHttpClient : public HttpClient {
 public:
  Result<HttpResponse> get(const HttpRequest& request) override {
    init_curl_once();
    CURL* curl = curl_easy_init();
    if (curl == nullptr) return Error{request.url + ": Network Error: cannot create an HTTP client"};
    char error_buffer[CURL_ERROR_SIZE] = {0};
    Sink sink{curl, {}, request.body_limit};
    curl_slist* headers = header_list(request);
    configure(curl, request, headers, error_buffer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);

    CURLcode code = curl_easy_perform(curl);
    HttpResponse response;
    char* effective = nullptr;
    curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective);
    response.final_url = effective ? effective : request.url;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    long redirects = 0;
    curl_easy_getinfo(curl, CURLINFO_REDIRECT_COUNT, &redirects);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);

    if (sink.failed_status || (code == CURLE_OK && response.status >= 400)) {
      return Error{status_error_text(response.status, response.final_url, redirects, request)};
    }
    if (code == CURLE_WRITE_ERROR && sink.exceeded) {
      response.body_exceeded = true;
      response.body = std::move(sink.body);
      return response;
    }
    if (code != CURLE_OK) return Error{transfer_error_text(code, response.final_url, error_buffer, request, redirects)};
    response.body = std::move(sink.body);
    return response;
  }

  Status get_streamed(const HttpRequest& request, HttpBodyReader& reader) override {
    init_curl_once();
    CURL* curl = curl_easy_init();
    if (curl == nullptr) return Error{request.url + ": Network Error: cannot create an HTTP client"};
    char error_buffer[CURL_ERROR_SIZE] = {0};
    curl_slist* headers = header_list(request);
    configure(curl, request, headers, error_buffer);
    StreamState state{curl, &reader};
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 65'536L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_stream_piece);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &state);

    CURLcode code = curl_easy_perform(curl);
    char* effective = nullptr;
    curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective);
    const std::string final_url = effective ? effective : request.url;
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    long redirects = 0;
    curl_easy_getinfo(curl, CURLINFO_REDIRECT_COUNT, &redirects);

    Status result;
    if (!state.reader_failure.ok()) {
      result = state.reader_failure;
    } else if (state.bad_status >= 400 || (code == CURLE_OK && status >= 400)) {
      result = Error{status_error_text(status, final_url, redirects, request)};
    } else if (code != CURLE_OK && !(code == CURLE_PARTIAL_FILE && state.started)) {
      result = Error{transfer_error_text(code, final_url, error_buffer, request, redirects)};
    } else if (!state.started) {
      result = start_stream(state);  // an empty body
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return result;
  }
};

}  // namespace

std::unique_ptr<HttpClient> make_curl_http_client() { return std::make_unique<CurlHttpClient>(); }

}  // namespace zarvel
