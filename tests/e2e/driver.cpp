#include "driver.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

extern char** environ;

namespace e2e {

static const char* const kTitle = "HSV color model";

double now()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

static void pause_ms(int ms)
{
    timespec ts{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
}

// ---------------------------------------------------------------- pictures

bool read_ppm(const std::string& path, Image* img)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int w, h, maxval;
    if (!(in >> magic >> w >> h >> maxval) || magic != "P6" || maxval != 255) return false;
    in.get();  // the single blank after the header
    img->w = w;
    img->h = h;
    img->rgb.assign(size_t(w) * h * 3, 0);
    return bool(in.read(reinterpret_cast<char*>(img->rgb.data()), img->rgb.size()));
}

bool write_ppm(const std::string& path, const Image& img)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << img.w << " " << img.h << "\n255\n";
    out.write(reinterpret_cast<const char*>(img.rgb.data()), img.rgb.size());
    return bool(out);
}

Image crop(const Image& img, int w, int h)
{
    Image out;
    out.w = w;
    out.h = h;
    out.rgb.resize(size_t(w) * h * 3);
    for (int y = 0; y < h; y++)
        memcpy(&out.rgb[size_t(y) * w * 3], &img.rgb[size_t(y) * img.w * 3], size_t(w) * 3);
    return out;
}

// -------------------------------------------------------------------- keys

bool parse_keys(const std::string& text, std::vector<Key>* keys)
{
    std::istringstream in(text);
    std::string tok;
    while (in >> tok) {
        int count = 1;
        size_t star = tok.find('*');
        if (star != std::string::npos && star > 0) {
            count = atoi(tok.c_str() + star + 1);
            tok = tok.substr(0, star);
            if (count < 1) return false;
        }
        Key k{0, false};
        if (tok == "Esc") k.keysym = XK_Escape;
        else if (tok == "Up") k.keysym = XK_Up;
        else if (tok == "Down") k.keysym = XK_Down;
        else if (tok == "Left") k.keysym = XK_Left;
        else if (tok == "Right") k.keysym = XK_Right;
        else if (tok.size() == 1 && isalpha((unsigned char)tok[0])) {
            k.keysym = XK_a + (tolower((unsigned char)tok[0]) - 'a');
            k.shift = isupper((unsigned char)tok[0]);
        } else if (tok.size() == 1 && isdigit((unsigned char)tok[0])) {
            k.keysym = XK_0 + (tok[0] - '0');
        } else {
            return false;
        }
        keys->insert(keys->end(), count, k);
    }
    return true;
}

// --------------------------------------------------------------- processes

// Environment of the parent with some variables replaced.
static std::vector<std::string> environment(const std::vector<std::pair<std::string, std::string>>& set)
{
    std::vector<std::string> env;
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

static std::vector<char*> pointers(std::vector<std::string>& v)
{
    std::vector<char*> p;
    for (auto& s : v) p.push_back(&s[0]);
    p.push_back(nullptr);
    return p;
}

// In a freshly forked child: die with the test process, so that nothing it
// started outlives it even when it is killed.
static void tie_to_parent(pid_t parent)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
}

static void redirect(int fd, const std::string& path, int flags)
{
    int f = open(path.c_str(), flags, 0644);
    if (f >= 0 && f != fd) {
        dup2(f, fd);
        close(f);
    }
}

// Ends a child: SIGTERM, a bounded wait, then SIGKILL.
static void end_child(pid_t pid)
{
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    double end = now() + 10;
    while (now() < end) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        pause_ms(20);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

int run(const std::vector<std::string>& argv)
{
    std::vector<std::string> args = argv;
    std::vector<char*> p = pointers(args);
    pid_t pid;
    if (posix_spawn(&pid, p[0], nullptr, nullptr, p.data(), environ) != 0) return -1;
    int status;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// ----------------------------------------------------------------- XServer

static int x_errors;
static int record_x_error(Display*, XErrorEvent*)
{
    x_errors++;  // e.g. a request about a window that has just gone away
    return 0;
}

bool XServer::start(const std::string& log, std::string* why)
{
    int fds[2];
    if (pipe(fds) != 0) {
        *why = "pipe failed";
        return false;
    }
    pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        tie_to_parent(parent);
        close(fds[0]);
        redirect(0, "/dev/null", O_RDONLY);
        redirect(1, log, O_WRONLY | O_CREAT | O_TRUNC);
        redirect(2, log, O_WRONLY | O_CREAT | O_APPEND);
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
               "-nolisten", "tcp", "-noreset", (char*)nullptr);
        _exit(127);
    }
    close(fds[1]);
    if (pid_ < 0) {
        close(fds[0]);
        *why = "fork failed";
        return false;
    }
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    double end = now() + 60;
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
    name_ = ":" + std::to_string(atoi(number.c_str()));
    dpy_ = XOpenDisplay(name_.c_str());
    if (!dpy_) {
        *why = "cannot connect to Xvfb on " + name_;
        stop();
        return false;
    }
    XSetErrorHandler(record_x_error);
    int ev, err, major, minor;
    if (!XTestQueryExtension(dpy_, &ev, &err, &major, &minor)) {
        *why = "Xvfb has no XTEST extension";
        stop();
        return false;
    }
    // Keys are pressed and released by the tests themselves; the server must
    // not add repeats of its own if the test process is slow between the two.
    XAutoRepeatOff(dpy_);
    XSync(dpy_, False);
    return true;
}

