#include "quality_table.h"

#include <algorithm>
#include <sstream>

namespace selvano {

int CountExact(const std::vector<std::string>& sent, std::vector<std::string> heard) {
    int exact = 0;
    for (const std::string& frame : sent) {
        const auto match = std::find(heard.begin(), heard.end(), frame);
        if (match != heard.end()) {
            heard.erase(match);
            ++exact;
        }
    }
    return exact;
}

std::vector<std::string> Words(const std::string& text) {
    std::istringstream stream(text);
    std::vector<std::string> words;
    for (std::string word; stream >> word;) {
        words.push_back(word);
    }
    return words;
}

std::optional<double> HalfwaySnr(const std::vector<double>& snr, const std::vector<double>& share) {
    for (std::size_t i = 0; i < snr.size(); ++i) {
        if (share[i] >= 0.5) {
            if (i == 0) {
                return snr[0];
            }
            const double t = (0.5 - share[i - 1]) / (share[i] - share[i - 1]);
            return snr[i - 1] + t * (snr[i] - snr[i - 1]);
        }
    }
    return std::nullopt;
}

}  // namespace selvano
