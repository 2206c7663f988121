/*
 * Checks a JSON text that is to be rewritten before it is parsed into a value. A SAX pass stops at
 * the first fault it finds: a syntax error, a repeated key within one object, or a float whose
 * written text does not name the same value as the double it parses to. Only a text with no fault
 * is parsed into a value; a syntax error is checked once more with comments ignored, to tell a
 * commented file from a broken one. Exactness is judged by reducing both the written text and the
 * double's own dump to sign, significant digits and decimal exponent, then comparing them.
 */
#include "OrletKit/StrictJson.h"

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

namespace orlet {
namespace {

using nlohmann::json;

// A decimal as 0.digits x 10^exponent, digits without leading or trailing zeros; zero has none.
struct Decimal {
    bool negative = false;
    std::string digits;
    // The power of ten. For example "12.50" collects digits "1250" with the point after two
    // digits; the trailing zero goes, leaving digits "125" and exponent 2, that is 0.125 x 10^2.
    long long exponent = 0;
    bool operator==(const Decimal&) const = default;
};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Returns nothing for anything but a plain number: a stray character, a second '.', an 'e' with no
// digits after it, or no mantissa digits at all.
std::optional<Decimal> decimal(std::string_view text) {
    Decimal result;
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        result.negative = text[at] == '-';
        ++at;
    }
    std::optional<long long> integerDigits;
    for (; at < text.size() && text[at] != 'e' && text[at] != 'E'; ++at) {
        if (text[at] == '.' && !integerDigits) {
            integerDigits = static_cast<long long>(result.digits.size());
        } else if (isDigit(text[at])) {
            result.digits += text[at];
        } else {
            return std::nullopt;
        }
    }
    long long exponent = 0;
    if (at < text.size()) {
        ++at;
        bool negativeExponent = false;
        if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
            negativeExponent = text[at] == '-';
            ++at;
        }
        if (at == text.size()) {
            return std::nullopt;
        }
        // Clamping keeps exponent * 10 from overflowing a long long when the exponent has many
        // digits.
        constexpr long long ceiling = 1'000'000'000'000'000LL; // far beyond any double
        for (; at < text.size(); ++at) {
            if (!isDigit(text[at])) {
                return std::nullopt;
            }
            exponent = std::min(ceiling, exponent * 10 + (text[at] - '0'));
        }
        if (negativeExponent) {
            exponent = -exponent;
        }
    }
    if (result.digits.empty()) {
        return std::nullopt;
    }
    // Without a '.', every digit lies before the point. For "0.0050" the digits are "00050" and
    // the point is 1; dropping three leading zeros moves the point to -2 and the trailing zero
    // goes, giving digits "5" and exponent -2, that is 0.5 x 10^-2.
    long long point = integerDigits.value_or(static_cast<long long>(result.digits.size()));
    const std::size_t leading =
        std::min(result.digits.find_first_not_of('0'), result.digits.size());
    result.digits.erase(0, leading);
    point -= static_cast<long long>(leading);
    // When every digit was a zero, the first erase already emptied the string; find_last_not_of
    // then gives npos, npos + 1 wraps to 0, and this erase does nothing.
    result.digits.erase(result.digits.find_last_not_of('0') + 1);
    if (result.digits.empty()) {
        return Decimal{}; // the sign of zero is not a value of its own here
    }
    result.exponent = point + exponent;
    return result;
}

// Each callback accepts the value, except the ones that spot a fault. Those return false through
// refuse, which stops the parse, so fault and detail always describe the first fault only.
class Scrutiny : public nlohmann::json_sax<json> {
public:
    StrictJson::Fault fault = StrictJson::Fault::none;
    std::string detail;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    // Compares the number as written with the dump of its parsed double. "0.1" dumps as 0.1 and
    // passes, while "0.10000000000000000001" also parses to 0.1 and is refused.
    bool number_float(number_float_t value, const string_t& text) override {
        if (StrictJson::sameNumber(text, json(value).dump())) {
            return true;
        }
        return refuse(StrictJson::Fault::inexactNumber, text);
    }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    // One key set per open object, so the same key in sibling or nested objects is accepted; only
    // a repeat inside one object is refused.
    bool start_object(std::size_t) override {
        keys_.emplace_back();
        return true;
    }
    bool key(string_t& key) override {
        if (!keys_.back().insert(key).second) {
            return refuse(StrictJson::Fault::duplicateKey, key);
        }
        return true;
    }
    bool end_object() override {
        keys_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    // Every other error id counts as invalid; parse then decides whether the text is only
    // commented.
    bool parse_error(std::size_t, const std::string& token,
                     const nlohmann::detail::exception& error) override {
        // 406: a number beyond the range of a double.
        return refuse(
            error.id == 406 ? StrictJson::Fault::inexactNumber : StrictJson::Fault::invalid, token);
    }

private:
    bool refuse(StrictJson::Fault why, const std::string& what) {
        fault = why;
        detail = what;
        return false;
    }

    std::vector<std::set<std::string>> keys_;
};

} // namespace

// The full parse runs only when the SAX pass found no fault, so a refused text yields a discarded
// value and never a partly read one.
StrictJson::Parsed StrictJson::parse(std::string_view text) {
    Scrutiny scrutiny;
    json::sax_parse(text, &scrutiny);
    Parsed parsed;
    if (scrutiny.fault == Fault::invalid) {
        parsed.value = json(json::value_t::discarded);
        // With its second argument true, accept ignores comments. A text it accepts failed only
        // because of its comments.
        parsed.fault = json::accept(text, true) ? Fault::commented : Fault::invalid;
        return parsed;
    }
    if (scrutiny.fault != Fault::none) {
        parsed.value = json(json::value_t::discarded);
        parsed.fault = scrutiny.fault;
        parsed.detail = std::move(scrutiny.detail);
        return parsed;
    }
    // allow_exceptions is false: on error this parse returns a discarded value rather than
    // throwing.
    parsed.value = json::parse(text, nullptr, false);
    return parsed;
}

// False whenever a is not a number text, even when b is not one either.
bool StrictJson::sameNumber(std::string_view a, std::string_view b) {
    const std::optional<Decimal> left = decimal(a);
    return left && left == decimal(b);
}

} // namespace orlet
