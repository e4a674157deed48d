/*
 * Implements the helpers that xdriver.h declares for running programs under a private X server.
 * XServer::start uses environment and spawn to launch Xvfb, reads back the display number it
 * writes to a pipe, and then opens a connection with XTEST checked and auto-repeat off.
 * find_window, type_keys, press_button and capture_rgb all take that connection's Display.
 * wait_exit and end_child poll child processes with now and pause_ms. The only state kept across
 * calls is an XServer's pid_, dpy_ and name_.
 */
#include "xdriver.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

extern char** environ;

namespace xdriver {

double now()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

void pause_ms(double ms)
{
    // Splits the delay into whole seconds and the remaining nanoseconds; for example, 1500 ms
    // becomes {1, 500000000}.
    timespec ts{time_t(ms / 1000), long(std::fmod(ms, 1000.0) * 1e6)};
    nanosleep(&ts, nullptr);
}

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// ------------------------------------------------------------- processes

std::vector<std::string> environment(const std::vector<std::pair<std::string, std::string>>& set)
{
    std::vector<std::string> env;
    // Matches on the name plus "=", so setting PATH drops "PATH=..." but keeps "PATHX=...".
    // Replacement values are appended after the kept entries.
    for (char** e = environ; *e; e++) {
        std::string s = *e;
        bool replaced = false;
        for (auto& kv : set)
            if (s.compare(0, kv.first.size() + 1, kv.first + "=") == 0) replaced = true;
        if (!replaced) env.push_back(s);
    }
    for (auto& kv : set) env.push_back(kv.first + "=" + kv.second);
    return env;
}

// The argv / envp form: pointers into v, then a null.
static std::vector<char*> c_strings(const std::vector<std::string>& v)
{
    std::vector<char*> p;
    // The pointers point into v's strings, so v must stay alive and unchanged until exec uses
    // them.
    for (auto& s : v) p.push_back(const_cast<char*>(s.c_str()));
    p.push_back(nullptr);
    return p;
}

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& out, const std::string& err, int keep_fd)
{
    std::vector<char*> ap = c_strings(argv), ep = c_strings(env);
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        // Dies with its parent, so that nothing started here outlives it even
        // when it is killed.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The death signal is only set after fork. If the parent had already died by then, getppid
        // no longer matches, and the child exits instead of running on unwatched.
        if (getppid() != parent) _exit(127);
        int in = open("/dev/null", O_RDONLY);
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // When err equals out, both streams share one descriptor and one file offset, rather than
        // two truncating opens that would write over each other.
        int e = err == out ? o : open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || o < 0 || e < 0) _exit(127);
        dup2(in, 0);
        dup2(o, 1);
        dup2(e, 2);
        // Closes inherited descriptors 3 to 1023 except keep_fd. This is how Xvfb keeps the pipe's
        // write end it needs for -displayfd.
        for (int fd = 3; fd < 1024; fd++)
            if (fd != keep_fd) close(fd);
        execvpe(ap[0], ap.data(), ep.data());
        // Reached only if exec fails; the parent sees 127 only through the wait status.
        _exit(127);
    }
    return pid < 0 ? -1 : pid;
}

bool wait_exit(pid_t pid, double timeout, int* status)
{
    double end = now() + timeout;
    // waitpid with WNOHANG returns 0 while the child still runs, so the loop checks every 10 ms. A
    // timeout of 0 returns false without checking at all.
    while (now() < end) {
        if (waitpid(pid, status, WNOHANG) == pid) return true;
        pause_ms(10);
    }
    return false;
}

