#pragma once

#include <future>
#include <system_error>

// Work that runs on a thread of its own beside the caller's, for the caller to
// wait for with get() (or the future's destruction). When no thread can be
// started, it runs on the caller's thread at get(): slower, never lost.
template <typename Function>
auto runBeside(const Function& function) -> std::future<decltype(function())>
{
    try {
        return std::async(std::launch::async, function);
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, function);
    }
}
