// A client of its own executable, so the server can name it by its path. With a socket path
// alone it connects once and stays until its standard input closes; with a count it opens that
// many connections, says "connected N" on standard output and stays until it is ended.
#include <cstdio>
#include <cstdlib>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

int connectTo(const char* path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        std::perror("connect");
        return -1;
    }
    return fd;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s <socket path> [connections]\n", argv[0]);
        return 2;
    }
    if (argc == 3) {
        const int count = std::atoi(argv[2]);
        for (int i = 0; i < count; ++i) {
            if (connectTo(argv[1]) < 0) {
                return 1;
            }
        }
        std::printf("connected %d\n", count);
        std::fflush(stdout);
        for (;;) {
            ::pause();
        }
    }
    const int fd = connectTo(argv[1]);
    if (fd < 0) {
        return 1;
    }
    char byte;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    ::close(fd);
    return 0;
}
