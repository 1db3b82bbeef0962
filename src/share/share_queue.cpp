#include "share/share_queue.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "export/new_file.h"

namespace selvano {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

constexpr std::string_view kStateSuffix = ".state";

const fs::path kWaiting = "waiting";
const fs::path kSent = "sent";
const fs::path kFailed = "failed";

Unexpected<std::string> Failure(const fs::path& path, const std::string& reason) {
    return Unexpected<std::string>("The share queue " + path.string() + ": " + reason);
}

bool IsState(const fs::path& path) {
    const std::string name = path.filename().string();
    return name.size() > kStateSuffix.size() &&
           name.compare(name.size() - kStateSuffix.size(), kStateSuffix.size(), kStateSuffix) == 0;
}

fs::path StateOf(const fs::path& entry) {
    return fs::path(entry.string() + std::string(kStateSuffix));
}

std::optional<std::string> ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// "attempts refusals next-in-ms-since-1970\nlast error"
std::string StateText(const QueuedRequest& entry) {
    const auto next =
        std::chrono::duration_cast<std::chrono::milliseconds>(entry.next.time_since_epoch());
    return std::to_string(entry.attempts) + ' ' + std::to_string(entry.refusals) + ' ' +
           std::to_string(next.count()) + '\n' + entry.lastError;
}

void ReadState(const std::string& text, QueuedRequest& entry) {
    std::istringstream in(text);
    long long nextMs = 0;
    if (in >> entry.attempts >> entry.refusals >> nextMs) {
        entry.next = Clock::time_point(std::chrono::milliseconds(nextMs));
        in.ignore(1);
        std::getline(in, entry.lastError, '\0');
    }
}

// The requests in folder, their states left aside.
std::size_t CountEntries(const fs::path& folder) {
    std::size_t n = 0;
    std::error_code error;
    for (const auto& item : fs::directory_iterator(folder, error)) {
        n += item.is_regular_file(error) && !IsState(item.path()) ? 1 : 0;
    }
    return n;
}

}  // namespace

std::string RequestKey(const ShareRequest& request) {
    std::uint64_t hash = 0xcbf29ce484222325ull;  // FNV-1a
    const auto mix = [&](std::string_view text) {
        for (const char c : text) {
            hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
        }
    };
    mix(request.url);
    mix("\n");
    mix(request.identity);
    char key[17];
    std::snprintf(key, sizeof key, "%016llx", static_cast<unsigned long long>(hash));
    return key;
}

fs::path ShareQueueFolder(const fs::path& dataFolder) {
    return dataFolder / "share-queue";
}

ShareQueue::ShareQueue(fs::path folder) : folder_(std::move(folder)) {}

Expected<void, std::string> ShareQueue::Prepare() const {
    for (const auto& part : {kWaiting, kSent, kFailed}) {
        std::error_code error;
        fs::create_directories(folder_ / part, error);
        if (error) {
            return Failure(folder_ / part, error.message());
        }
    }
    return {};
}

Expected<AddOutcome, std::string> ShareQueue::Add(const ShareRequest& request,
                                                  Clock::time_point now) {
    if (request.received < now - kShareWindow) {
        return AddOutcome::TooOld;
    }
    if (auto prepared = Prepare(); !prepared) {
        return Unexpected<std::string>(prepared.error());
    }
    const std::string key = RequestKey(request);
    for (const auto& part : {kSent, kFailed}) {
        std::error_code ignored;
        if (fs::exists(folder_ / part / key, ignored)) {
            return AddOutcome::Known;
        }
    }
    // Four lines: none of them can hold a line end (the body and identity are
    // form-encoded, a server's URL has none, and the reception time is a number).
    const std::string text = request.url + '\n' + request.body + '\n' + request.identity + '\n' +
                             std::to_string(request.received.time_since_epoch().count()) + '\n';
    const fs::path entry = folder_ / kWaiting / key;
    const NewFileResult written = WriteNewFile(entry.string(), text);
    switch (written.status) {
        case NewFileStatus::Written:
            return AddOutcome::Queued;
        case NewFileStatus::NameTaken:
            return AddOutcome::Known;
        case NewFileStatus::Failed:
            break;
    }
    return Failure(entry, written.reason);
}

