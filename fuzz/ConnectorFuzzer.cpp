// Whatever a tool's settings file holds, connecting either refuses and leaves it byte for byte,
// or connects; a file without Orlet's entries then comes back byte for byte on every disconnect,
// its copy never holds Orlet's entries, and a text the strict reading accepts survives being
// written back. The first byte picks the tool, the rest is the file.
#include "OrletKit/AtomicFile.h"
#include "OrletKit/Connector.h"
#include "OrletKit/StrictJson.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using orlet::AtomicFile;
using orlet::Connector;

// One home for the whole run, in memory where the system has it.
const fs::path& home() {
    static const fs::path path = [] {
        std::string pattern = (fs::exists("/dev/shm") ? "/dev/shm" : "/tmp");
        pattern += "/orlet-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        return fs::path(pattern);
    }();
    return path;
}

void check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

void strictReadingRoundTrips(std::string_view text) {
    const orlet::StrictJson::Parsed parsed = orlet::StrictJson::parse(text);
    if (parsed.fault != orlet::StrictJson::Fault::none) {
        return;
    }
    const orlet::StrictJson::Parsed again = orlet::StrictJson::parse(parsed.value.dump());
    check(again.fault == orlet::StrictJson::Fault::none && again.value == parsed.value);
}

void cycles(const Connector& connector, const std::string& text) {
    const fs::path file = home() / connector.configPath();
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    // A file that disconnecting leaves alone holds nothing of Orlet's.
    try {
        connector.disconnect(Connector::Home{home()});
    } catch (const Connector::Failure&) {
        check(AtomicFile::read(file) == text);
        return;
    }
    if (AtomicFile::read(file) != text) {
        return;
    }
    for (int cycle = 0; cycle < 2; ++cycle) {
        try {
            connector.connect("/opt/it's here/orlet", Connector::Home{home()});
        } catch (const Connector::Failure&) {
            check(AtomicFile::read(file) == text);
            return;
        }
        check(connector.isConnected(Connector::Home{home()}));
        check(AtomicFile::read(file.string() + ".orlet-backup") == text);
        connector.disconnect(Connector::Home{home()});
        check(AtomicFile::read(file) == text);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const auto all = Connector::allCases();
    const Connector& connector = all[data[0] % all.size()];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    strictReadingRoundTrips(text);
    cycles(connector, text);
    for (const fs::directory_entry& entry : fs::directory_iterator(home())) {
        fs::remove_all(entry.path());
    }
    return 0;
}
