// The frames of a delivery of received lines, as the archive keeps them: every line that
// holds a frame and carries a reception time.
#pragma once

#include <string>
#include <vector>

#include "archive/archived_frame.h"
#include "reception/received_lines.h"

namespace selvano {

// callSign is this station's (empty when none is set).
std::vector<ArchivedFrame> ArchivedFramesOf(const ReceivedLines& lines,
                                            const std::string& callSign);

FrameSourceKind ArchiveSourceKind(ReceptionSourceKind kind);

}  // namespace selvano
