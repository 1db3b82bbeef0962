#include "station/station_listening.h"

#include <chrono>
#include <cmath>
#include <optional>
#include <vector>

#include "audio/recording_start_time.h"
#include "listen/live_hearing.h"
#include "receiver/frame_grammar.h"

namespace selvano {

namespace {

using namespace std::chrono_literals;

// A missing input is looked for again this often: it comes back within a second of its
// return, and looking costs next to nothing.
constexpr auto kLookAgain = 1s;

double UnixSeconds(ReceptionTime time) {
    return std::chrono::duration<double>(time.time_since_epoch()).count();
}

ReceptionTime TimeOf(double unixSeconds) {
    return ReceptionTime(std::chrono::milliseconds(std::llround(unixSeconds * 1000)));
}

std::string Utc(double unixSeconds) {
    return FormatUtc(std::chrono::floor<std::chrono::seconds>(TimeOf(unixSeconds)));
}

std::string Degrees(double degrees) {
    return std::to_string(static_cast<int>(std::lround(degrees)));
}

enum class HearingOutcome { Stopped, PassOver, Gone };

class Hearing {
  public:
    // header: the frame header heard before, if any, which this hearing expects and, once
    // its frames have taught or confirmed it, updates.
    Hearing(StationListening& listening, const SoundFormat& format,
            const std::optional<orbit::Pass>& pass, std::uint64_t& lineNumber, std::string& header)
        : l_(listening),
          hearing_(format.sampleRate, format.layout, header),
          header_(header),
          pass_(pass),
          lineNumber_(lineNumber) {
        if (pass_ && l_.passAudio != nullptr) {
            l_.passAudio->Begin(TimeOf(pass_->start.unixSeconds), l_.clock.Now(),
                                format.sampleRate);
        }
    }

    // Hears the input until the stop, the pass's end or the input's loss; why for a loss.
    HearingOutcome Run(ReceptionTime until, std::string& why) {
        const auto stop = [&] { return l_.stopRequested && l_.stopRequested(); };
        std::vector<std::byte> bytes;
        for (;;) {
            if (stop()) {
                return End(HearingOutcome::Stopped);
            }
            if (l_.clock.Now() >= until) {
                return End(HearingOutcome::PassOver);
            }
            bytes.clear();
            if (auto read = l_.source.Read(bytes); !read) {
                why = read.error();
                return End(HearingOutcome::Gone);
            }
            hearing_.Hear(bytes, l_.clock.Now());
            if (pass_ && l_.passAudio != nullptr) {
                l_.passAudio->Write(hearing_.LastSamples());
            }
            Decode(hearing_.TakeLines());
            if (l_.afterRead) {
                l_.afterRead();
            }
        }
    }

  private:
    HearingOutcome End(HearingOutcome outcome) {
        if (outcome != HearingOutcome::Gone) {
            l_.source.Close();
        }
        const ReceptionTime now = l_.clock.Now();
        hearing_.Finish(now);
        std::vector<HeardLine> last = hearing_.TakeLines();
        Decode(last);
        // A frame still being keyed when the hearing ended comes out cut short, as text that
        // starts like a frame: it is said to be lost rather than passed over in silence.
        if (const std::string learned = hearing_.LearnedHeader(); !learned.empty()) {
            header_ = learned;
        }
        const std::string& header = header_.empty() ? heardHeader_ : header_;
        for (const HeardLine& heard : last) {
            if (!heard.line.is_frame && !header.empty() && heard.line.text.starts_with(header)) {
                l_.tell("the frame being heard when the listening ended is lost: only '" +
                        heard.line.text + "' of it was heard");
            }
        }
        if (pass_ && l_.passAudio != nullptr) {
            l_.passAudio->End(now);
        }
        if (l_.afterRead) {
            l_.afterRead();
        }
        return outcome;
    }

    void Decode(const std::vector<HeardLine>& lines) {
        const std::string name = l_.source.Name();
        for (const HeardLine& heard : lines) {
            LineOrigin origin;
            origin.receivedUtc = heard.received;
            origin.confidence = heard.line.confidence;
            if (pass_ && l_.schedule != nullptr) {
                if (const auto sky = l_.schedule->SkyAt(UnixSeconds(heard.received))) {
                    origin.sky = FrameSky{TimeOf(pass_->start.unixSeconds), sky->azimuthDeg,
                                          sky->elevationDeg};
                }
            }
            l_.decoder.DecodeLine(heard.line.text, name, ++lineNumber_, origin);
            if (heard.line.is_frame) {
                heardHeader_ =
                    heard.line.text.substr(0, static_cast<std::size_t>(FrameHeaderLength()));
            }
        }
    }

    StationListening& l_;
    LiveHearing hearing_;
    std::string& header_;
    std::optional<orbit::Pass> pass_;
    std::uint64_t& lineNumber_;
    std::string heardHeader_;  // of the frames this hearing decoded
};

}  // namespace

ListeningEnd ListenAsStation(StationListening& l) {
    const auto stop = [&] { return l.stopRequested && l.stopRequested(); };
    std::uint64_t lineNumber = 0;
    std::string header;    // the frame header the hearings have learned
    bool missing = false;  // the input was told missing and has not come back since
    double toldWaitFor = 0;
    double toldPass = 0;
    while (!stop()) {
        std::optional<orbit::Pass> pass;
        ReceptionTime until = ReceptionTime::max();
        if (l.schedule != nullptr) {
            if (l.beforeSchedule) {
                l.beforeSchedule();
            }
            const ReceptionTime now = l.clock.Now();
            const auto next = l.schedule->PassFrom(UnixSeconds(now));
            if (!next) {
                l.tell("cannot predict the satellite's passes: " + next.error());
                return ListeningEnd::ScheduleFailed;
            }
            const double start = next->start.unixSeconds;
            if (TimeOf(start) > now) {
                if (toldWaitFor != start) {
                    l.tell("next pass from " + Utc(start) + " to " + Utc(next->end.unixSeconds) +
                           ", highest " + Degrees(next->highest.elevationDeg) +
                           " deg: listening then");
                    toldWaitFor = start;
                }
                l.clock.WaitUntil(TimeOf(start), stop);
                continue;
            }
            pass = *next;
            until = TimeOf(next->end.unixSeconds);
            if (toldPass != start) {
                l.tell("pass under way since " + Utc(start) + ", until " +
                       Utc(next->end.unixSeconds));
                toldPass = start;
            }
        }
        const auto format = l.source.Open();
        if (!format) {
            if (!missing) {
                l.tell("cannot listen to '" + l.source.Name() + "': " + format.error() +
                       "; waiting for it");
                missing = true;
            }
            l.clock.WaitUntil(std::min(l.clock.Now() + kLookAgain, until), stop);
            continue;
        }
        l.tell(missing ? "'" + l.source.Name() + "' is back: listening again"
                       : "listening to '" + l.source.Name() + "'");
        missing = false;
        std::string why;
        Hearing hearing(l, *format, pass, lineNumber, header);
        switch (hearing.Run(until, why)) {
            case HearingOutcome::Gone:
                l.tell("'" + l.source.Name() + "' has gone (" + why +
                       "); waiting for it to come back");
                missing = true;
                break;
            case HearingOutcome::PassOver:
                l.tell("the pass is over");
                break;
            case HearingOutcome::Stopped:
                break;
        }
    }
    return ListeningEnd::Stopped;
}

}  // namespace selvano
