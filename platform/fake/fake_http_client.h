// An HTTP client for tests: answers every GET with the scripted result and
// records the requests. Thread-safe.
#pragma once

#include <mutex>
#include <vector>

#include "platform/http_client.h"

namespace zarvel {

class FakeHttpClient : public HttpClient {
 public:
  std::mutex mu;
  Result<HttpResponse> answer = Error{"fake failure: get"};
  std::vector<HttpRequest> requests;

  Result<HttpResponse> get(const HttpRequest& request) override {
    std::lock_guard<std::mutex> lock(mu);
    requests.push_back(request);
    return answer;
  }
};

}  // namespace zarvel
