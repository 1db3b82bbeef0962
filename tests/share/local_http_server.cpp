#include "local_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace selvano::testing_support {
namespace {

std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + 32);
        }
    }
    return text;
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(" \r");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// Reads one request (head and a body of Content-Length bytes), or nothing on a closed
// connection.
bool ReadRequest(int connection, RecordedRequest& request) {
    std::string data;
    char buffer[4096];
    std::size_t headEnd = std::string::npos;
    std::size_t length = 0;
    while (true) {
        if (headEnd == std::string::npos) {
            headEnd = data.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                std::size_t lineStart = data.find("\r\n") + 2;
                const std::string first = data.substr(0, lineStart - 2);
                request.method = first.substr(0, first.find(' '));
                const auto targetStart = first.find(' ') + 1;
                request.target =
                    first.substr(targetStart, first.find(' ', targetStart) - targetStart);
                while (lineStart < headEnd) {
                    const std::size_t lineEnd = data.find("\r\n", lineStart);
                    const std::string line = data.substr(lineStart, lineEnd - lineStart);
                    const auto colon = line.find(':');
                    if (colon != std::string::npos) {
                        request.headers[Lower(line.substr(0, colon))] =
                            Trimmed(line.substr(colon + 1));
                    }
                    lineStart = lineEnd + 2;
                }
                const auto found = request.headers.find("content-length");
                length = found == request.headers.end() ? 0 : std::stoul(found->second);
            }
        }
        if (headEnd != std::string::npos && data.size() >= headEnd + 4 + length) {
            request.body = data.substr(headEnd + 4, length);
            return true;
        }
        const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0) {
            return false;
        }
        data.append(buffer, static_cast<std::size_t>(got));
    }
}

}  // namespace

LocalHttpServer::LocalHttpServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t size = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        throw std::runtime_error("the local test server cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

LocalHttpServer::~LocalHttpServer() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
    ::close(listener_);
}

std::string LocalHttpServer::Url() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/telemetry";
}

void LocalHttpServer::AnswerWith(int status) {
    std::lock_guard lock(mutex_);
    behaviour_ = Behaviour::Answer;
    status_ = status;
    changed_.notify_all();
}

void LocalHttpServer::Hang() {
    std::lock_guard lock(mutex_);
    behaviour_ = Behaviour::Hang;
}

void LocalHttpServer::Drop() {
    std::lock_guard lock(mutex_);
    behaviour_ = Behaviour::Drop;
    changed_.notify_all();
}

std::vector<RecordedRequest> LocalHttpServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void LocalHttpServer::Serve() {
    while (!ending_) {
        pollfd waiting{listener_, POLLIN, 0};
        if (::poll(&waiting, 1, 50) <= 0) {
            continue;
        }
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) {
            Handle(connection);
            ::close(connection);
        }
    }
}

void LocalHttpServer::Handle(int connection) {
    RecordedRequest request;
    if (!ReadRequest(connection, request)) {
        return;
    }
    std::unique_lock lock(mutex_);
    requests_.push_back(request);
    switch (behaviour_) {
        case Behaviour::Drop:
            return;
        case Behaviour::Hang:
            // Until the test tells it otherwise, so that the server can answer again.
            changed_.wait(lock, [&] { return ending_ || behaviour_ != Behaviour::Hang; });
            return;
        case Behaviour::Answer:
            break;
    }
    const std::string answer = "HTTP/1.1 " + std::to_string(status_) +
                               " Status\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
    lock.unlock();
    ::send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
}

}  // namespace selvano::testing_support
