#include "cli/log_follow.h"

#include <cerrno>
#include <cstdint>

#include "cli/output_error.h"
#include "follow/log_follower.h"
#include "records/line_assembler.h"

namespace selvano::cli {

void FollowLog(const std::string& path, LogDecoder& decoder, OutputBuffer& out,
               const std::function<void()>& wait, std::string& error) {
    LogFollower follower(path);
    LineAssembler lines;
    std::uint64_t lineNumber = 0;
    const auto decode = [&](std::string_view line) {
        decoder.DecodeLine(line, path, ++lineNumber);
    };
    errno = 0;
    if (!out.Flush()) {  // the header, or whatever came before
        error = CannotWriteOutput(errno);
        return;
    }
    for (;;) {
        for (bool more = true; more;) {
            LogFollower::Update update = follower.Poll();
            more = update.more;
            switch (update.change) {
                case LogFollower::Change::Gone:
                    lines.Finish(decode);  // no line end will come any more
                    out.Flush();
                    error = update.error;
                    return;
                case LogFollower::Change::Restarted:
                    lines.Finish(decode);  // the last line of the text before, as it stands
                    lineNumber = 0;
                    [[fallthrough]];
                case LogFollower::Change::Appended:
                    lines.Feed(update.text, decode);
                    break;
                case LogFollower::Change::None:
                    break;
            }
        }
        errno = 0;
        if (!out.Flush()) {
            error = CannotWriteOutput(errno);
            return;
        }
        wait();
    }
}

}  // namespace selvano::cli
