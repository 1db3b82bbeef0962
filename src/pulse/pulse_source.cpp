#include "pulse/pulse_source.h"

#include <pulse/pulseaudio.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <utility>

namespace selvano {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A server that does not answer in this time is taken as not there.
constexpr auto kAnswerTime = 5s;
// What one Read waits at most, and what the server hands over at once: short enough for a
// stop to be seen at once, long enough that each read costs next to nothing.
constexpr auto kReadWait = 250ms;
constexpr double kFragmentSeconds = 0.1;

Unexpected<std::string> Failure(std::string why) {
    return Unexpected<std::string>(std::move(why));
}

}  // namespace

// The server's main loop, run here in the caller's thread, a context (the connection to
// the server) and the recording stream.
struct PulseConnection {
    pa_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;

    PulseConnection() : loop(pa_mainloop_new()) {}
    ~PulseConnection() {
        if (stream != nullptr) {
            pa_stream_disconnect(stream);
            pa_stream_unref(stream);
        }
        if (context != nullptr) {
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
        if (loop != nullptr) {
            pa_mainloop_free(loop);
        }
    }
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    // Runs the loop once, waiting at most wait for something to happen.
    void Iterate(Clock::duration wait) {
        const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(wait).count();
        if (pa_mainloop_prepare(loop, static_cast<int>(micros > 0 ? micros : 0)) < 0) {
            return;
        }
        pa_mainloop_poll(loop);
        pa_mainloop_dispatch(loop);
    }

    std::string LastError() const {
        return context != nullptr ? pa_strerror(pa_context_errno(context)) : "no sound server";
    }

    // Runs the loop until ready() says true (success) or false (failure), or the time is up.
    template <typename Ready>
    Expected<void, std::string> RunUntil(Ready ready, const char* waitingFor) {
        const auto deadline = Clock::now() + kAnswerTime;
        for (;;) {
            if (const std::optional<bool> done = ready()) {
                if (*done) {
                    return {};
                }
                return Failure(LastError());
            }
            const auto left = deadline - Clock::now();
            if (left <= Clock::duration::zero()) {
                return Failure(std::string("the sound server did not answer ") + waitingFor);
            }
            Iterate(left);
        }
    }

    Expected<void, std::string> Connect() {
        if (loop == nullptr) {
            return Failure("cannot start PulseAudio's main loop");
        }
        context = pa_context_new(pa_mainloop_get_api(loop), "selvano-cli");
        if (context == nullptr) {
            return Failure("cannot make a PulseAudio context");
        }
        // No server is started for us: a station's server is the session's, or none.
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            return Failure("no sound server (" + LastError() + ")");
        }
        auto connected = RunUntil(
            [&]() -> std::optional<bool> {
                switch (pa_context_get_state(context)) {
                    case PA_CONTEXT_READY:
                        return true;
                    case PA_CONTEXT_FAILED:
                    case PA_CONTEXT_TERMINATED:
                        return false;
                    default:
                        return std::nullopt;
                }
            },
            "the connection");
        if (!connected) {
            return Failure("no sound server (" + connected.error() + ")");
        }
        return {};
    }

    // Why the connection no longer hears, or nothing while it does.
    std::optional<std::string> Lost() const {
        if (pa_context_get_state(context) != PA_CONTEXT_READY) {
            return "the sound server went away (" + LastError() + ")";
        }
        if (pa_stream_get_state(stream) != PA_STREAM_READY) {
            return LastError();
        }
        return std::nullopt;
    }
};

PulseSoundSource::PulseSoundSource(std::string device) : device_(std::move(device)) {}

PulseSoundSource::~PulseSoundSource() = default;

std::string PulseSoundSource::Name() const {
    return device_.empty() ? "the default sound input" : device_;
}

