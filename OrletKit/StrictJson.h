#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace orlet {

// Reads a JSON text that is to be written back, refusing what a rewrite would not carry over:
// a key given twice in one object (only one would stay) and a number whose exact value a double
// cannot hold (it would be written back rounded).
class StrictJson {
public:
    enum class Fault { none, invalid, commented, duplicateKey, inexactNumber };

    struct Parsed {
        nlohmann::json value; ///< discarded unless `fault` is none
        Fault fault = Fault::none;
        std::string detail; ///< the duplicate key, or the number as written
    };

    // `commented` is reported for a text that is valid once its comments are ignored.
    static Parsed parse(std::string_view text);

    // Whether two JSON number texts stand for the same decimal value ("1e2" and "100.0" do).
    static bool sameNumber(std::string_view a, std::string_view b);
};

} // namespace orlet
