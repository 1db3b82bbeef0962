#pragma once

#include <string>
#include <string_view>

namespace selvano {

// The escaped form of the text last asked for: every row repeats the name of its input, and
// escaping it once per input instead of once per row saves a scan of it per row.
class LastEscaped {
  public:
    // escape(out, text) appends the escaped form of text to out.
    template <typename Escape>
    const std::string& Of(std::string_view text, Escape&& escape) {
        if (!known_ || text != text_) {
            text_.assign(text);
            escaped_.clear();
            escape(escaped_, text);
            known_ = true;
        }
        return escaped_;
    }

  private:
    std::string text_;
    std::string escaped_;
    bool known_ = false;
};

}  // namespace selvano
