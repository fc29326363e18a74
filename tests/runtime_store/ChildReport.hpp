#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

// Runs `work` in a child process (to limit it, or let it fail, without
// touching the test's own process) and returns the text it reports.
inline std::string reportFromChild(const std::function<std::string()>& work) {
    int pipeFd[2];
    if (pipe(pipeFd) != 0) return "no pipe";
    pid_t child = fork();
    if (child < 0) return "no child";
    if (child == 0) {
        close(pipeFd[0]);
        const std::string report = work();
        [[maybe_unused]] auto n = write(pipeFd[1], report.data(), report.size());
        _exit(0);
    }
    close(pipeFd[1]);
    std::string report;
    char buffer[512];
    ssize_t n;
    while ((n = read(pipeFd[0], buffer, sizeof buffer)) > 0) report.append(buffer, static_cast<size_t>(n));
    close(pipeFd[0]);
    waitpid(child, nullptr, 0);
    return report;
}
