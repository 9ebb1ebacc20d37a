#include "platform/ChildProcess.h"

#include "foundation/FilePaths.h"
#include "foundation/Trace.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// GTK helpers otherwise try to start a session bus for their settings and
// warn about it on every call.
char const kSettingsBackend[] = "GSETTINGS_BACKEND=memory";

// The program's environment plus the settings line above.
std::vector<char*> ChildEnvironment()
{
    std::vector<char*> env;
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, "GSETTINGS_BACKEND=", 18) != 0)
            env.push_back(*e);
    env.push_back(const_cast<char*>(kSettingsBackend));
    env.push_back(nullptr);
    return env;
}

// Where a child asked to start in folder starts: there, or in the user's
// home folder when folder is empty, gone or the resources folder.
std::string ChildStartFolder(std::string const& folder)
{
    struct stat st;
    if (!folder.empty() && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
        !IsResourcesFolder(folder.c_str()))
        return folder;
    return GetHomeFolder().str();
}

// Spawns the child in folder, with its standard output on outFd's pipe when
// outFd is given. Returns its pid, or -1.
pid_t Spawn(std::vector<std::string> const& argv, std::string const& folder, int* outFd)
{
    if (argv.empty())
        return -1;
    std::vector<char*> args;
    for (auto const& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    int fds[2] = {-1, -1};
    if (outFd && pipe2(fds, O_CLOEXEC) != 0) {
        CX_Trace("Cannot start %s: %s", argv[0].c_str(), std::strerror(errno));
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outFd)
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::string const start = ChildStartFolder(folder);
    posix_spawn_file_actions_addchdir_np(&actions, start.c_str());
    std::vector<char*> env = ChildEnvironment();
    pid_t pid = -1;
    int const err = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (outFd) {
        close(fds[1]);
        *outFd = fds[0];
    }
    if (err != 0) {
        CX_Trace("Cannot start %s: %s", argv[0].c_str(), std::strerror(err));
        if (outFd) {
            close(fds[0]);
            *outFd = -1;
        }
        return -1;
    }
    return pid;
}

int WaitFor(pid_t pid, char const* name)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            CX_Trace("Lost %s: %s", name, std::strerror(errno));
            return -1;
        }
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    CX_Trace("%s ended abnormally (status %d)", name, status);
    return -1;
}

} // namespace

int RunChildProcess(std::vector<std::string> const& argv, std::string* out, std::string const& folder)
{
    int fd = -1;
    pid_t const pid = Spawn(argv, folder, out ? &fd : nullptr);
    if (pid < 0)
        return -1;
    if (out) {
        out->clear();
        char chunk[4096];
        for (;;) {
            ssize_t const n = read(fd, chunk, sizeof chunk);
            if (n > 0)
                out->append(chunk, static_cast<size_t>(n));
            else if (n == 0 || errno != EINTR)
                break;
        }
        close(fd);
    }
    return WaitFor(pid, argv[0].c_str());
}

bool StartChildProcess(std::vector<std::string> const& argv, std::string const& folder,
                       std::function<void(int status)> ended)
{
    pid_t const pid = Spawn(argv, folder, nullptr);
    if (pid < 0)
        return false;
    std::string name = argv[0];
    std::thread([pid, name, ended = std::move(ended)] {
        int const status = WaitFor(pid, name.c_str());
        if (ended)
            ended(status);
    }).detach();
    return true;
}
