// An HTTP server on 127.0.0.1 for the sharing tests: it records every request and answers
// as the test tells it: as a telemetry database checks a frame's form, with a status, no
// answer at all, a dropped connection, a taken frame whose answer is cut short or never
// ends, or a redirection. Nothing leaves the machine.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace selvano::testing_support {

struct RecordedRequest {
    std::string method;
    std::string target;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

class LocalHttpServer {
  public:
    enum class Behaviour { Answer, Hang, Drop, CutBody, EndlessBody, Redirect, Database };

    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    std::string Url() const;  // "http://127.0.0.1:PORT/telemetry"

    void AnswerWith(int status, std::string body = "ok");
    void Hang();  // reads the request and answers nothing until told otherwise
    void Drop();  // reads the request and closes the connection
    // 201 with a body that ends before its announced length, or never ends.
    void CutBody();
    void EndlessBody();
    // Answers with status and a Location header (a loop when it is the server's own URL).
    void RedirectTo(const std::string& location, int status = 302);
    // Checks the form as the telemetry database does: the eight fields, a position with its
    // hemisphere, a frame of hexadecimal pairs and a station of at most 45 characters.
    // 201 with an empty body when all is well, else 400 with a JSON list of the errors.
    void AsDatabase();
    // Waits this long before answering each request (two senders overlap).
    void Delay(std::chrono::milliseconds delay);

    // Called with each request as it arrives, before it is answered; one that returns false
    // is left unanswered (the test ended its client meanwhile).
    void OnRequest(std::function<bool(const RecordedRequest&)> hook);

    std::vector<RecordedRequest> Requests() const;
    // The requests answered with a 2xx status while their client still listened: the
    // frames the server took.
    std::vector<RecordedRequest> Taken() const;

  private:
    void Serve();
    void Handle(int connection);

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> ending_{false};
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    Behaviour behaviour_ = Behaviour::Answer;
    int status_ = 200;
    std::string body_ = "ok";
    std::string location_;
    std::chrono::milliseconds delay_{0};
    std::vector<RecordedRequest> requests_;
    std::vector<RecordedRequest> taken_;
    std::function<bool(const RecordedRequest&)> hook_;
    std::thread thread_;
};

}  // namespace selvano::testing_support
