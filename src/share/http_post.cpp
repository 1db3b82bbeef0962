#include "share/http_post.h"

#include "share/share_requests.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

namespace selvano {
namespace {

// Ends the transfer once the flag it is given turns true.
int Cancelled(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

struct Answer {
    CURL* handle = nullptr;
    std::string body;  // the start of a refusal's body
};

// A server that took the frame has said all that matters in its status line: its body is
// not waited for (it may be cut short, or never end). A refusal's body says why, and its
// start is kept.
std::size_t KeepAnswer(char* data, std::size_t size, std::size_t count, void* to) {
    auto& answer = *static_cast<Answer*>(to);
    long status = 0;
    curl_easy_getinfo(answer.handle, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 200 && status < 300) {
        return 0;
    }
    const std::size_t bytes = size * count;
    if (status >= 400) {
        answer.body.append(data, std::min(bytes, kAnswerKept - answer.body.size()));
        if (answer.body.size() >= kAnswerKept) {
            return 0;  // enough of it
        }
    }
    return bytes;
}

}  // namespace

const char* RedirectProtocols(std::string_view url) {
    return url.size() >= 6 && (url[4] == 's' || url[4] == 'S') ? "https" : "http,https";
}

SendOutcome PostForm(const std::string& url, const std::string& body, const std::string& userAgent,
                     const PostLimits& limits) {
    if (!IsShareableUrl(url)) {
        return {0, "not an http or https address: " + WithoutPassword(url), {}};
    }
    const std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        return {0, "the HTTP library could not start", {}};
    }
    char error[CURL_ERROR_SIZE] = {};
    CURL* handle = curl.get();
    Answer answer{handle, {}};
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // An https server's redirection is followed to https only: a frame sent over TLS never
    // goes on in the clear.
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, RedirectProtocols(url));
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(handle, CURLOPT_POSTREDIR, static_cast<long>(CURL_REDIR_POST_ALL));
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(handle, CURLOPT_USERAGENT, userAgent.c_str());
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.whole.count()));
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &KeepAnswer);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &answer);
    if (limits.cancel != nullptr) {
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &Cancelled);
        curl_easy_setopt(handle, CURLOPT_XFERINFODATA,
                         const_cast<std::atomic<bool>*>(limits.cancel));
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    }
    // Certificates and host names are checked (the library's default, stated here so
    // that it stays so).
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);

    const CURLcode result = curl_easy_perform(handle);
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    const std::string why = error[0] != '\0' ? std::string(error) : curl_easy_strerror(result);
    if (status >= 200 && status < 300) {
        return {static_cast<int>(status), {}, {}};  // taken, whatever came after
    }
    if (status >= 300 && status < 400 && result != CURLE_OK) {
        // Left at a redirection: to another scheme, to plain http from https, in a loop, or
        // to a server that is not there.
        return {static_cast<int>(status), "the redirection could not be followed: " + why, {}};
    }
    if (status >= 300) {
        return {static_cast<int>(status), {}, std::move(answer.body)};
    }
    if (result != CURLE_OK) {
        return {0, why, {}};
    }
    return {static_cast<int>(status), {}, {}};
}

}  // namespace selvano
