// The requests that share one received frame: one per server of the settings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "settings/share_settings.h"
#include "share/share_queue.h"
#include "share/sids_form.h"

namespace selvano {

// Whether url is one the program shares with: http:// or https:// and a host.
bool IsShareableUrl(std::string_view url);

// url as it may be shown: a password in it (https://user:password@host/) left out.
std::string WithoutPassword(std::string_view url);

// What keeps the settings from sharing, in words for the operator (keys not set, addresses
// that are not http or https); empty when sharing can start once switched on.
std::vector<std::string> ShareSetupProblems(const ShareSettings& settings);

// The station that settings describe; settings must be ready for sharing.
Station StationOf(const ShareSettings& settings);

// One request per server of settings; an address other than http or https gets none.
std::vector<ShareRequest> RequestsFor(const ReceivedFrame& frame, const ShareSettings& settings,
                                      std::string_view version);

}  // namespace selvano
