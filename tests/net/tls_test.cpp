// https against a real TLS server on loopback with a certificate made for the
// test: an untrusted certificate must count as an unreachable server.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

#include "loopback_server.h"
#include "net/http_client.h"
#include "temp_path.h"

namespace zodez {
namespace {

// A self-signed certificate for 127.0.0.1 with its key.
struct TestCertificate {
  TestCertificate() {
    key = EVP_EC_gen("P-256");
    cert = X509_new();
    // The version field counts from zero, so 2 marks an X.509 v3 certificate, which the extensions
    // added below need.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // The start of validity is put 60 s in the past so that a certificate made a moment ago is
    // already valid, and it expires an hour later, well after any run.
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer and subject are the same name and the key signs its own certificate, so the
    // certificate is its own authority.
    X509_set_issuer_name(cert, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Issuer and subject are both this certificate, so the extension values below are resolved
    // against the certificate itself.
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                              std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
      X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
      X509_add_ext(cert, extension, -1);
      // X509_add_ext stores its own copy, so each extension made here is freed right after it is
      // added.
      X509_EXTENSION_free(extension);
    }
    X509_sign(cert, key, EVP_sha256());
  }
  ~TestCertificate() {
    X509_free(cert);
    EVP_PKEY_free(key);
  }
  // Writes only the certificate and never the key. The test hands this file to the client as
  // ca_file.
  void WritePem(const std::filesystem::path& file) const {
    BIO* bio = BIO_new_file(file.c_str(), "w");
    PEM_write_bio_X509(bio, cert);
    BIO_free(bio);
  }
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
};

// Serves one connection at a time: handshake, read the request head, answer
// "ok". Counts the requests that arrived (after a completed handshake).
class TlsServer {
 public:
  // The address is zero-filled, so the port is 0 and the kernel picks a free one, which
  // getsockname reads back into port_. The context and the socket are set up before the thread
  // starts, because Serve uses both at once.
  explicit TlsServer(const TestCertificate& certificate) {
    context_ = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(context_, certificate.cert);
    SSL_CTX_use_PrivateKey(context_, certificate.key);
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    ::listen(fd_, 8);
    thread_ = std::thread([this] { Serve(); });
  }
  // Serve sees stopping_ within one 20 ms poll period. The join has to come before the socket is
  // closed and the context is freed, because the thread still uses both until it ends.
  ~TlsServer() {
    stopping_ = true;
    thread_.join();
    ::close(fd_);
    SSL_CTX_free(context_);
  }
  std::string Url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/api/updates"; }
  // Answers every request with a redirect to URL instead of "ok".
  void RedirectTo(std::string url) { redirect_to_ = std::move(url); }
  int Requests() const { return requests_; }

 private:
  // The 20 ms poll keeps the loop checking stopping_ even when no client connects. A handshake
  // that fails, for example because the client rejects the certificate, skips Answer, so requests_
  // counts only requests that came over a completed TLS link.
  void Serve() {
    while (!stopping_) {
      pollfd entry{fd_, POLLIN, 0};
      if (::poll(&entry, 1, 20) <= 0) continue;
      const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      const timeval limit{2, 0};  // a confused client cannot hold the server
      ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
      SSL* ssl = SSL_new(context_);
      SSL_set_fd(ssl, client);
      if (SSL_accept(ssl) == 1) Answer(ssl);
      SSL_free(ssl);
      ::close(client);
    }
  }
  // Reads until the blank line that ends the request head. Any body is ignored. If the peer closes
  // or the 2 s receive limit runs out first, SSL_read returns 0 or less and the request is not
  // counted.
  void Answer(SSL* ssl) {
    std::string request;
    char block[1024];
    while (request.find("\r\n\r\n") == std::string::npos) {
      const int got = SSL_read(ssl, block, sizeof block);
      if (got <= 0) return;
      request.append(block, static_cast<size_t>(got));
    }
    ++requests_;
    const std::string reply =
        redirect_to_.empty()
            ? "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok"
            : "HTTP/1.1 302 Found\r\nLocation: " + redirect_to_ + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    SSL_write(ssl, reply.data(), static_cast<int>(reply.size()));
    SSL_shutdown(ssl);
  }

