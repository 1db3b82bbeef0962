#include "share/share_queue.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <system_error>
#include <tuple>

#include "platform/file_io.h"
#include "share/answer_rule.h"
#include "share/share_requests.h"

namespace selvano {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

constexpr std::string_view kStateSuffix = ".state";
constexpr std::size_t kKeyLength = 16;
// From this many requests on, a batch lists sent/ and failed/ once instead of looking up
// each request there.
constexpr std::size_t kListedBatch = 64;
// Milliseconds since 1970 beyond which no time of the queue can lie (the year 2286); a
// larger number is damage, and would overflow the clock's own count.
constexpr long long kLatestMs = 10'000'000'000'000LL;

const fs::path kWaiting = "waiting";
const fs::path kSent = "sent";
const fs::path kFailed = "failed";
const fs::path kDamaged = "damaged";

Unexpected<std::string> Failure(const fs::path& path, const std::string& reason) {
    return Unexpected<std::string>("The share queue " + path.string() + ": " + reason);
}

bool IsKey(std::string_view name) {
    return name.size() == kKeyLength &&
           name.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

fs::path StateOf(const fs::path& entry) {
    return fs::path(entry.string() + std::string(kStateSuffix));
}

std::optional<long long> MillisecondsIn(std::string_view text) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 ||
        value > kLatestMs) {
        return std::nullopt;
    }
    return value;
}

// "attempts refusals next-in-ms-since-1970\nlast error"
std::string StateText(const QueuedRequest& entry) {
    const auto next =
        std::chrono::duration_cast<std::chrono::milliseconds>(entry.next.time_since_epoch());
    return std::to_string(entry.attempts) + ' ' + std::to_string(entry.refusals) + ' ' +
           std::to_string(next.count()) + '\n' + entry.lastError;
}

// A state that cannot be read leaves the entry as a new one: it is tried at once, and its
// count of tries starts over, which can only send a frame that is still waiting.
void ReadState(const std::string& text, QueuedRequest& entry) {
    std::istringstream in(text);
    int attempts = 0;
    int refusals = 0;
    std::string next;
    if (!(in >> attempts >> refusals >> next) || attempts < 0 || refusals < 0) {
        return;
    }
    const auto nextMs = MillisecondsIn(next);
    if (!nextMs) {
        return;
    }
    entry.attempts = attempts;
    entry.refusals = refusals;
    entry.next = Clock::time_point(std::chrono::milliseconds(*nextMs));
    in.ignore(1);
    std::getline(in, entry.lastError, '\0');
}

