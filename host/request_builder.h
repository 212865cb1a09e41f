// The stand-in host's search request: the position and moves checked with the engine's own
// rules before anything is sent, then written in the host's record.
#pragma once

#include <string>

#include "adapter/host/host_records.h"
#include "host/host_arguments.h"

namespace varnek::host {

// Fills request from the arguments; answers an empty text, or the reason naming the bad FEN
// or the first bad move (request then unusable).
std::string buildRequest(const HostArguments& arguments, adapter::ThinkRequest& request);

// A coordinate move text (e7e8q) as the request's move word, or 0 when it is not one.
adapter::RequestMove requestMoveWord(const std::string& text);

}  // namespace varnek::host
