// The X display agent of the Windows smoke test (see CMakeLists.txt).
//
//   quillmarsh_x11_agent PROGRAM [ARGS...]        (with DISPLAY set)
//
// Runs PROGRAM (wine64 and the smoke test) with QUILLMARSH_X11_AGENT=1 in its
// environment, its standard input and output connected to this program. Every
// line it writes goes to this program's output, except requests, lines that
// start with "x11> ", which are answered on its standard input with one line,
// "ok ..." or "error <why>":
//
//   move X Y          the pointer moves to screen position X, Y     -> ok
//   press, release    the left button goes down, up                 -> ok
//   window-at X Y     the innermost window under that position      -> ok ID X Y WIDTH HEIGHT, or none
//   capture X Y W H   what the screen shows in that rectangle       -> ok COUNT, then COUNT pixels
//                     as 32-bit opaque ARGB, little-endian, row by row
//
// The pointer and button events are made by the X server itself (XTEST), so
// they reach Wine's window as a user's would. Exits with PROGRAM's status.

#include "X11Input.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using quillmarsh::testing::ScreenRect;
using quillmarsh::testing::X11Input;

namespace
{
const std::string requestPrefix = "x11> ";

bool writeAll (int fd, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*> (data);

    while (size > 0)
    {
        const auto written = ::write (fd, bytes, size);

        if (written < 0)
            return false;

        bytes += written;
        size -= static_cast<size_t> (written);
    }

    return true;
}

class Agent
{
public:
    explicit Agent (int replyFd) : replies (replyFd) {}

    bool answer (const std::string& request)
    {
        std::istringstream words (request);
        std::string command;
        words >> command;
        int a = 0, b = 0, c = 0, d = 0;

        if (command == "move" && words >> a >> b)
        {
            input.moveTo (a, b);
            return reply ("ok");
        }

        if (command == "press" || command == "release")
        {
            if (command == "press")
                input.pressButton (1);
            else
                input.releaseButton (1);

            return reply ("ok");
        }

        if (command == "window-at" && words >> a >> b)
        {
            const auto window = input.windowAt (a, b);
            const auto rect = window != 0 ? input.screenRectOf (window) : std::nullopt;

            if (! rect.has_value())
                return reply ("none");

            return reply ("ok " + std::to_string (window) + " " + std::to_string (rect->x) + " "
                          + std::to_string (rect->y) + " " + std::to_string (rect->width) + " "
                          + std::to_string (rect->height));
        }

        if (command == "capture" && words >> a >> b >> c >> d)
        {
            const auto pixels = input.capture (ScreenRect { a, b, c, d });

            if (pixels.empty())
                return reply ("error the rectangle is not on the screen");

            return reply ("ok " + std::to_string (pixels.size()))
                   && writeAll (replies, pixels.data(), pixels.size() * sizeof (pixels[0]));
        }

        return reply ("error unknown request: " + request);
    }

private:
    bool reply (const std::string& line)
    {
        const auto withEnd = line + "\n";
        return writeAll (replies, withEnd.data(), withEnd.size());
    }

    X11Input input;
    int replies;
};

int exitStatusOf (pid_t child)
{
    int status = 0;

    while (waitpid (child, &status, 0) < 0)
        if (errno != EINTR)
            return 1;

    if (WIFEXITED (status))
        return WEXITSTATUS (status);

    return WIFSIGNALED (status) ? 128 + WTERMSIG (status) : 1;
}

int run (char** program)
{
    int toChild[2], fromChild[2];

    if (pipe (toChild) != 0 || pipe (fromChild) != 0)
    {
        std::perror ("x11 agent: pipe");
        return 1;
    }

    // Made before the child starts, so that a missing display fails at once.
    Agent agent (toChild[1]);
    const auto child = fork();

    if (child < 0)
    {
        std::perror ("x11 agent: fork");
        return 1;
    }

    if (child == 0)
    {
        dup2 (toChild[0], STDIN_FILENO);
        dup2 (fromChild[1], STDOUT_FILENO);

        for (const auto fd : { toChild[0], toChild[1], fromChild[0], fromChild[1] })
            close (fd);

        setenv ("QUILLMARSH_X11_AGENT", "1", 1);
        execvp (program[0], program);
        std::perror ("x11 agent: cannot run the program");
        _exit (127);
    }

    close (toChild[0]);
    close (fromChild[1]);

    std::string pending;
    char chunk[4096];
    auto answering = true;

    for (;;)
    {
        const auto got = ::read (fromChild[0], chunk, sizeof (chunk));

        if (got < 0 && errno == EINTR)
            continue;

        if (got <= 0)
            break;

        pending.append (chunk, static_cast<size_t> (got));

        for (auto end = pending.find ('\n'); end != std::string::npos; end = pending.find ('\n'))
        {
            auto line = pending.substr (0, end);
            pending.erase (0, end + 1);

            // The program runs on Windows' C runtime, which ends its lines with "\r\n".
            if (! line.empty() && line.back() == '\r')
                line.pop_back();

            if (line.compare (0, requestPrefix.size(), requestPrefix) == 0)
            {
                if (answering && ! agent.answer (line.substr (requestPrefix.size())))
                    answering = false;  // the program no longer reads its input
            }
            else
            {
                std::cout << line << '\n' << std::flush;
            }
        }
    }

    if (! pending.empty())
        std::cout << pending << '\n' << std::flush;

    close (fromChild[0]);
    close (toChild[1]);
    return exitStatusOf (child);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: " << argv[0] << " PROGRAM [ARGS...]\n";
        return 2;
    }

    // A program that stops reading its input must not end this one.
    std::signal (SIGPIPE, SIG_IGN);

    try
    {
        return run (argv + 1);
    }
    catch (const std::exception& e)
    {
        std::cerr << "x11 agent: " << e.what() << '\n';
        return 1;
    }
}