Expected<SoundFormat, std::string> PulseSoundSource::Open() {
    Close();
    auto connection = std::make_unique<PulseConnection>();
    if (auto connected = connection->Connect(); !connected) {
        return Unexpected(connected.error());
    }
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, static_cast<std::uint32_t>(kPulseListenRate), 1};
    connection->stream = pa_stream_new(connection->context, "SELVANO-II beacon", &spec, nullptr);
    if (connection->stream == nullptr) {
        return Failure(connection->LastError());
    }
    pa_buffer_attr attributes;
    std::memset(&attributes, 0xFF, sizeof attributes);  // the server's choice for each...
    attributes.fragsize =                               // ...but how much it hands over at once
        static_cast<std::uint32_t>(kPulseListenRate * kFragmentSeconds) * sizeof(float);
    // The input named and no other: were it moved to another when it goes, the station
    // would go on hearing the wrong one without a word.
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
    if (pa_stream_connect_record(connection->stream, device_.empty() ? nullptr : device_.c_str(),
                                 &attributes, flags) < 0) {
        return Failure(connection->LastError());
    }
    pa_stream* stream = connection->stream;
    auto ready = connection->RunUntil(
        [&]() -> std::optional<bool> {
            switch (pa_stream_get_state(stream)) {
                case PA_STREAM_READY:
                    return true;
                case PA_STREAM_FAILED:
                case PA_STREAM_TERMINATED:
                    return false;
                default:
                    return std::nullopt;
            }
        },
        "to start recording");
    if (!ready) {
        return Unexpected(ready.error());
    }
    connection_ = std::move(connection);
    return SoundFormat{kPulseListenRate, SampleLayout{SampleKind::Float, 1}};
}

Expected<void, std::string> PulseSoundSource::Read(std::vector<std::byte>& bytes) {
    if (!connection_) {
        return Failure("not listening");
    }
    const std::size_t before = bytes.size();
    const auto deadline = Clock::now() + kReadWait;
    for (;;) {
        if (const auto lost = connection_->Lost()) {
            Close();
            return Failure(*lost);
        }
        const void* data = nullptr;
        std::size_t size = 0;
        while (pa_stream_peek(connection_->stream, &data, &size) == 0 && size > 0) {
            if (data != nullptr) {
                const auto* begin = static_cast<const std::byte*>(data);
                bytes.insert(bytes.end(), begin, begin + size);
            } else {
                // A hole: audio the server lost (an overrun) is heard as silence, so that
                // the times of what follows stay right.
                bytes.resize(bytes.size() + size, std::byte{0});
            }
            pa_stream_drop(connection_->stream);
        }
        const auto left = deadline - Clock::now();
        if (bytes.size() > before || left <= Clock::duration::zero()) {
            return {};
        }
        connection_->Iterate(left);
    }
}

void PulseSoundSource::Close() {
    connection_.reset();
}

namespace {

// Runs the connection's loop until the operation has ended.
Expected<void, std::string> Await(PulseConnection& connection, pa_operation* operation,
                                  const char* waitingFor) {
    if (operation == nullptr) {
        return Failure(connection.LastError());
    }
    auto done = connection.RunUntil(
        [&]() -> std::optional<bool> {
            if (pa_context_get_state(connection.context) != PA_CONTEXT_READY) {
                return false;
            }
            if (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) {
                return std::nullopt;
            }
            return true;
        },
        waitingFor);
    pa_operation_unref(operation);
    return done;
}

}  // namespace

Expected<std::vector<PulseInput>, std::string> ListPulseInputs() {
    PulseConnection connection;
    if (auto connected = connection.Connect(); !connected) {
        return Unexpected(connected.error());
    }
    std::string defaultName;
    auto info = Await(connection,
                      pa_context_get_server_info(
                          connection.context,
                          [](pa_context*, const pa_server_info* server, void* user) {
                              if (server != nullptr && server->default_source_name != nullptr) {
                                  *static_cast<std::string*>(user) = server->default_source_name;
                              }
                          },
                          &defaultName),
                      "with its settings");
    if (!info) {
        return Unexpected(info.error());
    }
    std::vector<PulseInput> inputs;
    auto listed =
        Await(connection,
              pa_context_get_source_info_list(
                  connection.context,
                  [](pa_context*, const pa_source_info* source, int end, void* user) {
                      if (end == 0 && source != nullptr) {
                          static_cast<std::vector<PulseInput>*>(user)->push_back(
                              {source->name,
                               source->description != nullptr ? source->description : "", false});
                      }
                  },
                  &inputs),
              "with its inputs");
    if (!listed) {
        return Unexpected(listed.error());
    }
    for (PulseInput& input : inputs) {
        input.isDefault = input.name == defaultName;
    }
    return inputs;
}

}  // namespace selvano