// The request a file of the queue holds, or why it cannot be one. Four lines, each ended:
// none of them can hold a line end (the body and identity are form-encoded, a server's
// URL has none, and the reception time is a number).
Expected<ShareRequest, std::string> ParseRequest(const std::string& text) {
    std::vector<std::string_view> lines;
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        if (end == std::string_view::npos) {
            return Unexpected<std::string>("it is cut short after " + std::to_string(lines.size()) +
                                           " whole line(s)");
        }
        lines.push_back(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    if (lines.size() != 4) {
        return Unexpected<std::string>("it holds " + std::to_string(lines.size()) +
                                       " line(s), not the four of a request");
    }
    if (!IsShareableUrl(lines[0])) {
        return Unexpected<std::string>("its first line is not an http or https address");
    }
    if (lines[1].empty() || lines[2].empty()) {
        return Unexpected<std::string>("its form or its identity is empty");
    }
    const auto receivedMs = MillisecondsIn(lines[3]);
    if (!receivedMs) {
        return Unexpected<std::string>("its reception time is not a time");
    }
    return ShareRequest{std::string(lines[0]), std::string(lines[1]), std::string(lines[2]),
                        ReceptionTime(std::chrono::milliseconds(*receivedMs))};
}

std::string RequestText(const ShareRequest& request) {
    return request.url + '\n' + request.body + '\n' + request.identity + '\n' +
           std::to_string(request.received.time_since_epoch().count()) + '\n';
}

// The requests in folder, their states and temporary files left aside.
std::size_t CountEntries(const fs::path& folder) {
    std::size_t n = 0;
    std::error_code error;
    for (const auto& item : fs::directory_iterator(folder, error)) {
        n += IsKey(item.path().filename().string()) && item.is_regular_file(error) ? 1 : 0;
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
    for (const auto& part : {fs::path(), kWaiting, kSent, kFailed}) {
        std::error_code error;
        fs::create_directories(folder_ / part, error);
        if (error) {
            return Failure(folder_ / part, error.message());
        }
        // The requests hold the servers' addresses, passwords included, and the station's
        // position: the user's alone.
        fs::permissions(folder_ / part, fs::perms::owner_all, fs::perm_options::replace, error);
    }
    return {};
}

Expected<AddOutcome, std::string> ShareQueue::Add(const ShareRequest& request,
                                                  Clock::time_point now) {
    return std::move(AddAll({&request, 1}, now).front());
}

std::vector<Expected<AddOutcome, std::string>> ShareQueue::AddAll(
    std::span<const ShareRequest> requests, Clock::time_point now) {
    std::vector<Expected<AddOutcome, std::string>> outcomes(requests.size(), AddOutcome::Known);
    if (auto prepared = Prepare(); !prepared) {
        std::fill(outcomes.begin(), outcomes.end(), Unexpected<std::string>(prepared.error()));
        return outcomes;
    }
    // A batch looks the sent and given-up frames up in one listing each, rather than two
    // looks at the disk per request.
    std::optional<std::set<std::string>> done;
    if (requests.size() >= kListedBatch) {
        done.emplace();
        for (const auto& part : {kSent, kFailed}) {
            std::error_code ignored;
            for (const auto& item : fs::directory_iterator(folder_ / part, ignored)) {
                done->insert(item.path().filename().string());
            }
        }
    }
    const auto known = [&](const std::string& key) {
        std::error_code ignored;
        return done ? done->contains(key)
                    : fs::exists(folder_ / kSent / key, ignored) ||
                          fs::exists(folder_ / kFailed / key, ignored);
    };
    std::vector<FileToWrite> files;
    std::vector<std::size_t> written;  // which request each file is
    std::set<std::string> keys;        // the same request twice in one batch is one
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const ShareRequest& request = requests[i];
        if (request.received < now - kShareWindow) {
            outcomes[i] = AddOutcome::TooOld;
            continue;
        }
        const std::string key = RequestKey(request);
        if (!keys.insert(key).second || known(key)) {
            continue;
        }
        files.push_back({(folder_ / kWaiting / key).string(), RequestText(request)});
        written.push_back(i);
    }
    const std::vector<NewFileResult> results = WriteNewFiles(folder_ / kWaiting, files);
    for (std::size_t n = 0; n < results.size(); ++n) {
        if (results[n]) {
            outcomes[written[n]] = AddOutcome::Queued;
        } else if (!results[n].error().nameTaken) {
            outcomes[written[n]] = Failure(files[n].path, results[n].error().reason);
        }
    }
    return outcomes;
}

ShareQueue::Listing ShareQueue::Read(const fs::path& folder) const {
    struct Found {
        fs::file_time_type queued;
        QueuedRequest entry;
    };
    std::vector<Found> found;
    Listing listing;
    std::error_code error;
    for (const auto& item : fs::directory_iterator(folder, error)) {
        const std::string name = item.path().filename().string();
        if (!IsKey(name)) {
            continue;  // a state, a temporary file, or nothing of the queue's
        }
        if (!item.is_regular_file(error)) {
            listing.damaged.emplace_back(item.path(), "it is not a file");
            continue;
        }
        const auto text = ReadWholeFile(item.path());
        if (!text) {
            continue;  // gone meanwhile: sent or given up by another program
        }
        auto request = ParseRequest(*text);
        if (!request) {
            listing.damaged.emplace_back(item.path(), request.error());
            continue;
        }
        QueuedRequest entry;
        entry.key = name;
        entry.request = std::move(*request);
        if (const auto state = ReadWholeFile(StateOf(item.path()))) {
            ReadState(*state, entry);
        }
        found.push_back({item.last_write_time(error), std::move(entry)});
    }
    // Oldest first: as heard, then as queued.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return std::tie(a.entry.request.received, a.queued, a.entry.key) <
               std::tie(b.entry.request.received, b.queued, b.entry.key);
    });
    listing.entries.reserve(found.size());
    for (auto& item : found) {
        listing.entries.push_back(std::move(item.entry));
    }
    return listing;
}

