#include "local_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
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

std::string FormDecoded(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            decoded += ' ';
        } else if (text[i] == '%' && i + 2 < text.size()) {
            decoded +=
                static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

std::map<std::string, std::string> FormFields(const std::string& body) {
    std::map<std::string, std::string> fields;
    std::size_t start = 0;
    while (start <= body.size()) {
        const std::size_t end = std::min(body.find('&', start), body.size());
        const std::string pair = body.substr(start, end - start);
        const std::size_t equals = pair.find('=');
        if (equals != std::string::npos) {
            fields[FormDecoded(pair.substr(0, equals))] = FormDecoded(pair.substr(equals + 1));
        }
        start = end + 1;
    }
    return fields;
}

bool IsCoordinate(const std::string& text, char positive, char negative, double limit) {
    if (text.size() < 2 || (text.back() != positive && text.back() != negative)) {
        return false;
    }
    char* end = nullptr;
    const std::string number = text.substr(0, text.size() - 1);
    const double value = std::strtod(number.c_str(), &end);
    return end == number.c_str() + number.size() && value >= 0 && value <= limit;
}

// The errors the telemetry database finds in a frame's form, as a JSON list.
std::string DatabaseErrors(const std::string& body) {
    const auto fields = FormFields(body);
    std::string errors;
    const auto error = [&](const std::string& text) {
        errors += (errors.empty() ? "\"" : ", \"") + text + "\"";
    };
    for (const char* name : {"noradID", "source", "timestamp", "frame", "locator", "longitude",
                             "latitude", "version"}) {
        if (!fields.contains(name) || fields.at(name).empty()) {
            error(std::string(name) + ": This field is required.");
        }
    }
    if (fields.contains("latitude") && !IsCoordinate(fields.at("latitude"), 'N', 'S', 90)) {
        error("latitude: not a latitude with N or S");
    }
    if (fields.contains("longitude") && !IsCoordinate(fields.at("longitude"), 'E', 'W', 180)) {
        error("longitude: not a longitude with E or W");
    }
    if (fields.contains("frame")) {
        const std::string& frame = fields.at("frame");
        if (frame.size() % 2 != 0 ||
            frame.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos) {
            error("frame: not hexadecimal pairs");
        }
    }
    if (fields.contains("source") && fields.at("source").size() > 45) {
        error("source: Ensure this field has no more than 45 characters.");
    }
    return errors.empty() ? std::string() : "[" + errors + "]";
}

// Whether the client is still there to read an answer: a killed client's connection is
// closed, and what it sent before is all that is left to read.
bool ClientListens(int connection) {
    pollfd closed{connection, POLLRDHUP, 0};
    return ::poll(&closed, 1, 0) == 0;
}

void SendAll(int connection, const std::string& text) {
    ::send(connection, text.data(), text.size(), MSG_NOSIGNAL);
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

void LocalHttpServer::AnswerWith(int status, std::string body) {
    std::lock_guard lock(mutex_);
    behaviour_ = Behaviour::Answer;
    status_ = status;
    body_ = std::move(body);
    changed_.notify_all();
}

void LocalHttpServer::CutBody() {
    std::lock_guard lock(mutex_);
    behaviour_ = Behaviour::CutBody;
    changed_.notify_all();
}

void LocalHttpServer::EndlessBody() {
    std::lock_guard lock(mutex_);
    behaviour_ = Behaviour::EndlessBody;
    changed_.notify_all();
}

void LocalHttpServer::RedirectTo(const std::string& location, int status) {
    std::lock_guard lock(mutex_);
    behaviour_ = Behaviour::Redirect;
    location_ = location;
    status_ = status;
    changed_.notify_all();
}

void LocalHttpServer::AsDatabase() {
    std::lock_guard lock(mutex_);
    behaviour_ = Behaviour::Database;
    changed_.notify_all();
}

void LocalHttpServer::Delay(std::chrono::milliseconds delay) {
    std::lock_guard lock(mutex_);
    delay_ = delay;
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

void LocalHttpServer::OnRequest(std::function<bool(const RecordedRequest&)> hook) {
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
}

std::vector<RecordedRequest> LocalHttpServer::Taken() const {
    std::lock_guard lock(mutex_);
    return taken_;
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
    if (const auto hook = hook_) {
        lock.unlock();
        const bool answer = hook(request);
        lock.lock();
        if (!answer) {
            return;
        }
    }
    if (delay_.count() > 0) {
        changed_.wait_for(lock, delay_, [&] { return ending_.load(); });
    }
    const auto answer = [&](int status, const std::string& head, const std::string& body) {
        if (status >= 200 && status < 300 && ClientListens(connection)) {
            taken_.push_back(request);
        }
        lock.unlock();
        SendAll(connection, "HTTP/1.1 " + std::to_string(status) + " Status\r\n" + head +
                                "Content-Length: " + std::to_string(body.size()) +
                                "\r\nConnection: close\r\n\r\n" + body);
    };
    switch (behaviour_) {
        case Behaviour::Drop:
            return;
        case Behaviour::Hang:
            // Until the test tells it otherwise, so that the server can answer again.
            changed_.wait(lock, [&] { return ending_ || behaviour_ != Behaviour::Hang; });
            return;
        case Behaviour::CutBody:
            taken_.push_back(request);
            lock.unlock();
            SendAll(connection,
                    "HTTP/1.1 201 Created\r\nContent-Length: 100\r\nConnection: close\r\n\r\n{\"");
            return;
        case Behaviour::EndlessBody: {
            taken_.push_back(request);
            lock.unlock();
            SendAll(connection, "HTTP/1.1 201 Created\r\nConnection: close\r\n\r\n");
            const std::string chunk(1024, ' ');
            // Until the client stops reading and closes.
            for (int i = 0; i < 100000 && !ending_; ++i) {
                if (::send(connection, chunk.data(), chunk.size(), MSG_NOSIGNAL) < 0) {
                    break;
                }
            }
            return;
        }
        case Behaviour::Redirect:
            return answer(status_, "Location: " + location_ + "\r\n", {});
        case Behaviour::Database: {
            const std::string errors = DatabaseErrors(request.body);
            return errors.empty() ? answer(201, {}, {})
                                  : answer(400, "Content-Type: application/json\r\n", errors);
        }
        case Behaviour::Answer:
            return answer(status_, {}, body_);
    }
}

}  // namespace selvano::testing_support
