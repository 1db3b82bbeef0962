// An HTTP server on 127.0.0.1 for the sharing tests: it records every request and answers
// as the test tells it (a status, no answer at all, or a dropped connection). Nothing
// leaves the machine.
#pragma once

#include <atomic>
#include <condition_variable>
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
    enum class Behaviour { Answer, Hang, Drop };

    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    std::string Url() const;  // "http://127.0.0.1:PORT/telemetry"

    void AnswerWith(int status);
    void Hang();  // reads the request and answers nothing until told otherwise
    void Drop();  // reads the request and closes the connection

    std::vector<RecordedRequest> Requests() const;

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
    std::vector<RecordedRequest> requests_;
    std::thread thread_;
};

}  // namespace selvano::testing_support