void end_child(pid_t pid)
{
    // A pid of -1 (failed spawn, or already stopped) is skipped. This lets stop run twice, and it
    // keeps kill(-1, ...) from signalling every process it may.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    if (wait_exit(pid, 10, nullptr)) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

bool read_proc_stat(pid_t pid, ProcStat* st)
{
    // "pid (comm) state ppid ... minflt(10) cminflt majflt(12) cmajflt utime(14) stime(15) ..."
    std::string s = slurp("/proc/" + std::to_string(pid) + "/stat");
    // The command name may itself contain spaces or ')', so parsing starts after the last ')'; +2
    // skips ") ". In f, index 0 is field 3, so f[7], f[9], f[11] and f[12] are fields 10, 12, 14
    // and 15. An unreadable file gives "" and returns false here.
    size_t close = s.rfind(')');
    if (close == std::string::npos) return false;
    std::istringstream in(s.substr(close + 2));
    std::string f[13];
    for (auto& x : f) in >> x;  // fields 3..15
    if (!in) return false;
    st->state = f[0][0];
    st->minflt = atol(f[7].c_str());
    st->majflt = atol(f[9].c_str());
    st->utime = atol(f[11].c_str());
    st->stime = atol(f[12].c_str());
    return true;
}

void* map_file(const std::string& path, size_t size)
{
    // O_TRUNC empties the file, then ftruncate extends it to size zero bytes. The shared mapping
    // stays valid after the descriptor is closed.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return nullptr;
    void* p = ftruncate(fd, size) == 0
                  ? mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                  : MAP_FAILED;
    close(fd);
    return p == MAP_FAILED ? nullptr : p;
}

// -------------------------------------------------------------- X server

// E.g. a request about a window that has just gone away: not a reason to end.
static int ignore_x_error(Display*, XErrorEvent*) { return 0; }

bool XServer::start(const std::string& xvfb, const std::string& screen, const std::string& log,
                    std::string* why)
{
    int fds[2];
    if (pipe(fds) != 0) {
        *why = "pipe failed";
        return false;
    }
    pid_ = spawn({xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten",
                  "tcp", "-noreset"},
                 environment({}), log, log, fds[1]);
    // The parent closes its copy of the write end, so a read returns end-of-file if Xvfb exits
    // without writing a number.
    close(fds[1]);
    if (pid_ < 0) {
        close(fds[0]);
        *why = "fork failed";
        return false;
    }
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    double end = now() + 60;
    // Polls in 200 ms steps so the 60 s deadline is rechecked even when nothing arrives.
    while (now() < end && number.find('\n') == std::string::npos) {
        pollfd pfd{fds[0], POLLIN, 0};
        if (poll(&pfd, 1, 200) <= 0) continue;
        char buf[32];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, n);
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        *why = "Xvfb did not start (see " + log + ")";
        stop();
        return false;
    }
    // atoi takes the leading digits; for example, "3\n" gives ":3".
    name_ = ":" + std::to_string(atoi(number.c_str()));
    dpy_ = XOpenDisplay(name_.c_str());
    if (!dpy_) {
        *why = "cannot connect to Xvfb on " + name_;
        stop();
        return false;
    }
    XSetErrorHandler(ignore_x_error);
    int ev, err, major, minor;
    if (!XTestQueryExtension(dpy_, &ev, &err, &major, &minor)) {
        *why = "Xvfb has no XTEST extension";
        stop();
        return false;
    }
    // Keys are pressed and released by the drivers themselves; the server must
    // not add repeats of its own if the driver is slow between the two.
    XAutoRepeatOff(dpy_);
    XSync(dpy_, False);
    return true;
}

void XServer::stop()
{
    // The connection is closed before the server is ended, and both fields are reset so that the
    // destructor's stop does nothing twice.
    if (dpy_) XCloseDisplay(dpy_);
    dpy_ = nullptr;
    end_child(pid_);
    pid_ = -1;
}

// --------------------------------------------------------------- windows

std::string window_title(Display* dpy, Window w)
{
    char* name = nullptr;
    std::string t;
    if (XFetchName(dpy, w, &name) && name) t = name;
    if (name) XFree(name);
    return t;
}