  SSL_CTX* context_ = nullptr;
  int fd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> requests_{0};
  std::string redirect_to_;  // set before the first request
  std::thread thread_;
};

// Reports a direct connection for every URL, so the client never uses a system proxy on its way to
// loopback.
class DirectOnly final : public ProxyResolver {
 public:
  bool ProxiesFor(const std::string&, std::vector<std::string>& proxies) override {
    proxies = {"direct://"};
    return true;
  }
};

// Untrusted by default means the call returns 0 with the NO_LINK_SERVER text and the server counts
// nothing. With the written CA file, or with checking switched off, the call returns 2 and "ok".
// requests follows the count the server should have reached after each case.
TEST(HttpsTest, OnlyTrustedCertificatesCarryTheRequest) {
  SetProxyResolver(std::make_shared<DirectOnly>());
  const TestCertificate certificate;
  const auto ca_file = test::TempPath("net_tls_test_ca.pem");
  certificate.WritePem(ca_file);
  TlsServer server(certificate);
  struct Case {
    const char* name;
    std::optional<int32_t> certificate_check;  // nothing: the default
    std::string ca_file;
    int32_t result;
    const char* text;
  } cases[] = {
      {"unknown authority, default settings", std::nullopt, "", 0, "NO_LINK_SERVER"},
      {"trusted authority", 1, ca_file, 2, "ok"},
      {"checking switched off", 0, "", 2, "ok"},
  };
  int requests = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpClientSettings settings;
    settings.connect_timeout_ms = 2000;
    settings.receive_timeout_ms = 2000;
    if (c.certificate_check) settings.certificate_check = *c.certificate_check;
    settings.ca_file = c.ca_file;
    SetHttpClientDefaults(settings);
    ResetHttpClientSettings();
    // The 64 zero bytes keep the reply text terminated, so buffer.data() can be read as a C
    // string.
    std::vector<char> buffer(64, '\0');
    EXPECT_EQ(HttpRequest("GET", server.Url(), {}, buffer), c.result);
    EXPECT_EQ(std::string(buffer.data()), c.text);
    if (c.result > 0) ++requests;
    EXPECT_EQ(server.Requests(), requests);  // nothing is sent over an untrusted link
  }
  // Puts the process-wide client defaults and the proxy resolver back, so later tests in the same
  // process start clean.
  SetHttpClientDefaults(HttpClientSettings{});
  SetProxyResolver(nullptr);
  std::filesystem::remove(ca_file);
}

// Certificate checking is off, so the TLS request itself goes through, and the server answers it
// with a 302 to a plain http loopback URL. The test expects a result of 0, an empty buffer, one
// request at the TLS server and none at the plain server, so the redirect is not followed over
// plain http.
TEST(HttpsTest, ARedirectNeverLeadsDownToPlainHttp) {
  SetProxyResolver(std::make_shared<DirectOnly>());
  const TestCertificate certificate;
  test::LoopbackServer plain([](const std::string&) { return test::HttpReply(200, "in the clear"); });
  TlsServer server(certificate);
  server.RedirectTo(plain.Url("/api/updates"));
  HttpClientSettings settings;
  settings.certificate_check = 0;
  settings.connect_timeout_ms = 2000;
  settings.receive_timeout_ms = 2000;
  SetHttpClientDefaults(settings);
  ResetHttpClientSettings();
  std::vector<char> buffer(64, '\0');
  EXPECT_EQ(HttpRequest("GET", server.Url(), {}, buffer), 0);
  EXPECT_EQ(std::string(buffer.data()), "");
  EXPECT_EQ(server.Requests(), 1);
  EXPECT_TRUE(plain.Requests().empty()) << "the request went on without TLS";
  SetHttpClientDefaults(HttpClientSettings{});
  SetProxyResolver(nullptr);
}

}  // namespace
}  // namespace zodez
