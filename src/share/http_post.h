// Posting a form to a server over HTTP or HTTPS. Certificates are always checked; nothing
// else than http and https is ever spoken, also after a redirection.
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>

#include "share/answer_rule.h"

namespace selvano {

struct PostLimits {
    std::chrono::milliseconds connect{std::chrono::seconds{10}};
    std::chrono::milliseconds whole{std::chrono::seconds{30}};  // a server that hangs
    // When set and it turns true, the request ends at once (the program closes).
    const std::atomic<bool>* cancel = nullptr;
};

// The schemes a redirection of a request to url may lead to: never from https to http.
const char* RedirectProtocols(std::string_view url);

// POSTs body (application/x-www-form-urlencoded) to url and says how it went.
SendOutcome PostForm(const std::string& url, const std::string& body, const std::string& userAgent,
                     const PostLimits& limits = {});

}  // namespace selvano
