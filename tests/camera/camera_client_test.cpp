// The camera CGI client against a scripted camera on 127.0.0.1: what it sends, and how it
// reads the answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "camera/camera_client.h"
#include "camera/camera_handle_map.h"
#include "platform/debug_trace.h"
#include "tests/support/scripted_camera_server.h"

namespace {

using camtest::ScriptedReply;
using std::chrono::milliseconds;

constexpr char kProbe[] = "/cgi-bin/param_if.cgi?NumActions=1&Action_0=Global.OperationMode.GetIntValue";
constexpr char kLogin[] = "/cgi-bin/auth_if.cgi?Login";
constexpr char kLogout[] = "/cgi-bin/auth_if.cgi?Logout";
constexpr char kParam[] = "/cgi-bin/param_if.cgi?";

class CameraClientTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.Start()); }
  void TearDown() override {
    for (int id : open_) CameraClose(id);
  }

  // "http://user:password@127.0.0.1:port/"
  std::string UrlWith(const std::string& credentials) const {
    return "http://" + credentials + "@127.0.0.1:" + std::to_string(server_.Port()) + "/";
  }

  CameraResult Open(const std::string& url, int* id, const char* interfaceName = nullptr) {
    const CameraResult r = CameraOpen(url.c_str(), id, interfaceName);
    if (r == CamOk) open_.push_back(*id);
    return r;
  }

  // A handle on a camera that answers the probe, logged in with session "5e55" when
  // withSession; the requests of opening it are forgotten.
  int OpenReady(bool withSession) {
    server_.Reply(kProbe, {200, "Return_0=1\n"});
    server_.Reply(kLogin, {200, "<html>session_id: '5e55'</html>"});
    int id = 0;
    EXPECT_EQ(Open(withSession ? UrlWith("admin:pw") : server_.BaseUrl(), &id), CamOk);
    server_.ClearRequests();
    return id;
  }

  camtest::ScriptedCameraServer server_;
  std::vector<int> open_;
};

TEST_F(CameraClientTest, OpenWithoutCredentialsProbesOnce) {
  server_.Reply(kProbe, {200, "Return_0=1\n"});
  int id = 0;
  const std::string url = "http://127.0.0.1:" + std::to_string(server_.Port());  // no trailing slash
  ASSERT_EQ(Open(url, &id), CamOk);
  EXPECT_GT(id, 1000);
  EXPECT_EQ(server_.Targets(), std::vector<std::string>{kProbe});
  CCameraHandle* handle = TheCameraHandleMap().FindHandleObject(id);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(handle->GetBaseUrl(), url + "/");
  EXPECT_EQ(handle->GetSessionSuffix(), "");
  EXPECT_EQ(handle->GetDefaultTimeout(), 1000);
}

