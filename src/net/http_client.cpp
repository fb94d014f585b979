#include "net/http_client.h"

#include <curl/curl.h>
#include <proxy.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cctype>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/log.h"

namespace zodez {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kLogCategory = "http";
constexpr long kPollSliceMs = 50;  // how often a transfer looks at its stop token and timeouts
constexpr long kMaxRedirects = 10;
constexpr long kProxyLookupLimitMs = 60000;  // when no connect timeout bounds the look-up

struct ClientState {
  std::mutex mutex;
  HttpClientSettings defaults;
  HttpClientSettings current;
  std::shared_ptr<ProxyResolver> resolver;
};

ClientState& State() {
  static ClientState state;
  return state;
}

void RecordError(uint32_t error) {
  const std::lock_guard lock(State().mutex);
  State().current.last_error = error;
}

void Trace(const std::string& text) {
  if (LogEnabled()) LogTrace(kLogCategory, text);
}

// Asks libproxy, which reads the environment, the desktop settings, PAC
// scripts and WPAD.
class LibproxyResolver final : public ProxyResolver {
 public:
  bool ProxiesFor(const std::string& url, std::vector<std::string>& proxies) override {
    pxProxyFactory* factory = px_proxy_factory_new();
    if (!factory) return false;
    char** found = px_proxy_factory_get_proxies(factory, url.c_str());
    const bool ok = found != nullptr;
    for (char** entry = found; entry && *entry; ++entry) proxies.emplace_back(*entry);
    if (found) px_proxy_factory_free_proxies(found);
    px_proxy_factory_free(factory);
    return ok;
  }
};

std::shared_ptr<ProxyResolver> CurrentResolver() {
  const std::lock_guard lock(State().mutex);
  if (!State().resolver) State().resolver = std::make_shared<LibproxyResolver>();
  return State().resolver;
}

// The first entry curl can use as a proxy, or "" when the list says direct.
std::string ChooseProxy(const std::vector<std::string>& proxies) {
  static constexpr std::array<std::string_view, 6> kSchemes = {
      "http://", "https://", "socks4://", "socks4a://", "socks5://", "socks5h://"};
  for (const std::string& proxy : proxies) {
    if (proxy.starts_with("socks://")) return "socks5://" + proxy.substr(8);
    for (std::string_view scheme : kSchemes) {
      if (proxy.starts_with(scheme)) return proxy;
    }
  }
  return {};
}

void EnsureCurlInitialised() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// True for absolute http or https URLs with a host.
bool UrlCanBeSplit(const std::string& url) {
  CURLU* handle = curl_url();
  if (!handle) return false;
  bool ok = curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
  char* scheme = nullptr;
  char* host = nullptr;
  ok = ok && curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
       curl_url_get(handle, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
       (std::strcmp(scheme, "http") == 0 || std::strcmp(scheme, "https") == 0);
  curl_free(scheme);
  curl_free(host);
  curl_url_cleanup(handle);
  return ok;
}

bool IsHttpsUrl(std::string_view url) {
  constexpr std::string_view kScheme = "https:";
  if (url.size() < kScheme.size()) return false;
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return false;
  }
  return true;
}

struct RequestPlan {
  std::string verb;  // "GET" or "POST"
  std::string url;
  std::span<const uint8_t> body;
  HttpClientSettings settings;
};

// What one attempt saw while it ran; filled by curl's callbacks.
struct Transfer {
  std::span<char> response;
  size_t written = 0;
  bool truncated = false;
  bool request_sent = false;  // the request's header line went to a server
  Clock::time_point last_activity = Clock::now();
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  transfer.last_activity = Clock::now();
  const size_t capacity = transfer.response.empty() ? 0 : transfer.response.size() - 1;
  const size_t room = capacity - transfer.written;
  const size_t taken = std::min(room, bytes);
  if (taken > 0) std::memcpy(transfer.response.data() + transfer.written, data, taken);
  transfer.written += taken;
  if (taken < bytes) {
    transfer.truncated = true;
    return 0;  // stop reading: the rest does not fit
  }
  return bytes;
}

size_t OnHeader(char*, size_t size, size_t count, void* user) {
  static_cast<Transfer*>(user)->last_activity = Clock::now();
  return size * count;
}

int OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  if (type == CURLINFO_HEADER_OUT) {
    // A tunnel request to a proxy is not yet the request itself.
    const std::string_view header(data, size);
    if (!header.starts_with("CONNECT ")) transfer.request_sent = true;
    transfer.last_activity = Clock::now();
  } else if (type == CURLINFO_TEXT && LogEnabled()) {
    std::string_view text(data, size);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    LogTrace(kLogCategory, text);
  }
  return 0;
}

struct CurlHeaders {
  curl_slist* list = nullptr;
  void Add(const std::string& line) {
    if (curl_slist* grown = curl_slist_append(list, line.c_str())) list = grown;
  }
  ~CurlHeaders() { curl_slist_free_all(list); }
};

