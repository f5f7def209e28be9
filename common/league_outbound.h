// Handing files to the mailer: the BinkleyTerm-style outbound that binkd,
// Synchronet's BinkIT and Mystic's mailer read. A file is sent by listing
// it in the destination's file list ("NNNNnnnn.flo", see league_address.h)
// with a "^" in front (the mailer removes the file once it is sent). The
// list is changed only while this program holds the destination's busy
// flag ("NNNNnnnn.bsy"), which the mailers take for their own sessions.
#pragma once

#include <string>

#include "common/league_config.h"
#include "platform/files/host_files.h"

namespace common {

// How long a send waits for a mailer's session with the destination to
// end before it gives up.
inline constexpr int kBusyWaitMs = 10000;

// Lists `file` (an absolute path) for `to`. Lines of the list that name a
// file whose path starts with `supersedes` (when given) are dropped and
// their files removed first: a newer packet replaces one the mailer has not
// sent yet. False with `problem` when the outbound cannot be changed.
bool QueueForMailer(const LeagueConfig& config, const FtnAddress& to, const std::string& file,
                    const std::string& supersedes, std::string& problem, int busyWaitMs = kBusyWaitMs);
// The same for a destination whose files are `baseName`.* of the open
// directory `outbound` (as OutboundBase names them): a hub sends to all its
// members with each outbound directory opened once.
bool QueueInOutbound(const platform::DirectoryHandle& outbound, const std::string& baseName,
                     const std::string& file, const std::string& supersedes, std::string& problem,
                     int busyWaitMs = kBusyWaitMs);

}  // namespace common