Window find_window(Display* dpy, const std::string& title, pid_t pid)
{
    Window root = DefaultRootWindow(dpy), parent, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    Atom pid_atom = XInternAtom(dpy, "_NET_WM_PID", False);
    // Searches only the root's direct children, in XQueryTree's stacking order from bottom to top,
    // and keeps the first window that matches.
    if (!XQueryTree(dpy, root, &root, &parent, &children, &n)) return 0;
    for (unsigned i = 0; i < n && !found; i++) {
        if (window_title(dpy, children[i]) != title) continue;
        Atom type;
        int format;
        unsigned long items, after;
        unsigned char* data = nullptr;
        // Stays true when _NET_WM_PID is missing or is not one CARDINAL, so such windows match on
        // title alone. Xlib returns 32-bit format data as longs, hence the unsigned long read.
        bool pid_ok = true;
        if (XGetWindowProperty(dpy, children[i], pid_atom, 0, 1, False, XA_CARDINAL, &type, &format,
                               &items, &after, &data) == Success && data && items == 1)
            pid_ok = *reinterpret_cast<unsigned long*>(data) == (unsigned long)pid;
        if (data) XFree(data);
        XWindowAttributes a;
        if (pid_ok && XGetWindowAttributes(dpy, children[i], &a) && a.map_state == IsViewable)
            found = children[i];
    }
    if (children) XFree(children);
    return found;
}

void type_keys(Display* dpy, Window w, const std::vector<Key>& keys)
{
    XSetInputFocus(dpy, w, RevertToParent, CurrentTime);
    KeyCode shift = XKeysymToKeycode(dpy, XK_Shift_L);
    for (const Key& k : keys) {
        KeyCode kc = XKeysymToKeycode(dpy, k.keysym);
        // Shift is pressed before and released after each shifted key's own press and release.
        if (k.shift) XTestFakeKeyEvent(dpy, shift, True, CurrentTime);
        XTestFakeKeyEvent(dpy, kc, True, CurrentTime);
        XTestFakeKeyEvent(dpy, kc, False, CurrentTime);
        if (k.shift) XTestFakeKeyEvent(dpy, shift, False, CurrentTime);
    }
    XSync(dpy, False);
}

void press_button(Display* dpy, Window w, const std::vector<std::pair<int, int>>& points)
{
    Window root = DefaultRootWindow(dpy), child;
    int screen = DefaultScreen(dpy);
    // Only the first point presses the button; later points move the pointer with it held, and the
    // release comes at the last point. An empty list sends only a release.
    for (size_t i = 0; i < points.size(); i++) {
        int rx, ry;
        // XTEST motion is in screen coordinates, so window coordinates are first translated to the
        // root window.
        XTranslateCoordinates(dpy, w, root, points[i].first, points[i].second, &rx, &ry, &child);
        XTestFakeMotionEvent(dpy, screen, rx, ry, CurrentTime);
        if (i == 0) XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
        XSync(dpy, False);
    }
    XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
    XSync(dpy, False);
}

std::vector<uint8_t> capture_rgb(Display* dpy, Window win, int w, int h)
{
    std::vector<uint8_t> rgb;
    XImage* xi = XGetImage(dpy, win, 0, 0, w, h, AllPlanes, ZPixmap);
    // XGetImage gives null, for example when the rectangle reaches outside the window; the result
    // is then empty.
    if (!xi) return rgb;
    rgb.reserve(size_t(w) * h * 3);
    // 8 bits a channel at the masks' places.
    auto shift_of = [](unsigned long mask) {
        int s = 0;
        while (mask && !(mask & 1)) mask >>= 1, s++;
        return s;
    };
    int rs = shift_of(xi->red_mask), gs = shift_of(xi->green_mask), bs = shift_of(xi->blue_mask);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            unsigned long p = XGetPixel(xi, x, y);
            rgb.push_back(uint8_t(p >> rs));
            rgb.push_back(uint8_t(p >> gs));
            rgb.push_back(uint8_t(p >> bs));
        }
    XDestroyImage(xi);
    return rgb;
}

}  // namespace xdriver