void ShareQueue::MoveAside(const fs::path& item, const std::string& why) {
    std::error_code error;
    fs::create_directories(folder_ / kDamaged, error);
    const std::string stamp = std::to_string(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
            .count());
    const fs::path aside = folder_ / kDamaged / (item.filename().string() + '.' + stamp);
    std::string told = item.string() + " cannot be a request (" + why + ")";
    // Written before the move, so that no entry is ever aside without its reason.
    ReplaceFile(fs::path(aside.string() + ".why"), why + '\n');
    fs::rename(item, aside, error);
    if (error) {
        told += " and could not be moved aside: " + error.message();
    } else {
        fs::rename(StateOf(item), StateOf(aside), error);
        told += "; moved to " + aside.string();
    }
    damaged_.push_back(std::move(told));
}

void ShareQueue::Recover() {
    RemoveAbandonedTemporaries(folder_ / kWaiting);
    RemoveAbandonedTemporaries(folder_ / kFailed);
    for (const auto& [item, why] : Read(folder_ / kWaiting).damaged) {
        MoveAside(item, why);
    }
}

std::vector<std::string> ShareQueue::TakeDamaged() {
    return std::exchange(damaged_, {});
}

std::vector<QueuedRequest> ShareQueue::Due(Clock::time_point now) {
    Listing listing = Read(folder_ / kWaiting);
    for (const auto& [item, why] : listing.damaged) {
        MoveAside(item, why);
    }
    byServer_.clear();
    for (const QueuedRequest& entry : listing.entries) {
        ++byServer_[entry.request.url];
    }
    std::erase_if(listing.entries, [&](const QueuedRequest& entry) {
        return unmarked_.contains(entry.key) ||
               (entry.next > now && entry.next <= now + kLongestPause);
    });
    return std::move(listing.entries);
}

std::optional<FileClaim> ShareQueue::Claim(QueuedRequest& entry, Clock::time_point now) {
    const fs::path path = folder_ / kWaiting / entry.key;
    auto claim = ClaimFile(path);
    if (!claim) {
        return std::nullopt;
    }
    std::error_code ignored;
    if (fs::exists(folder_ / kSent / entry.key, ignored) ||
        fs::exists(folder_ / kFailed / entry.key, ignored)) {
        // Queued again by a program that looked just before it was sent: the same request.
        fs::remove(StateOf(path), ignored);
        fs::remove(path, ignored);
        return std::nullopt;
    }
    // Another program may have tried it since it was listed.
    QueuedRequest now_state;
    if (const auto state = ReadWholeFile(StateOf(path))) {
        ReadState(*state, now_state);
    }
    entry.attempts = now_state.attempts;
    entry.refusals = now_state.refusals;
    entry.next = now_state.next;
    entry.lastError = now_state.lastError;
    if (entry.next > now && entry.next <= now + kLongestPause) {
        return std::nullopt;
    }
    return claim;
}

Expected<void, std::string> ShareQueue::WriteState(const fs::path& folder,
                                                   const QueuedRequest& entry) const {
    const fs::path state = StateOf(folder / entry.key);
    if (const std::string error = ReplaceFile(state, StateText(entry)); !error.empty()) {
        return Failure(state, error);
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
    // The new name must outlive a crash, or the request would be sent again.
    platform::SyncFolder(folder.string());
    fs::remove(StateOf(folder_ / kWaiting / entry.key), error);
    return {};
}

Expected<void, std::string> ShareQueue::MarkSent(const QueuedRequest& entry) {
    auto moved = MoveTo(folder_ / kSent, entry);
    if (!moved) {
        unmarked_.insert(entry.key);
    } else if (sent_) {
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
    std::error_code error;
    for (const auto& item : fs::directory_iterator(folder_ / kSent, error)) {
        const std::string name = item.path().filename().string();
        if (!IsKey(name)) {
            continue;
        }
        const auto text = ReadWholeFile(item.path());
        const auto request = text ? ParseRequest(*text) : Unexpected<std::string>("unreadable");
        // A mark that cannot be read is kept: it still keeps its frame from going twice.
        if (!request || request->received >= now - kSentKept) {
            ++kept;
            continue;
        }
        std::error_code removed;
        fs::remove(item.path(), removed);
        if (removed) {
            ++kept;
            pruned = Failure(item.path(), removed.message());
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
    return Read(folder_ / kFailed).entries;
}

}  // namespace selvano
