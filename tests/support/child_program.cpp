/*
 * Ties a program's three standard streams to the test and gathers its output on a second thread.
 * The constructor forks and then starts that reader, which appends to two texts under the mutex
 * and wakes nextLine and finish through one condition variable. finish closes the input, waits for
 * the output to end, joins the reader and only then reaps the child; the destructor sends SIGKILL
 * first and takes the same path.
 */
#include "support/child_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace urna::test {

ChildProgram::ChildProgram(const std::vector<std::string>& argv, const std::string& folder) {
    int out[2], err[2], in[2];
    // Standard input is a socket, so that a line sent to a child that has ended fails instead of
    // raising SIGPIPE in the test.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0 ||
        socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0)
        throw std::runtime_error("pipe failed");
    // Made before the fork: the child of a program with threads must not allocate.
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid < 0)
        throw std::runtime_error("fork failed");
    if (m_pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A parent that ended before the prctl call sends no death signal any more; the changed
        // parent id shows it, and the child leaves.
        if (getppid() != parent)
            _exit(126);
        // The copies made by dup2 lose close-on-exec, so these three stay open in the new program
        // while the original descriptors close.
        dup2(in[1], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        if (!folder.empty() && chdir(folder.c_str()) != 0)
            _exit(126);
        execvp(args[0], args.data());
        _exit(127);
    }
    // With the write ends still open here, the reader would never see the end of the output.
    close(in[1]);
    close(out[1]);
    close(err[1]);
    m_input = in[0];
    m_reader = std::thread([this, out = out[0], err = err[0]] { readOutput(out, err); });
}

ChildProgram::~ChildProgram() {
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        finish();
    }
}

// Both pipes at once, so that a child that fills one while the other is read cannot stall.
void ChildProgram::readOutput(int out, int err) {
    pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    std::string* texts[2] = {&m_out, &m_err};
    for (int open = 2; open > 0;) {
        if (poll(fds, 2, -1) < 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[4096];
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                std::lock_guard lock(m_mutex);
                texts[i]->append(buffer, static_cast<size_t>(got));
            } else {
                close(fds[i].fd);
                // poll skips a negative descriptor, so the other pipe can be read on alone.
                fds[i].fd = -1;
                --open;
            }
            m_printed.notify_all();
        }
    }
    std::lock_guard lock(m_mutex);
    m_outputEnded = true;
    m_printed.notify_all();
}

bool ChildProgram::send(const std::string& line) {
    const std::string text = line + "\n";
    return m_input >= 0 && ::send(m_input, text.data(), text.size(), MSG_NOSIGNAL) ==
                               static_cast<ssize_t>(text.size());
}

std::optional<std::string> ChildProgram::nextLine(
    const std::function<bool(const std::string&)>& wanted) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        // Unfinished text is not a line: after "a\nbc" and the end of output this gives "a", then
        // std::nullopt, and "bc" appears only in finish's result.
        const size_t end = m_out.find('\n', m_lineStart);
        if (end != std::string::npos) {
            std::string line = m_out.substr(m_lineStart, end - m_lineStart);
            m_lineStart = end + 1;
            if (wanted(line))
                return line;
        } else if (m_outputEnded) {
            return std::nullopt;
        } else {
            m_printed.wait(lock);
        }
    }
}

void ChildProgram::closeInput() {
    if (m_input >= 0)
        close(m_input);
    m_input = -1;
}

ProgramRun ChildProgram::finish(std::chrono::seconds killAfter) {
    closeInput();
    {
        std::unique_lock lock(m_mutex);
        if (!m_printed.wait_for(lock, killAfter, [this] { return m_outputEnded; }))
            kill(m_pid, SIGKILL);
    }
    m_reader.join();
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
    ProgramRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The reader has been joined, so the texts can be moved without the mutex.
    run.out = std::move(m_out);
    run.err = std::move(m_err);
    return run;
}

}  // namespace urna::test
