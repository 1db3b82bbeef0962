// A frame writer that writes through another and hands each whole frame to a tap as well:
// how archiving and sharing see the frames a run decodes without changing what it prints.
#pragma once

#include <functional>
#include <utility>

#include "records/frame_writer.h"

namespace selvano {

class TappedFrameWriter final : public FrameWriter {
  public:
    TappedFrameWriter(FrameWriter& inner, std::function<void(const DecodedFrame&)> tap)
        : inner_(inner), tap_(std::move(tap)) {}

    void Begin(std::string& out) override { inner_.Begin(out); }
    void AppendHead(std::string& out, std::string_view file, std::uint64_t line,
                    std::uint64_t frame, std::string_view raw) override {
        inner_.AppendHead(out, file, line, frame, raw);
    }
    void AppendField(std::string& out, const FrameField& field, std::optional<double> value,
                     bool suspect) override {
        inner_.AppendField(out, field, value, suspect);
    }
    // The frame is written first, so that what the tap does with it never holds back the
    // output.
    void AppendTail(std::string& out, const DecodedFrame& frame) override {
        inner_.AppendTail(out, frame);
        tap_(frame);
    }

  private:
    FrameWriter& inner_;
    std::function<void(const DecodedFrame&)> tap_;
};

}  // namespace selvano
