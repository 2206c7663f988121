#pragma once

#include "OrletKit/helper/Deadline.h"

#include <cstddef>
#include <iosfwd>
#include <string>

namespace orlet {

// Reads a hook's payload: one JSON value, bounded in size and in time. Reading stops as soon as
// the value is complete, so a writer that keeps its end of the pipe open costs nothing.
class HookInput {
public:
    enum class Outcome {
        complete,   ///< `text` holds the first value, or everything up to the end of input
        silent,     ///< nothing arrived before the deadline
        unfinished, ///< the value had not ended by the deadline
        tooLarge,   ///< more than the allowed bytes arrived before the value ended
    };

    struct Result {
        Outcome outcome = Outcome::complete;
        std::string text;

        bool operator==(const Result&) const = default;
    };

    static constexpr std::size_t maxBytes = 4 * 1024 * 1024;

    // From a descriptor, waiting at most until `deadline`.
    static Result read(int descriptor, const Deadline& deadline, std::size_t limit = maxBytes);
    // From a stream, which is trusted to end.
    static Result read(std::istream& in, std::size_t limit = maxBytes);
};

} // namespace orlet
