/*
 * Runs the update worker end to end against loopback HTTP servers. RunUpdateCheck works on the
 * caller's thread and UpdateCheckWorker on its own thread; both send one request per selected
 * target, with a form body keyed by app_key. RecordingSink collects every IUpdateResultSink call
 * for comparison. The fixture sets short client timeouts and a proxy resolver that counts its
 * calls, and it puts both back afterwards. Script maps each target's key to a canned reply. The
 * last test covers the command-line report and its text table.
 */
#include "net/update_worker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>

#include "loopback_server.h"
#include "net/http_client.h"
#include "net/update_report.h"
#include "temp_path.h"

namespace zodez {
namespace {

using test::HttpReply;
using test::LoopbackServer;
using test::RefusingPort;
using test::RequestBody;
using test::ServerReply;
using Clock = std::chrono::steady_clock;

// The item as a list shows it.
struct Item {
  std::string title;
  std::string local;
  std::string server;
  int32_t status = 0;
  bool operator==(const Item&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Item& item) {
  return out << "{" << item.title << " | " << item.local << " | " << item.server << " | "
             << item.status << "}";
}

Item AsItem(const UpdateInfo& info) {
  return {info.title, info.local_version_text, info.server_version_text, info.status};
}

// Records what the worker reports; calls arrive on the worker's thread.
class RecordingSink final : public IUpdateResultSink {
 public:
  void SetUpdateStatus(int state) override {
    const std::lock_guard lock(mutex_);
    states_.push_back(state);
  }
  void AddUpdateItem(const UpdateInfo& info) override {
    const std::lock_guard lock(mutex_);
    placeholders_.push_back(AsItem(info));
  }
  void RefreshUpdateItem(const UpdateInfo& info, int index) override {
    const std::lock_guard lock(mutex_);
    // Refreshes must come in strict order 0, 1, 2 and so on, without gaps, because each index has
    // to equal the count recorded so far.
    EXPECT_EQ(index, static_cast<int>(refreshed_.size()));  // in table order
    refreshed_.push_back(AsItem(info));
  }
  void OfferUpdate(int index) override {
    const std::lock_guard lock(mutex_);
    offered_.push_back(index);
  }

  std::vector<int> States() const { return Locked(states_); }
  std::vector<Item> Placeholders() const { return Locked(placeholders_); }
  std::vector<Item> Refreshed() const { return Locked(refreshed_); }
  std::vector<int> Offered() const { return Locked(offered_); }

 private:
  // Copies the value while holding the lock, so the caller gets a consistent snapshot even while
  // the worker keeps appending.
  template <typename T>
  T Locked(const T& value) const {
    const std::lock_guard lock(mutex_);
    return value;
  }
  mutable std::mutex mutex_;
  std::vector<int> states_;
  std::vector<Item> placeholders_;
  std::vector<Item> refreshed_;
  std::vector<int> offered_;
};

// Proxy configuration that always says "direct", so no test asks the system.
class DirectOnly final : public ProxyResolver {
 public:
  bool ProxiesFor(const std::string&, std::vector<std::string>& proxies) override {
    // Counted so tests can see whether the worker looked up proxies at all. It is 0 when no host
    // is set.
    asked.fetch_add(1);
    proxies = {"direct://"};
    return true;
  }
  std::atomic<int> asked{0};
};

// Only the host and the data folder are set. An empty folder is passed as it is.
UpdateCheckOptions Options(const std::string& host, std::filesystem::path data_folder = {}) {
  UpdateCheckOptions options;
  options.server.host = host;
  options.data_folder = std::move(data_folder);
  return options;
}

// The value of FIELD in a form body "a=1&b=2\0".
std::string FormField(const std::string& body, const std::string& field) {
  const std::string text = body.substr(0, body.find('\0'));
  const size_t at = ("&" + text).find("&" + field + "=");
  if (at == std::string::npos) return {};
  const size_t start = at + field.size() + 1;
  // With no '&' after start, npos minus start is huge, so substr takes the rest of the text.
  return text.substr(start, text.find('&', start) - start);
}

class UpdateWorkerTest : public ::testing::Test {
 protected:
  // 2 s limits keep tests that hit a dead server short. The resolver is kept in resolver_ so that
  // tests can read its count.
  void SetUp() override {
    HttpClientSettings quick;
    quick.connect_timeout_ms = 2000;
    quick.send_timeout_ms = 2000;
    quick.receive_timeout_ms = 2000;
    SetHttpClientDefaults(quick);
    resolver_ = std::make_shared<DirectOnly>();
    SetProxyResolver(resolver_);
  }
  void TearDown() override {
    SetHttpClientDefaults(HttpClientSettings{});
    SetProxyResolver(nullptr);
  }

