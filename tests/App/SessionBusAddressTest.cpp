/*
 * Parameterised test of SessionBusAddress::fallback. The function yields a unix socket address
 * only when the given bus address is empty, and each case is named from its sentence.
 */
#include "App/SessionBusAddress.h"

#include "TestNames.h"

#include <gtest/gtest.h>

namespace orlet {
namespace {

struct AddressCase {
    const char* sentence;
    const char* given; ///< DBUS_SESSION_BUS_ADDRESS
    const char* runtimeFolder;
    std::optional<QByteArray> expected;
};

class SessionBusAddresses : public testing::TestWithParam<AddressCase> {};

TEST_P(SessionBusAddresses, NameThePerUserSocketOnlyWhenTheEnvironmentNamesNoBus) {
    const AddressCase& c = GetParam();
    // When the runtime folder is empty, the third argument, 1234, is the number that appears in
    // "/run/user/1234/bus".
    EXPECT_EQ(SessionBusAddress::fallback(c.given, c.runtimeFolder, 1234), c.expected);
}

// The last case shows a space, a comma and an equals sign escaped as %20, %2c and %3d, in
// lowercase hex.
INSTANTIATE_TEST_SUITE_P(
    App, SessionBusAddresses,
    testing::Values(AddressCase{"a named bus is kept", "unix:path=/run/user/1000/bus",
                                "/run/user/1000", std::nullopt},
                    AddressCase{"without one the socket of the runtime folder", "",
                                "/run/user/1000", QByteArray("unix:path=/run/user/1000/bus")},
                    AddressCase{"without a runtime folder the user's standard one", "", "",
                                QByteArray("unix:path=/run/user/1234/bus")},
                    AddressCase{"characters an address cannot carry are escaped", "",
                                "/tmp/my run,x=1",
                                QByteArray("unix:path=/tmp/my%20run%2cx%3d1/bus")}),
    test::SentenceName());

} // namespace
} // namespace orlet