void ConfigureRequest(CURL* easy, const RequestPlan& plan, const std::string& proxy,
                      CurlHeaders& headers, Transfer& transfer) {
  const HttpClientSettings& settings = plan.settings;
  curl_easy_setopt(easy, CURLOPT_URL, plan.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are followed as the platform HTTP stacks do by default: at
  // most ten, and never from https down to plain http. The request goes on
  // as it was, body included: the Content-Length header below is ours and
  // stays on every follow, so a follow without the body would leave the
  // server waiting for bytes that never come.
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, IsHttpsUrl(plan.url) ? "https" : "http,https");
  curl_easy_setopt(easy, CURLOPT_POSTREDIR, static_cast<long>(CURL_REDIR_POST_ALL));
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(easy, CURLOPT_USERAGENT, settings.user_agent.c_str());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // Do not wait for a name look-up still running when the transfer is dropped.
  curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
  // An empty proxy keeps curl from using the environment's: the first attempt
  // is direct, and the fallback names its proxy explicitly.
  curl_easy_setopt(easy, CURLOPT_PROXY, proxy.c_str());
  // The proxy configuration already applied its exceptions; the environment's
  // no_proxy must not send the fallback attempt direct again.
  curl_easy_setopt(easy, CURLOPT_NOPROXY, "");

  const long connect_ms = std::max(0, settings.connect_timeout_ms) +
                          std::max(0, settings.resolve_timeout_ms);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, connect_ms);

  const bool verify = settings.certificate_check != 0;
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, verify ? 1L : 0L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, verify ? 2L : 0L);
  if (!settings.ca_file.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, settings.ca_file.c_str());

  headers.Add("Content-Length: " + std::to_string(plan.body.size()));
  headers.Add("Content-Type: application/x-www-form-urlencoded");
  headers.Add("Accept:application/prs.Zentu.v1+json");
  headers.Add("Expect:");  // send the body at once, without waiting for "100 Continue"
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.list);

  if (plan.verb == "POST" || !plan.body.empty()) {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(plan.body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS,
                     plan.body.empty() ? "" : reinterpret_cast<const char*>(plan.body.data()));
    if (plan.verb == "GET") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "GET");
  } else {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  }

  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, OnDebug);
  curl_easy_setopt(easy, CURLOPT_DEBUGDATA, &transfer);
  curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
}

// Once the request is out, a transfer may pause at most the send timeout
// while its body goes out and the receive timeout while the answer comes in.
bool PausedTooLong(CURL* easy, const RequestPlan& plan, Transfer& transfer,
                   curl_off_t& uploaded) {
  if (!transfer.request_sent) return false;  // curl's connect timeout covers this part
  curl_off_t now_uploaded = 0;
  curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &now_uploaded);
  if (now_uploaded != uploaded) {
    uploaded = now_uploaded;
    transfer.last_activity = Clock::now();
  }
  const bool sending = uploaded < static_cast<curl_off_t>(plan.body.size());
  const int32_t limit_ms = sending ? plan.settings.send_timeout_ms : plan.settings.receive_timeout_ms;
  if (limit_ms <= 0) return false;
  return Clock::now() - transfer.last_activity > std::chrono::milliseconds(limit_ms);
}

enum class AttemptResult { kNoSession, kNotSent, kSent };

AttemptResult RunAttempt(const RequestPlan& plan, const std::string& proxy, Transfer& transfer,
                         const std::stop_token& stop) {
  CURL* easy = curl_easy_init();
  CURLM* multi = easy ? curl_multi_init() : nullptr;
  if (!easy || !multi) {
    if (easy) curl_easy_cleanup(easy);
    return AttemptResult::kNoSession;
  }
  CurlHeaders headers;
  ConfigureRequest(easy, plan, proxy, headers, transfer);
  curl_multi_add_handle(multi, easy);

  CURLcode outcome = CURLE_OK;
  curl_off_t uploaded = 0;
  int running = 1;
  while (true) {
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      outcome = CURLE_FAILED_INIT;
      break;
    }
    if (running == 0) {
      int left = 0;
      while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg == CURLMSG_DONE) outcome = message->data.result;
      }
      break;
    }
    if (stop.stop_requested()) {
      outcome = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    if (PausedTooLong(easy, plan, transfer, uploaded)) {
      outcome = CURLE_OPERATION_TIMEDOUT;
      break;
    }
    curl_multi_poll(multi, nullptr, 0, kPollSliceMs, nullptr);
  }
  curl_multi_remove_handle(multi, easy);
  curl_easy_cleanup(easy);
  curl_multi_cleanup(multi);

  if (transfer.truncated) {
    Trace("response longer than the buffer: kept the first " + std::to_string(transfer.written) +
          " bytes");
  } else if (outcome != CURLE_OK) {
    Trace(std::string(proxy.empty() ? "direct" : "proxy " + proxy) + ": " +
          curl_easy_strerror(outcome));
    // A delivered request that ended without its answer (timeout, connection
    // dropped) leaves an empty buffer just like an empty answer; the last
    // error tells the two apart.
    if (transfer.request_sent) RecordError(static_cast<uint32_t>(outcome));
  }
  return transfer.request_sent ? AttemptResult::kSent : AttemptResult::kNotSent;
}

