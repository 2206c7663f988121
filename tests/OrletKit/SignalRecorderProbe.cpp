// Stands in for a command under `orlet run`: appends one line per signal it receives to FILE,
// naming the signal and who sent it ("INT from 1234", "INT from terminal"), and exits 0 on
// SIGTERM. With "interrupt-group" it first sends SIGINT to its whole process group.

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

namespace {

int out = -1;

// Only async-signal-safe calls: the line is put together by hand.
void record(int signal, siginfo_t* info, void*) {
    char line[64];
    std::size_t length = 0;
    const auto add = [&](const char* text) {
        for (; *text != '\0' && length < sizeof line; ++text) {
            line[length++] = *text;
        }
    };
    add(signal == SIGINT ? "INT" : signal == SIGQUIT ? "QUIT" : signal == SIGHUP ? "HUP" : "TERM");
    add(" from ");
    if (info->si_code == SI_KERNEL) {
        add("terminal");
    } else {
        char digits[16];
        std::size_t count = 0;
        for (unsigned value = static_cast<unsigned>(info->si_pid); count == 0 || value != 0;
             value /= 10) {
            digits[count++] = static_cast<char>('0' + value % 10);
        }
        while (count > 0 && length < sizeof line) {
            line[length++] = digits[--count];
        }
    }
    add("\n");
    [[maybe_unused]] const ssize_t written = ::write(out, line, length);
    if (signal == SIGTERM) {
        ::_exit(0);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [interrupt-group]\n", argv[0]);
        return 2;
    }
    out = ::open(argv[1], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (out < 0) {
        std::perror(argv[1]);
        return 2;
    }
    struct sigaction action {};
    action.sa_sigaction = record;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigfillset(&action.sa_mask);
    for (int signal : {SIGINT, SIGQUIT, SIGHUP, SIGTERM}) {
        ::sigaction(signal, &action, nullptr);
    }
    [[maybe_unused]] const ssize_t written = ::write(out, "ready\n", 6);
    if (argc > 2 && std::strcmp(argv[2], "interrupt-group") == 0) {
        ::kill(0, SIGINT);
    }
    for (;;) {
        ::pause();
    }
}