TEST_F(CameraClientTest, OpenChecksItsArguments) {
  int id = 77;
  EXPECT_EQ(CameraOpen(nullptr, &id, nullptr), CamMissingArgument);
  EXPECT_EQ(CameraOpen("", &id, nullptr), CamMissingText);
  EXPECT_EQ(CameraOpen(server_.BaseUrl().c_str(), nullptr, nullptr), CamMissingArgument);
  EXPECT_EQ(id, 77);
  EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(CameraClientTest, ProbeAnswersDecideTheOpen) {
  struct Case {
    ScriptedReply reply;
    CameraResult expected;
  } cases[] = {
      {{401, "Authorization required"}, 401},
      {{200, "Exception_0=Not allowed\n"}, CamCameraException},
      {{200, "Return_0=\n"}, CamUnexpectedResponse},
      {{200, "<html>hello</html>"}, CamUnexpectedResponse},
      {{200, ""}, CamUnexpectedResponse},
  };
  const std::size_t before = TheCameraHandleMap().Count();
  for (const Case& c : cases) {
    camtest::ScriptedCameraServer camera;
    ASSERT_TRUE(camera.Start());
    camera.Reply(kProbe, c.reply);
    int id = -1;
    EXPECT_EQ(CameraOpen(camera.BaseUrl().c_str(), &id, nullptr), c.expected) << c.reply.body;
    EXPECT_EQ(id, -1);
    EXPECT_EQ(camera.Requests().size(), 1u) << "the probe is sent once";
  }
  EXPECT_EQ(TheCameraHandleMap().Count(), before) << "no handle for a failed open";
}

TEST_F(CameraClientTest, LoginTakesCredentialsOutOfTheUrl) {
  server_.Reply(kLogin, {200, "<p>Welcome: session_id:  'C0FFEE12ab' until logout</p>"});
  server_.Reply(kProbe, {200, "Return_0=1\n"});
  int id = 0;
  const std::string url = "HTTP://ad.min:p w&x@127.0.0.1:" + std::to_string(server_.Port());
  ASSERT_EQ(Open(url, &id), CamOk);
  const auto targets = server_.Targets();
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_EQ(targets[0], "/cgi-bin/auth_if.cgi?Login&username=ad%2Emin&password=p%20w%26x");
  EXPECT_EQ(targets[1], std::string(kProbe) + "&session_id=C0FFEE12ab");
  CCameraHandle* handle = TheCameraHandleMap().FindHandleObject(id);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(handle->GetBaseUrl(), "HTTP://127.0.0.1:" + std::to_string(server_.Port()) + "/");
  EXPECT_EQ(handle->GetSessionSuffix(), "&session_id=C0FFEE12ab");
}

TEST_F(CameraClientTest, FailedLoginsAreReportedAsLoginFailure) {
  const ScriptedReply answers[] = {
      {200, "session_id: '5e55'x"},      // nothing before the key
      {200, "ok session_id: '5e55'"},    // nothing after the quote
      {200, "ok session_id: 'xyz' ok"},  // not hexadecimal
      {200, "ok session_id:'5e55' ok"},  // no white space after the colon
      {401, "ok session_id: '5e55' ok"},
  };
  for (const ScriptedReply& answer : answers) {
    camtest::ScriptedCameraServer camera;
    ASSERT_TRUE(camera.Start());
    camera.Reply(kLogin, answer);
    camera.Reply(kProbe, {200, "Return_0=1\n"});
    int id = -1;
    const std::string url = "http://u:p@127.0.0.1:" + std::to_string(camera.Port()) + "/";
    EXPECT_EQ(CameraOpen(url.c_str(), &id, nullptr), CamLoginFailed) << answer.body;
    EXPECT_EQ(camera.Targets().size(), 1u) << "no probe after a failed login";
  }
  const std::string refused = "http://u:p@127.0.0.1:" + std::to_string(camtest::ClosedLoopbackPort()) + "/";
  int id = -1;
  EXPECT_EQ(CameraOpen(refused.c_str(), &id, nullptr), CamLoginFailed);
}

TEST_F(CameraClientTest, UrlsOutsideTheCredentialFormAreLeftAlone) {
  server_.Reply(kProbe, {200, "Return_0=1\n"});
  server_.Reply(kLogin, {200, "ok session_id: '5e55' ok"});
  // ":" in the password: no login, the URL (credentials included) is the base URL.
  int id = 0;
  const std::string colon = UrlWith("user:pa:ss");
  ASSERT_EQ(Open(colon, &id), CamOk);
  EXPECT_EQ(TheCameraHandleMap().FindHandleObject(id)->GetBaseUrl(), colon);
  // "@" in the user name and another scheme: no login request either.
  int other = 0;
  EXPECT_NE(Open(UrlWith("us@er:pw"), &other), CamLoginFailed);
  const std::string https = "https://u:p@127.0.0.1:" + std::to_string(server_.Port()) + "/";
  EXPECT_NE(Open(https, &other), CamLoginFailed);
  for (const std::string& target : server_.Targets()) {
    EXPECT_EQ(target.find("auth_if"), std::string::npos) << target;
  }
}

// Any text is a user name or password: given apart from the URL, or percent-encoded in it,
// it reaches the login's query escaped, the host stays the host, and no trace shows it.
TEST_F(CameraClientTest, UserAndPasswordOfAnyText) {
  server_.Reply(kLogin, {200, "ok session_id: '5e55' ok"});
  server_.Reply(kProbe, {200, "Return_0=1\n"});
  const std::string escapedLogin = "/cgi-bin/auth_if.cgi?Login&username=a%20b%40c%3Ad&password=p%40ss%3Aw%2Fo%25r%20%23%3F";
  ravix::SetTraceEnabled(true);
  testing::internal::CaptureStderr();
  int given = 0;
  ASSERT_EQ(CameraOpenAs(server_.BaseUrl().c_str(), "a b@c:d", "p@ss:w/o%r #?", &given, nullptr), CamOk);
  open_.push_back(given);
  int encoded = 0;
  ASSERT_EQ(Open(UrlWith("a%20b%40c%3Ad:p%40ss%3Aw%2Fo%25r%20%23%3F"), &encoded), CamOk);
  camtest::ScriptedCameraServer refusing;
  ASSERT_TRUE(refusing.Start());
  refusing.Reply(kLogin, {401, "no"});
  int refused = 0;
  EXPECT_EQ(CameraOpenAs(refusing.BaseUrl().c_str(), "a b@c:d", "p@ss:w/o%r #?", &refused, nullptr), CamLoginFailed);
  const std::string trace = testing::internal::GetCapturedStderr();
  ravix::SetTraceEnabled(false);
  const auto targets = server_.Targets();
  ASSERT_EQ(targets.size(), 4u);
  EXPECT_EQ(targets[0], escapedLogin);
  EXPECT_EQ(targets[2], escapedLogin);
  EXPECT_EQ(refusing.Targets(), std::vector<std::string>{escapedLogin});
  EXPECT_EQ(TheCameraHandleMap().FindHandleObject(given)->GetBaseUrl(), server_.BaseUrl());
  EXPECT_EQ(TheCameraHandleMap().FindHandleObject(encoded)->GetBaseUrl(), server_.BaseUrl());
  for (const char* secret : {"p@ss", "w/o", "a b", "b@c", "p%40ss"}) EXPECT_EQ(trace.find(secret), std::string::npos) << trace;
  EXPECT_NE(trace.find("127.0.0.1"), std::string::npos) << trace;
}

TEST_F(CameraClientTest, CredentialsNeverReachTheTrace) {
  ravix::SetTraceEnabled(true);
  testing::internal::CaptureStderr();
  server_.Reply(kLogin, {401, "no"});
  int id = 0;
  EXPECT_EQ(Open(UrlWith("Operat0r:S3cretWord"), &id), CamLoginFailed);
  EXPECT_EQ(Open(UrlWith("Operat0r:S3cret:Word"), &id), 404);  // used as given, probe fails
  const std::string trace = testing::internal::GetCapturedStderr();
  ravix::SetTraceEnabled(false);
  EXPECT_EQ(trace.find("Operat0r"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("S3cret"), std::string::npos) << trace;
}

TEST_F(CameraClientTest, GetValuesKeepsAnswerOrder) {
  const int id = OpenReady(true);
  const std::vector<std::string> names{"Network.IPAddress", "Network.SubnetMask"};
  std::vector<std::string> values{"stale"};
  server_.Reply(kParam, {200, "Return_0=x\nReturn_1=y\n"});
  ASSERT_EQ(CameraGetValues(names, values, id), CamOk);
  EXPECT_EQ(values, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(server_.Targets(), std::vector<std::string>{
                                   "/cgi-bin/param_if.cgi?NumActions=2&Action_0=Network.IPAddress.GetValue"
                                   "&Action_1=Network.SubnetMask.GetValue&session_id=5e55"});
}

TEST_F(CameraClientTest, GetValuesAnswerForms) {
  const int id = OpenReady(false);
  const std::vector<std::string> two{"A.a", "B.b"};
  struct Case {
    std::string answer;
    CameraResult expected;
    std::vector<std::string> values;
  } cases[] = {
      {"Return_1=y\nReturn_0=x", CamOk, {"y", "x"}},
      {"Return_0=x\n\nReturn_1=y\n", CamUnexpectedResponse, {}},
      {"Return_0=x\nException_1=Unknown parameter\n", CamCameraException, {}},
      {"Return_0=x\nReturn_1=y\nReturn_2=z\n", CamFailed, {}},
      {"Return_0=x\n", CamFailed, {}},
      {"Other_0=x\nReturn_1=y\n", CamOk, {"", "y"}},
  };
  for (const Case& c : cases) {
    server_.SetScript([answer = c.answer](const camtest::ReceivedRequest&) { return ScriptedReply{200, answer}; });
    std::vector<std::string> values{"stale"};
    server_.ClearRequests();
    EXPECT_EQ(CameraGetValues(two, values, id), c.expected) << c.answer;
    EXPECT_EQ(values, c.values) << c.answer;
  }
}

TEST_F(CameraClientTest, GetValuesRefusesNamesThatChangeTheQuery) {
  const int id = OpenReady(false);
  server_.Reply(kParam, {200, "Return_0=x\n"});
  std::vector<std::string> values{"stale"};
  const std::vector<std::string> badNames{"A.a&Action_1=Global.Reset", "A.a b", std::string("A.a\0x", 5)};
  for (const std::string& bad : badNames) {
    EXPECT_EQ(CameraGetValues({bad}, values, id), CamInvalidParameter);
    EXPECT_TRUE(values.empty());
  }
  EXPECT_TRUE(server_.Requests().empty());
  EXPECT_EQ(CameraGetValues({"A.a"}, values, 999), CamUnknownHandle);
}

TEST_F(CameraClientTest, SetValueSendsOneAction) {
  const int id = OpenReady(true);
  server_.Reply(kParam, {200, "Return_0=\n"});
  EXPECT_EQ(CameraSetIntValue("Network.Port", id, -5), CamOk);
  EXPECT_EQ(CameraSetValue("Network.IPAddress", "10.0.0.7", id), CamOk);
  EXPECT_EQ(server_.Targets(),
            (std::vector<std::string>{
                "/cgi-bin/param_if.cgi?NumActions=1&Action_0=Network.Port.SetValue&Parameter_0_0=-5&session_id=5e55",
                "/cgi-bin/param_if.cgi?NumActions=1&Action_0=Network.IPAddress.SetValue&Parameter_0_0=10.0.0.7"
                "&session_id=5e55"}));
}

TEST_F(CameraClientTest, SetValueAnswersAndRefusals) {
  const int id = OpenReady(false);
  server_.SetScript([](const camtest::ReceivedRequest& r) {
    if (r.target.find("Bad.Value") != std::string::npos) return ScriptedReply{200, "Exception_0=Refused\n"};
    if (r.target.find("Odd.Value") != std::string::npos) return ScriptedReply{200, "done"};
    return ScriptedReply{403, "forbidden"};
  });
  EXPECT_EQ(CameraSetValue("Bad.Value", "1", id), CamCameraException);
  EXPECT_EQ(CameraSetValue("Odd.Value", "1", id), CamUnexpectedResponse);
  EXPECT_EQ(CameraSetValue("Other.Value", "1", id), 403);
  const std::size_t sent = server_.Requests().size();
  for (const char* bad : {"1&Action_1=Global.Reset.SetValue", "a=b", "x y", "50%", "a+b", "a#b", "a?b", "\xE4"}) {
    EXPECT_EQ(CameraSetValue("Network.Name", bad, id), CamInvalidParameter) << bad;
  }
  EXPECT_EQ(CameraSetValue("Network.Name&X", "1", id), CamInvalidParameter);
  EXPECT_EQ(CameraSetIntValue("Port Number", id, 1), CamInvalidParameter);
  EXPECT_EQ(server_.Requests().size(), sent) << "refused values are never sent";
  EXPECT_EQ(CameraSetValue(nullptr, "1", id), CamMissingText);
  EXPECT_EQ(CameraSetIntValue(nullptr, id, 1), CamMissingText);
  EXPECT_EQ(CameraSetValue("A.a", nullptr, id), CamMissingArgument);
  EXPECT_EQ(CameraSetValue("A.a", "1", 999), CamUnknownHandle);
}

TEST_F(CameraClientTest, CloseWithoutSessionSendsNothing) {
  const int id = OpenReady(false);
  open_.clear();
  EXPECT_EQ(CameraClose(id), CamOk);
  EXPECT_TRUE(server_.Requests().empty());
  EXPECT_EQ(TheCameraHandleMap().FindHandleObject(id), nullptr);
  EXPECT_EQ(CameraClose(id), CamUnknownHandle);
}

TEST_F(CameraClientTest, CloseLogsOutAndAlwaysDeletes) {
  const int id = OpenReady(true);
  open_.clear();
  server_.Reply(kLogout, {200, "bye"});
  EXPECT_EQ(CameraClose(id), CamOk);
  EXPECT_EQ(server_.Targets(), std::vector<std::string>{"/cgi-bin/auth_if.cgi?Logout&session_id=5e55"});
  EXPECT_EQ(TheCameraHandleMap().FindHandleObject(id), nullptr);
}

TEST_F(CameraClientTest, LogoutTimingOutStillEndsTheHandle) {
  const int id = OpenReady(true);
  open_.clear();
  server_.Reply(kLogout, {200, "bye", milliseconds(900)});
  EXPECT_EQ(CameraClose(id), CamTimedOut);
  EXPECT_EQ(TheCameraHandleMap().FindHandleObject(id), nullptr);
}

TEST_F(CameraClientTest, RequestThroughHandle) {
  const int id = OpenReady(false);
  server_.Reply("/cgi-bin/firmware.cgi/status", {200, "working"});
  char buf[64] = {};
  ResponseBuffer out{buf, sizeof buf, 0};
  EXPECT_EQ(CameraRequest(&out, "cgi-bin/firmware.cgi/status", id, 0), CamOk);
  EXPECT_STREQ(buf, "working");
  EXPECT_EQ(CameraRequest(&out, nullptr, id, 0), CamMissingArgument);
  EXPECT_EQ(CameraRequest(&out, "x", 999, 0), CamUnknownHandle);
  EXPECT_EQ(CameraParamRequest(nullptr, id, &out), CamMissingArgument);
  EXPECT_EQ(CameraParamRequest("x", 999, &out), CamUnknownHandle);
}

TEST_F(CameraClientTest, InterfaceIsUsedForEveryRequest) {
  server_.Reply(kProbe, {200, "Return_0=1\n"});
  int id = 0;
  ASSERT_EQ(Open(server_.BaseUrl(), &id, "127.0.0.1"), CamOk);
  EXPECT_EQ(TheCameraHandleMap().FindHandleObject(id)->GetInterface(), "127.0.0.1");
  int other = 0;
  EXPECT_EQ(Open(server_.BaseUrl(), &other, "ravixnosuch0"), CamTransferFailed);
}

TEST_F(CameraClientTest, HandlesOnSeveralThreadsAtOnce) {
  server_.SetScript([](const camtest::ReceivedRequest& r) {
    if (r.target.rfind(kLogin, 0) == 0) return ScriptedReply{200, "ok session_id: '77' ok"};
    if (r.target.rfind(kProbe, 0) == 0) return ScriptedReply{200, "Return_0=1\n"};
    if (r.target.rfind(kLogout, 0) == 0) return ScriptedReply{200, ""};
    return ScriptedReply{200, "Return_0=a\nReturn_1=b\n"};
  });
  constexpr int kThreads = 4;
  std::vector<int> ids(kThreads, 0);
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const std::string url = t % 2 == 0 ? server_.BaseUrl() : UrlWith("admin:pw");
      if (CameraOpen(url.c_str(), &ids[t], nullptr) != CamOk) {
        ++failures[t];
        return;
      }
      std::vector<std::string> values;
      for (int i = 0; i < 10; ++i) {
        if (CameraGetValues({"A.a", "B.b"}, values, ids[t]) != CamOk) ++failures[t];
      }
      if (CameraClose(ids[t]) != CamOk) ++failures[t];
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end()) << "every handle has its own id";
  for (int id : ids) EXPECT_EQ(TheCameraHandleMap().FindHandleObject(id), nullptr);
}

}  // namespace
