// Starts an Xvfb of its own on a free display: the server writes the number
// it took to a pipe (-displayfd), and ends with the program that started it.
#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

// What went wrong, or "" with the server's pid and its display (":N") set.
inline std::string StartXvfb(pid_t* pid, std::string* display)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return "pipe2: errno " + std::to_string(errno);
    pid_t const parent = getpid();
    *pid = fork();
    if (*pid < 0)
        return "fork: errno " + std::to_string(errno);
    if (*pid == 0) {
        // The server ends with the program, however that ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(1);
        int const out = open("/dev/null", O_WRONLY);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        // The pipe's end for the number, kept open across exec.
        if (fds[1] == 3)
            fcntl(3, F_SETFD, 0);
        else
            dup2(fds[1], 3);
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        if (left.count() <= 0 || poll(&p, 1, int(left.count())) <= 0 || read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    if (number.empty())
        return "Xvfb did not start (the Debian package xvfb)";
    *display = ":" + number;
    return "";
}
