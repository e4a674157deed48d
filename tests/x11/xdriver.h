// Driving programs in a private X server: the pieces the end-to-end tests and
// the real-frame benchmark both need (child processes, a private Xvfb, finding
// a program's window, typing keys into it and reading its pixels).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <X11/Xlib.h>

namespace xdriver {

double now();             // monotonic seconds
void pause_ms(double ms); // sleeps for ms milliseconds
std::string slurp(const std::string& path);  // a whole file; "" if unreadable

// ------------------------------------------------------------- processes

// The parent's environment with the given variables set (replaced if present).
std::vector<std::string> environment(const std::vector<std::pair<std::string, std::string>>& set);

// Starts argv (argv[0] a path, or a name looked up in PATH) with the
// environment env: stdin from /dev/null, stdout into out and stderr into err
// (one file if both are the same), every other descriptor closed but keep_fd.
// The child gets SIGKILL when this process ends, however that happens.
// Returns its pid, or -1 if fork failed.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& out, const std::string& err, int keep_fd = -1);

// Waits (polling, at most timeout seconds) for the child to end and reaps it;
// *status (if given) receives the waitpid status. False on timeout.
bool wait_exit(pid_t pid, double timeout, int* status);

// Ends a child: SIGTERM, up to 10 s for it to go, then SIGKILL; reaps it.
void end_child(pid_t pid);

// What /proc/<pid>/stat says about a process.
struct ProcStat {
    char state;            // 'R', 'S', 'Z', ...
    long minflt, majflt;   // page faults so far
    long utime, stime;     // CPU time so far, clock ticks
};
// False once the process is gone (or reaped).
bool read_proc_stat(pid_t pid, ProcStat* st);

// Creates (or empties) a file of size bytes and maps it shared, so that a
// preloaded library in a child can write into it; nullptr on failure.
void* map_file(const std::string& path, size_t size);

// -------------------------------------------------------------- X server

// A private Xvfb on a display number it picks itself (-displayfd), with the
// XTEST extension, X errors ignored rather than fatal and key auto-repeat off.
class XServer {
public:
    XServer() = default;
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    ~XServer() { stop(); }

    // xvfb: the program (a path, or a name looked up in PATH); screen: its
    // size and depth, e.g. "1280x1024x24"; log: where its output goes. Waits
    // at most 60 s for it. On failure the server is stopped and *why says why.
    bool start(const std::string& xvfb, const std::string& screen, const std::string& log,
               std::string* why);
    void stop();  // closes the connection and ends the server
    Display* dpy() const { return dpy_; }
    const std::string& name() const { return name_; }  // ":N"
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    Display* dpy_ = nullptr;
    std::string name_;
};

// --------------------------------------------------------------- windows

std::string window_title(Display* dpy, Window w);

// A program's top-level window: a viewable child of the root with the given
// title (and the program's pid where the toolkit sets _NET_WM_PID); 0 if none.
Window find_window(Display* dpy, const std::string& title, pid_t pid);

// One key stroke (press and release), with Shift held around it if asked.
struct Key {
    unsigned long keysym;
    bool shift;
};

// Gives the window the input focus and types the keys through XTEST, as fast
// as the server takes them.
void type_keys(Display* dpy, Window w, const std::vector<Key>& keys);

// Moves the pointer to (x, y) in the window and presses the left button
// there; then, for each further point, moves it there with the button held;
// then lets go. One point is a click, more are a drag.
void press_button(Display* dpy, Window w, const std::vector<std::pair<int, int>>& points);

// The top-left w x h pixels of a window on a 24-bit TrueColor screen, row by
// row, 3 bytes (r, g, b) a pixel; empty if the server cannot give them.
std::vector<uint8_t> capture_rgb(Display* dpy, Window win, int w, int h);

}  // namespace xdriver
