// What one run of another program cost, for the benchmarks that time whole
// processes: wall and CPU time (user + system), in ms, and its largest
// resident set. Its standard output is thrown away; a run that fails is
// said so on standard error.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

struct Times {
    double wall, cpu;  // ms
    long peak_kb;      // the child's largest resident set
};

inline Times run(const std::vector<std::string>& args)
{
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        freopen("/dev/null", "w", stdout);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status;
    rusage u;
    wait4(pid, &status, 0, &u);
    double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fprintf(stderr, "%s failed\n", args[0].c_str());
    double cpu = (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
    return {wall, cpu, u.ru_maxrss};
}