void XServer::stop()
{
    if (dpy_) XCloseDisplay(dpy_);
    dpy_ = nullptr;
    end_child(pid_);
    pid_ = -1;
}

// ------------------------------------------------------------------ Viewer

static std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

static std::string window_title(Display* dpy, Window w)
{
    char* name = nullptr;
    std::string t;
    if (XFetchName(dpy, w, &name) && name) t = name;
    if (name) XFree(name);
    return t;
}

// The viewer's top-level window: a child of the root with the program's
// title (and the program's pid where the toolkit sets _NET_WM_PID).
static Window find_window(Display* dpy, pid_t pid)
{
    Window root = DefaultRootWindow(dpy), parent, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    Atom pid_atom = XInternAtom(dpy, "_NET_WM_PID", False);
    if (!XQueryTree(dpy, root, &root, &parent, &children, &n)) return 0;
    for (unsigned i = 0; i < n && !found; i++) {
        if (window_title(dpy, children[i]) != kTitle) continue;
        Atom type;
        int format;
        unsigned long items, after;
        unsigned char* data = nullptr;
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

bool Viewer::start(const std::string& viewer, const std::string& preload, const std::string& workdir,
                   std::string* why)
{
    dir_ = workdir;
    std::string counter = dir_ + "/frames.bin";
    {
        int fd = open(counter.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ftruncate(fd, sizeof(uint64_t)) != 0) {
            *why = "cannot create " + counter;
            if (fd >= 0) close(fd);
            return false;
        }
        void* p = mmap(nullptr, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        close(fd);
        if (p == MAP_FAILED) {
            *why = "cannot map " + counter;
            return false;
        }
        counter_ = static_cast<volatile uint64_t*>(p);
    }
    std::vector<std::string> env = environment({
        {"DISPLAY", x_.name()},
        {"LD_PRELOAD", preload},
        {"HSV_FRAME_COUNTER", counter},
        {"LIBGL_ALWAYS_SOFTWARE", "1"},
    });
    std::vector<std::string> args{viewer};
    std::vector<char*> envp = pointers(env), argv = pointers(args);
    std::string out = dir_ + "/stdout.txt", err = dir_ + "/stderr.txt";
    pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        tie_to_parent(parent);
        redirect(0, "/dev/null", O_RDONLY);
        redirect(1, out, O_WRONLY | O_CREAT | O_TRUNC);
        redirect(2, err, O_WRONLY | O_CREAT | O_TRUNC);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    if (pid_ < 0) {
        *why = "fork failed";
        return false;
    }
    reaped_ = false;
    double end = now() + 60;
    while (now() < end) {
        if (run_state() == 0) {
            *why = "the viewer ended before its window appeared; stderr: " + read_stderr();
            return false;
        }
        win_ = find_window(x_.dpy(), pid_);
        if (win_) return true;
        pause_ms(50);
    }
    *why = "no viewable window titled \"" + std::string(kTitle) + "\" after 60 s";
    return false;
}

void Viewer::stop()
{
    if (pid_ > 0 && !reaped_) end_child(pid_);
    reaped_ = true;
    if (counter_) munmap((void*)counter_, sizeof(uint64_t));
    counter_ = nullptr;
}

uint64_t Viewer::frames() const { return counter_ ? __atomic_load_n(counter_, __ATOMIC_SEQ_CST) : 0; }

// /proc/<pid>/stat: "pid (comm) state ... utime(14) stime(15) ...".
static bool proc_stat(pid_t pid, char* state, long* ticks)
{
    std::string s = slurp("/proc/" + std::to_string(pid) + "/stat");
    size_t close = s.rfind(')');
    if (close == std::string::npos) return false;
    std::istringstream in(s.substr(close + 2));
    std::string f[13];
    for (auto& x : f) in >> x;  // fields 3..15
    if (!in) return false;
    *state = f[0][0];
    *ticks = atol(f[11].c_str()) + atol(f[12].c_str());
    return true;
}

long Viewer::cpu_ticks() const
{
    char st;
    long t;
    return proc_stat(pid_, &st, &t) ? t : -1;
}

char Viewer::run_state() const
{
    if (reaped_) return 0;
    char st;
    long t;
    if (!proc_stat(pid_, &st, &t)) return 0;
    return st == 'Z' || st == 'X' ? 0 : st;
}

long Viewer::wakeups() const
{
    std::istringstream in(slurp("/proc/" + std::to_string(pid_) + "/status"));
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, 24, "voluntary_ctxt_switches:") == 0) return atol(line.c_str() + 24);
    return -1;
}

void Viewer::press(const std::vector<Key>& keys)
{
    Display* d = x_.dpy();
    XSetInputFocus(d, win_, RevertToParent, CurrentTime);
    KeyCode shift = XKeysymToKeycode(d, XK_Shift_L);
    for (const Key& k : keys) {
        KeyCode kc = XKeysymToKeycode(d, k.keysym);
        if (k.shift) XTestFakeKeyEvent(d, shift, True, CurrentTime);
        XTestFakeKeyEvent(d, kc, True, CurrentTime);
        XTestFakeKeyEvent(d, kc, False, CurrentTime);
        if (k.shift) XTestFakeKeyEvent(d, shift, False, CurrentTime);
    }
    XSync(d, False);
}

bool Viewer::press(const std::string& keys)
{
    std::vector<Key> k;
    if (!parse_keys(keys, &k)) return false;
    press(k);
    return true;
}

void Viewer::window_size(int* w, int* h) const
{
    XWindowAttributes a;
    *w = *h = 0;
    if (XGetWindowAttributes(x_.dpy(), win_, &a)) {
        *w = a.width;
        *h = a.height;
    }
}

Image Viewer::capture() const
{
    Image img;
    int w, h;
    window_size(&w, &h);
    if (w <= 0 || h <= 0) return img;
    XImage* xi = XGetImage(x_.dpy(), win_, 0, 0, w, h, AllPlanes, ZPixmap);
    if (!xi) return img;
    img.w = w;
    img.h = h;
    img.rgb.resize(size_t(w) * h * 3);
    // A 24-bit TrueColor visual: 8 bits a channel at the masks' places.
    auto shift_of = [](unsigned long mask) {
        int s = 0;
        while (mask && !(mask & 1)) mask >>= 1, s++;
        return s;
    };
    int rs = shift_of(xi->red_mask), gs = shift_of(xi->green_mask), bs = shift_of(xi->blue_mask);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            unsigned long p = XGetPixel(xi, x, y);
            img.set(x, y, Rgb{uint8_t(p >> rs), uint8_t(p >> gs), uint8_t(p >> bs)});
        }
    XDestroyImage(xi);
    return img;
}

