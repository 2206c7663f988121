#include "OrletKit/helper/HookInput.h"

#include "OrletKit/helper/JsonValueScanner.h"

#include <algorithm>
#include <cerrno>
#include <istream>
#include <optional>
#include <poll.h>
#include <unistd.h>

namespace orlet {
namespace {

constexpr std::size_t chunk = 65536;

// Takes what a read brought in; the finished result once the value is complete or too large.
std::optional<HookInput::Result> take(std::string& input, std::size_t before,
                                      JsonValueScanner& scanner, std::size_t limit) {
    const std::string_view fresh = std::string_view(input).substr(before);
    if (const std::optional<std::size_t> end = scanner.scan(fresh); end && *end <= limit) {
        input.resize(*end);
        return HookInput::Result{HookInput::Outcome::complete, std::move(input)};
    }
    if (input.size() > limit) {
        return HookInput::Result{HookInput::Outcome::tooLarge, {}};
    }
    return std::nullopt;
}

} // namespace

HookInput::Result HookInput::read(int descriptor, const Deadline& deadline, std::size_t limit) {
    // A terminal is no hook: nobody is going to type a payload.
    if (::isatty(descriptor)) {
        return {};
    }
    JsonValueScanner scanner;
    std::string input;
    for (;;) {
        // A writer that trickles bytes must not keep us past the deadline either.
        pollfd ready{descriptor, POLLIN, 0};
        const int polled =
            deadline.passed() ? 0 : ::poll(&ready, 1, deadline.remainingMilliseconds());
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled <= 0) {
            return {input.empty() ? Outcome::silent : Outcome::unfinished, {}};
        }
        // One byte past the limit tells a payload of exactly the limit from a larger one.
        const std::size_t before = input.size();
        input.resize(before + std::min(chunk, limit + 1 - before));
        const ssize_t count = ::read(descriptor, input.data() + before, input.size() - before);
        const int error = errno;
        input.resize(before + static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
        if (count < 0 && (error == EINTR || error == EAGAIN)) {
            continue;
        }
        if (count <= 0) {
            return {Outcome::complete, std::move(input)};
        }
        if (std::optional<Result> result = take(input, before, scanner, limit)) {
            return std::move(*result);
        }
    }
}

HookInput::Result HookInput::read(std::istream& in, std::size_t limit) {
    JsonValueScanner scanner;
    std::string input;
    while (in) {
        const std::size_t before = input.size();
        input.resize(before + std::min(chunk, limit + 1 - before));
        in.read(input.data() + before, static_cast<std::streamsize>(input.size() - before));
        input.resize(before + static_cast<std::size_t>(in.gcount()));
        if (std::optional<Result> result = take(input, before, scanner, limit)) {
            return std::move(*result);
        }
    }
    return {Outcome::complete, std::move(input)};
}

} // namespace orlet