// The answer of one proxy look-up, shared with the thread that asks.
struct ProxyLookup {
  std::mutex mutex;
  std::condition_variable done_changed;
  bool done = false;
  bool readable = false;
  std::vector<std::string> proxies;
};

// Asks the proxy configuration where URL should go; "" when it says direct
// or cannot be read in time (then the failure is recorded). A PAC script or
// WPAD can take long, so the look-up runs on a thread of its own that is left
// behind when the caller stops or the connect timeout passes.
std::string FallbackProxy(const std::string& url, const HttpClientSettings& settings,
                          const std::stop_token& stop) {
  auto lookup = std::make_shared<ProxyLookup>();
  std::thread([lookup, resolver = CurrentResolver(), url] {
    std::vector<std::string> proxies;
    const bool readable = resolver->ProxiesFor(url, proxies);
    const std::lock_guard lock(lookup->mutex);
    lookup->readable = readable;
    lookup->proxies = std::move(proxies);
    lookup->done = true;
    lookup->done_changed.notify_all();
  }).detach();

  const auto limit = std::chrono::milliseconds(
      settings.connect_timeout_ms > 0 ? settings.connect_timeout_ms : kProxyLookupLimitMs);
  const auto deadline = Clock::now() + limit;
  std::unique_lock lock(lookup->mutex);
  while (!lookup->done && !stop.stop_requested() && Clock::now() < deadline) {
    lookup->done_changed.wait_for(lock, std::chrono::milliseconds(kPollSliceMs));
  }
  const bool answered = lookup->done;
  if (!answered || !lookup->readable) {
    lock.unlock();
    RecordError(kHttpErrorProxyLookup);
    Trace(answered ? "proxy configuration could not be read" : "proxy look-up abandoned");
    return {};
  }
  return ChooseProxy(lookup->proxies);
}

void WriteNoLinkMarker(std::span<char> response) {
  if (response.empty()) return;
  const size_t length = std::min(kNoLinkServerMarker.size(), response.size() - 1);
  std::memcpy(response.data(), kNoLinkServerMarker.data(), length);
}

std::string UpperVerb(std::string_view method) {
  std::string upper(method);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper == "GET" || upper == "POST" ? upper : std::string();
}

}  // namespace

void ResetHttpClientSettings() {
  const std::lock_guard lock(State().mutex);
  State().current = State().defaults;
  State().current.last_error = 0;
}

void SetHttpClientDefaults(const HttpClientSettings& defaults) {
  const std::lock_guard lock(State().mutex);
  State().defaults = defaults;
  State().defaults.last_error = 0;
}

HttpClientSettings CurrentHttpClientSettings() {
  const std::lock_guard lock(State().mutex);
  return State().current;
}

uint32_t HttpLastError() {
  const std::lock_guard lock(State().mutex);
  return State().current.last_error;
}

void SetProxyResolver(std::shared_ptr<ProxyResolver> resolver) {
  const std::lock_guard lock(State().mutex);
  State().resolver = std::move(resolver);
}

int32_t HttpRequest(std::string_view method, std::string_view url,
                    std::span<const uint8_t> body, std::span<char> response,
                    std::stop_token stop) {
  if (url.empty()) {
    RecordError(kHttpErrorEmptyUrl);
    return -1;
  }
  RequestPlan plan{UpperVerb(method), std::string(url), body, CurrentHttpClientSettings()};
  if (plan.verb.empty()) {
    RecordError(kHttpErrorBadMethod);
    return -1;
  }
  EnsureCurlInitialised();

  Transfer transfer{.response = response};
  AttemptResult result = AttemptResult::kNotSent;
  if (UrlCanBeSplit(plan.url)) {
    result = RunAttempt(plan, "", transfer, stop);
    if (result == AttemptResult::kNoSession) {
      RecordError(kHttpErrorNoSession);
      return -1;
    }
    if (result == AttemptResult::kNotSent && !stop.stop_requested()) {
      const std::string proxy = FallbackProxy(plan.url, plan.settings, stop);
      if (!proxy.empty()) {
        Trace("direct attempt failed; trying proxy " + proxy);
        transfer = Transfer{.response = response};
        result = RunAttempt(plan, proxy, transfer, stop);
      }
    }
  } else {
    Trace("URL cannot be split: " + plan.url);
  }
  if (result != AttemptResult::kSent) {
    WriteNoLinkMarker(response);
    return 0;
  }
  return static_cast<int32_t>(transfer.written);
}

}  // namespace zodez