  // A server answering each product key with a scripted reply (404 for others).
  static LoopbackServer::Responder Script(std::map<std::string, ServerReply> replies) {
    return [replies = std::move(replies)](const std::string& request) {
      const auto found = replies.find(FormField(RequestBody(request), "app_key"));
      return found == replies.end() ? HttpReply(404, "unknown") : found->second;
    };
  }

  // Builds the key from a fresh table, the same rows as table_, so map keys match what the worker
  // sends.
  static std::string Key(int row) { return BuildUpdateKey(UpdateTargetTable()[row]); }

  std::shared_ptr<DirectOnly> resolver_;
  const std::vector<UpdateTarget> table_ = UpdateTargetTable();
  const std::string app_ = "VELQOR T418 Dozuzu Zodez:";
  const std::string mouse_ = "TZ610  Dozuzu Zodez:";
};

// The states are always checking and then the final state. A non-JSON reply, a reply without a
// name, a 404 or an empty body each leaves the server text empty with status 7, and later targets
// are still asked. Offered indices count positions in the target list, so in "two products, one
// newer" the second target is offered as 1. With no targets at all, the final state is NoServer.
TEST_F(UpdateWorkerTest, AnswersGiveStatusesVersionsAndTheOverallState) {
  const std::string mouse_answer = R"({"name":"server name","version":"%s","path":"p"})";
  auto mouse = [&](const char* version) {
    std::string text = mouse_answer;
    text.replace(text.find("%s"), 2, version);
    return HttpReply(200, text);
  };
  auto app = [](const char* version, const char* name) {
    return HttpReply(200, std::string(R"({"name":"a","version":")") + version +
                              R"(","version_name":")" + name + R"("})");
  };
  struct Case {
    const char* name;
    std::vector<int32_t> devices;
    int32_t installed;
    std::map<int, ServerReply> replies;  // by table row
    std::vector<Item> items;
    std::vector<int> offered;
    int state;
  } cases[] = {
      {"application up to date", {}, 104, {{5, app("104", "1.0.4")}},
       {{app_, "V104", "1.0.4", 7}}, {}, kUpdateStateUpToDate},
      {"application newer shows the version name", {}, 104, {{5, app("105", "1.0.5")}},
       {{app_, "V104", "1.0.5", 1}}, {0}, kUpdateStateUpdateAvailable},
      {"mouse newer in hexadecimal", {0x100}, 0, {{0, mouse("0104")}},
       {{mouse_, "V0100", "V0104", 1}}, {0}, kUpdateStateUpdateAvailable},
      {"mouse same version", {0x100}, 0, {{0, mouse("0100")}},
       {{mouse_, "V0100", "V0100", 7}}, {}, kUpdateStateUpToDate},
      {"mouse older on the server", {0x100}, 0, {{0, mouse("00ff")}},
       {{mouse_, "V0100", "V00ff", 7}}, {}, kUpdateStateUpToDate},
      {"reply not JSON", {0x100}, 0, {{0, HttpReply(200, "<html>busy</html>")}},
       {{mouse_, "V0100", "", 7}}, {}, kUpdateStateUpToDate},
      {"reply without a name", {0x100}, 0, {{0, HttpReply(200, R"({"version":"0200"})")}},
       {{mouse_, "V0100", "", 7}}, {}, kUpdateStateUpToDate},
      {"error page", {0x100}, 0, {},
       {{mouse_, "V0100", "", 7}}, {}, kUpdateStateUpToDate},
      {"empty reply is an answer", {0x100}, 0, {{0, HttpReply(200, "")}},
       {{mouse_, "V0100", "", 7}}, {}, kUpdateStateUpToDate},
      {"root not an object, next target still checked", {0x100}, 105,
       {{0, HttpReply(200, R"(["name","version"])")}, {5, app("106", "1.0.6")}},
       {{mouse_, "V0100", "", 7}, {app_, "V105", "1.0.6", 1}}, {1}, kUpdateStateUpdateAvailable},
      {"wrong member types, next target still checked", {0x100}, 105,
       {{0, HttpReply(200, R"({"name":"n","version":"0200","device_id":"7"})")},
        {5, app("105", "1.0.5")}},
       {{mouse_, "V0100", "", 7}, {app_, "V105", "1.0.5", 7}}, {}, kUpdateStateUpToDate},
      {"two products, one newer", {0x100, 0x20}, 104,
       {{0, mouse("0100")}, {1, mouse("0021")}, {5, app("104", "1.0.4")}},
       {{mouse_, "V0100", "V0100", 7}, {"QUINAX PB-LORA50 :", "V0020", "V0021", 1},
        {app_, "V104", "1.0.4", 7}},
       {1}, kUpdateStateUpdateAvailable},
      {"nothing to check", {}, 0, {}, {}, {}, kUpdateStateNoServer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, ServerReply> replies;
    // Replies are written by table row and turned into app_key values here, which is what Script
    // looks up.
    for (const auto& [row, reply] : c.replies) replies[Key(row)] = reply;
    LoopbackServer server(Script(replies));
    const auto targets = SelectUpdateTargets(table_, c.devices, c.installed);
    RecordingSink sink;
    RunUpdateCheck(targets, Options(server.HostPort()), sink);

    EXPECT_EQ(sink.Refreshed(), c.items);
    EXPECT_EQ(sink.Offered(), c.offered);
    EXPECT_EQ(sink.States(), (std::vector<int>{kUpdateStateChecking, c.state}));

    // One request per target, in table order, with its key and version.
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), targets.size());
    for (size_t k = 0; k < targets.size(); ++k) {
      const std::string body = RequestBody(requests[k]);
      // Every request body ends in a zero byte, as the form is sent.
      EXPECT_EQ(body.back(), '\0');
      EXPECT_EQ(FormField(body, "app_key"), BuildUpdateKey(targets[k]));
    }
  }
}

// Every target gets a 404, so only the placeholders and the request bodies matter. Devices
// {0x100,0,0,0,0xab} select rows 0 and 4 plus the application. Device versions are sent as bare
// hex ("100", "ab"), and the installed version in decimal ("104").
TEST_F(UpdateWorkerTest, PlaceholdersAndVersionsSentWhileChecking) {
  LoopbackServer server(Script({}));
  const auto targets = SelectUpdateTargets(table_, std::vector<int32_t>{0x100, 0, 0, 0, 0xab}, 104);
  RecordingSink sink;
  RunUpdateCheck(targets, Options(server.HostPort()), sink);
  EXPECT_EQ(sink.Placeholders(),
            (std::vector<Item>{{mouse_, "V0100", "", 7}, {"QUINAX PB-LORA30 :", "V00ab", "", 7},
                               {app_, "V0104", "", 7}}));
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(RequestBody(requests[0]), "app_key=" + Key(0) + "&version=100" + std::string(1, '\0'));
  EXPECT_EQ(FormField(RequestBody(requests[1]), "version"), "ab");
  EXPECT_EQ(FormField(RequestBody(requests[2]), "version"), "104");
}

// A refused port asks the resolver once per target, 2 in all. An empty host sends nothing and asks
// 0 times. In both cases every target is refreshed as failed, and the application keeps the
// version text from its table row.
TEST_F(UpdateWorkerTest, UnreachableOrMissingServerGivesStateTwo) {
  RefusingPort refused;
  const auto targets = SelectUpdateTargets(table_, std::vector<int32_t>{0x100}, 104);
  const std::string app_placeholder = table_[kApplicationTargetRow].version_text;
  const std::vector<Item> failed = {{mouse_, "V0100", "", 7}, {app_, app_placeholder, "", 7}};
  struct Case {
    const char* name;
    std::string host;
    int resolver_questions;
  } cases[] = {
      {"refused port", "127.0.0.1:" + std::to_string(refused.Port()), 2},
      {"no host configured: nothing sent", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resolver_->asked = 0;
    RecordingSink sink;
    RunUpdateCheck(targets, Options(c.host), sink);
    EXPECT_EQ(sink.Refreshed(), failed);
    EXPECT_EQ(sink.Offered(), std::vector<int>{});
    EXPECT_EQ(sink.States(), (std::vector<int>{kUpdateStateChecking, kUpdateStateNoServer}));
    EXPECT_EQ(resolver_->asked.load(), c.resolver_questions);
  }
}

// The receive timeout is cut to 300 ms so the silent server fails fast. Any target left without an
// answer gives NoServer. By these cases the day is written once at least one target has answered,
// and it is left unwritten when none answered.
TEST_F(UpdateWorkerTest, SilenceIsAFailureAndLeavesTheDayUnwritten) {
  HttpClientSettings quick;
  quick.connect_timeout_ms = 2000;
  quick.send_timeout_ms = 2000;
  quick.receive_timeout_ms = 300;
  SetHttpClientDefaults(quick);
  const ServerReply silence{.pieces = {}, .never_answer = true};
  // Answers with no reply pieces, which makes the server close the connection unanswered.
  const ServerReply hang_up{};  // accepts, reads the request, closes without a word
  const ServerReply current = HttpReply(200, R"({"name":"a","version":"104","version_name":"1.0.4"})");
  const std::string app_placeholder = table_[kApplicationTargetRow].version_text;
  struct Case {
    const char* name;
    std::vector<int32_t> devices;
    std::map<int, ServerReply> replies;
    std::vector<Item> items;
    int state;
    bool day_written;
  } cases[] = {
      {"no answer before the receive timeout", {}, {{5, silence}},
       {{app_, app_placeholder, "", 7}}, kUpdateStateNoServer, false},
      {"connection closed without an answer", {}, {{5, hang_up}},
       {{app_, app_placeholder, "", 7}}, kUpdateStateNoServer, false},
      {"one answered, one silent: not up to date", {0x100}, {{0, silence}, {5, current}},
       {{mouse_, "V0100", "", 7}, {app_, "V104", "1.0.4", 7}}, kUpdateStateNoServer, true},
      {"every target answered", {}, {{5, current}},
       {{app_, "V104", "1.0.4", 7}}, kUpdateStateUpToDate, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto folder = test::TempPath("net_update_silence") / "data";
    std::filesystem::remove_all(folder.parent_path());
    std::map<std::string, ServerReply> replies;
    for (const auto& [row, reply] : c.replies) replies[Key(row)] = reply;
    LoopbackServer server(Script(replies));
    RecordingSink sink;
    RunUpdateCheck(SelectUpdateTargets(table_, c.devices, 104), Options(server.HostPort(), folder), sink);
    EXPECT_EQ(sink.Refreshed(), c.items);
    EXPECT_EQ(sink.States(), (std::vector<int>{kUpdateStateChecking, c.state}));
    EXPECT_EQ(ReadLastCheckedDate(folder).has_value(), c.day_written);
    std::filesystem::remove_all(folder.parent_path());
  }
}

// The first block runs a whole check on the worker's thread, polling Finished for up to 10 s, and
// expects up-to-date with today's date stored. The second waits until the silent server has the
// request, then Stop must return true in under 1 s although the receive timeout is 30 s. After it,
// nothing further is reported.
TEST_F(UpdateWorkerTest, WorkerRecordsTheDayAndStopsWithinTheBoundedWait) {
  const auto folder = test::TempPath("net_update_worker") / "data";
  std::filesystem::remove_all(folder.parent_path());
  {
    LoopbackServer server(Script({{Key(5), HttpReply(200, R"({"name":"a","version":"1"})")}}));
    RecordingSink sink;
    UpdateCheckWorker worker(SelectUpdateTargets(table_, {}, 104),
                             Options(server.HostPort(), folder), sink);
    worker.Start();
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!worker.Finished() && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(worker.Finished());
    EXPECT_EQ(sink.States().back(), kUpdateStateUpToDate);
    EXPECT_EQ(ReadLastCheckedDate(folder), TodayText());
  }

  // A server that never answers, with the default 30 s receive timeout.
  SetHttpClientDefaults(HttpClientSettings{});
  LoopbackServer silent([](const std::string&) { return ServerReply{.pieces = {}, .never_answer = true}; });
  RecordingSink sink;
  UpdateCheckWorker worker(SelectUpdateTargets(table_, std::vector<int32_t>{0x100}, 104),
                           Options(silent.HostPort()), sink);
  worker.Start();
  const auto asked_deadline = Clock::now() + std::chrono::seconds(10);
  while (silent.Requests().empty() && Clock::now() < asked_deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(silent.Requests().size(), 1u);
  const auto start = Clock::now();
  EXPECT_TRUE(worker.Stop(std::chrono::milliseconds(1000)));
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1000));
  EXPECT_TRUE(sink.Refreshed().empty());  // a stopped worker reports nothing more
  EXPECT_EQ(sink.States(), std::vector<int>{kUpdateStateChecking});
  std::filesystem::remove_all(folder.parent_path());
}

// The report has one row per target with its status constant and the overall state. In
// FormatUpdateReport each column is as wide as its longest entry, header included, plus two:
// "VELQOR T418 Dozuzu Zodez:" is 25 characters, so the column is 27, and "SERVER" is 6, so it gets
// 8.
TEST_F(UpdateWorkerTest, ReportRowsForCommandLineUse) {
  LoopbackServer server(Script({{Key(0), HttpReply(200, R"({"name":"m","version":"0101"})")},
                                {Key(5), HttpReply(200, R"({"name":"a","version":"104","version_name":"1.0.4"})")}}));
  const UpdateReport report =
      RunUpdateReport(UpdateServer{server.HostPort()}, SelectUpdateTargets(table_, std::vector<int32_t>{0x100}, 104));
  ASSERT_EQ(report.rows.size(), 2u);
  EXPECT_EQ(report.rows[0].target, mouse_);
  EXPECT_EQ(report.rows[0].local_version, "V0100");
  EXPECT_EQ(report.rows[0].server_version, "V0101");
  EXPECT_EQ(report.rows[0].status, kUpdateStatusNewer);
  EXPECT_EQ(report.rows[1].target, app_);
  EXPECT_EQ(report.rows[1].server_version, "1.0.4");
  EXPECT_EQ(report.rows[1].status, kUpdateStatusCurrent);
  EXPECT_EQ(report.state, kUpdateStateUpdateAvailable);
  EXPECT_EQ(FormatUpdateReport(report),
            "TARGET                     LOCAL  SERVER  STATUS\n"
            "TZ610  Dozuzu Zodez:       V0100  V0101   update available\n"
            "VELQOR T418 Dozuzu Zodez:  V104   1.0.4   up to date\n"
            "state 1: update available\n");
}

}  // namespace
}  // namespace zodez