void Viewer::resize(int w, int h)
{
    XResizeWindow(x_.dpy(), win_, w, h);
    XSync(x_.dpy(), False);
}

void Viewer::send_delete_window()
{
    Display* d = x_.dpy();
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = win_;
    ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = XInternAtom(d, "WM_DELETE_WINDOW", False);
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, win_, False, NoEventMask, &ev);
    XSync(d, False);
}

bool Viewer::settle(uint64_t min_frames, Image* out, std::string* why, double timeout)
{
    double start = now(), end = start + timeout;
    while (frames() < min_frames) {
        if (run_state() == 0) {
            *why = "the viewer ended while waiting for a frame";
            return false;
        }
        if (now() > end) {
            *why = "only " + std::to_string(frames()) + " of " + std::to_string(min_frames) +
                   " expected frames were drawn within " + std::to_string(int(timeout)) + " s";
            return false;
        }
        pause_ms(20);
    }
    // Settled: five samples 100 ms apart with the same picture, frame count
    // and CPU time, the program asleep at each of them.
    const int needed = 4;
    // Keys typed in one burst are drawn in a handful of frames; a program that
    // keeps drawing on its own would otherwise only be caught by the timeout.
    const uint64_t runaway = min_frames + 60;
    Image prev;
    uint64_t prev_frames = 0;
    long prev_ticks = -1;
    int stable = 0;
    while (true) {
        pause_ms(100);
        uint64_t f = frames();
        long t = cpu_ticks();
        char s = run_state();
        Image cur = capture();
        if (s == 0) {
            *why = "the viewer ended while waiting for the picture to settle";
            return false;
        }
        if (f > runaway) {
            *why = "the viewer keeps drawing frames on its own (" + std::to_string(f) + " so far)";
            return false;
        }
        bool same = !prev.rgb.empty() && cur == prev && f == prev_frames && t == prev_ticks;
        stable = same && s == 'S' ? stable + 1 : 0;
        if (stable >= needed) {
            *out = cur;
            return true;
        }
        if (now() > end) {
            std::ostringstream m;
            m << "the picture did not settle within " << int(timeout) << " s: " << f << " frames ("
              << (f == prev_frames ? "steady" : "still rising") << "), CPU ticks "
              << (t == prev_ticks ? "steady" : "still rising") << ", picture "
              << (cur == prev ? "steady" : "still changing") << ", process state " << s;
            *why = m.str();
            return false;
        }
        prev = std::move(cur);
        prev_frames = f;
        prev_ticks = t;
    }
}

bool Viewer::wait_exit(double timeout, int* status)
{
    double end = now() + timeout;
    while (now() < end) {
        pid_t r = waitpid(pid_, status, WNOHANG);
        if (r == pid_) {
            reaped_ = true;
            return true;
        }
        pause_ms(20);
    }
    return false;
}

std::string Viewer::read_stdout() const { return slurp(dir_ + "/stdout.txt"); }
std::string Viewer::read_stderr() const { return slurp(dir_ + "/stderr.txt"); }

}  // namespace e2e