std::vector<QueuedRequest> ShareQueue::Read(const fs::path& folder) const {
    struct Found {
        fs::file_time_type queued;
        QueuedRequest entry;
    };
    std::vector<Found> found;
    std::error_code error;
    for (const auto& item : fs::directory_iterator(folder, error)) {
        if (!item.is_regular_file(error) || IsState(item.path())) {
            continue;
        }
        const auto text = ReadWhole(item.path());
        if (!text) {
            continue;
        }
        QueuedRequest entry;
        entry.key = item.path().filename().string();
        std::istringstream lines(*text);
        std::getline(lines, entry.request.url);
        std::getline(lines, entry.request.body);
        std::getline(lines, entry.request.identity);
        long long receivedMs = 0;
        if (lines >> receivedMs) {
            entry.request.received = ReceptionTime(std::chrono::milliseconds(receivedMs));
        }
        if (const auto state = ReadWhole(StateOf(item.path()))) {
            ReadState(*state, entry);
        }
        found.push_back({item.last_write_time(error), std::move(entry)});
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.queued != b.queued ? a.queued < b.queued : a.entry.key < b.entry.key;
    });
    std::vector<QueuedRequest> entries;
    entries.reserve(found.size());
    for (auto& item : found) {
        entries.push_back(std::move(item.entry));
    }
    return entries;
}

std::vector<QueuedRequest> ShareQueue::Due(Clock::time_point now) const {
    std::vector<QueuedRequest> due = Read(folder_ / kWaiting);
    std::erase_if(due, [&](const QueuedRequest& entry) { return entry.next > now; });
    return due;
}

Expected<void, std::string> ShareQueue::WriteState(const fs::path& folder,
                                                   const QueuedRequest& entry) const {
    // Written whole under a new name, then renamed over the old state: a crash leaves
    // either the old state or the new one.
    const fs::path state = StateOf(folder / entry.key);
    const fs::path fresh = fs::path(state.string() + ".new");
    std::error_code error;
    fs::remove(fresh, error);
    const NewFileResult written = WriteNewFile(fresh.string(), StateText(entry));
    if (written.status != NewFileStatus::Written) {
        return Failure(fresh, written.reason.empty() ? "the name is taken" : written.reason);
    }
    fs::rename(fresh, state, error);
    if (error) {
        fs::remove(fresh, error);
        return Failure(state, error.message());
    }
    return {};
}

Expected<void, std::string> ShareQueue::MoveTo(const fs::path& folder,
                                               const QueuedRequest& entry) const {
    std::error_code error;
    fs::rename(folder_ / kWaiting / entry.key, folder / entry.key, error);
    if (error) {
        return Failure(folder_ / kWaiting / entry.key, error.message());
    }
    fs::remove(StateOf(folder_ / kWaiting / entry.key), error);
    return {};
}

Expected<void, std::string> ShareQueue::MarkSent(const QueuedRequest& entry) {
    auto moved = MoveTo(folder_ / kSent, entry);
    if (moved && sent_) {
        ++*sent_;
    }
    return moved;
}

Expected<void, std::string> ShareQueue::MarkRetry(const QueuedRequest& entry) {
    return WriteState(folder_ / kWaiting, entry);
}

Expected<void, std::string> ShareQueue::MarkFailed(const QueuedRequest& entry) {
    if (auto written = WriteState(folder_ / kFailed, entry); !written) {
        return written;
    }
    return MoveTo(folder_ / kFailed, entry);
}

Expected<void, std::string> ShareQueue::PruneSent(Clock::time_point now) {
    if (pruned_ && now < *pruned_ + kPruneEvery) {
        return {};
    }
    pruned_ = now;
    std::size_t kept = 0;
    Expected<void, std::string> pruned;
    for (const QueuedRequest& entry : Read(folder_ / kSent)) {
        if (entry.request.received >= now - kSentKept) {
            ++kept;
            continue;
        }
        std::error_code error;
        fs::remove(folder_ / kSent / entry.key, error);
        if (error) {
            ++kept;
            pruned = Failure(folder_ / kSent / entry.key, error.message());
        }
    }
    sent_ = kept;
    return pruned;
}

QueueCounts ShareQueue::Counts() {
    if (!sent_) {
        sent_ = CountEntries(folder_ / kSent);
    }
    return {CountEntries(folder_ / kWaiting), *sent_, CountEntries(folder_ / kFailed)};
}

std::vector<QueuedRequest> ShareQueue::Failed() const {
    return Read(folder_ / kFailed);
}

}  // namespace selvano
