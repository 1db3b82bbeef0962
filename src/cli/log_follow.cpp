#include "cli/log_follow.h"

#include <cstdint>

#include "follow/log_follower.h"
#include "records/line_assembler.h"

namespace selvano::cli {

void FollowLog(const std::string& path, LogDecoder& decoder, OutputBuffer& out,
               const std::function<void()>& wait, std::string& error) {
    LogFollower follower(path);
    LineAssembler lines;
    std::uint64_t lineNumber = 0;
    for (;;) {
        LogFollower::Update update = follower.Poll();
        switch (update.change) {
            case LogFollower::Change::Gone:
                out.Flush();
                error = update.error;
                return;
            case LogFollower::Change::Restarted:
                lines.Reset();
                lineNumber = 0;
                [[fallthrough]];
            case LogFollower::Change::Appended:
                lines.Feed(update.text, [&](std::string_view line) {
                    decoder.DecodeLine(line, path, ++lineNumber);
                });
                out.Flush();
                break;
            case LogFollower::Change::None:
                break;
        }
        wait();
    }
}

}  // namespace selvano::cli
