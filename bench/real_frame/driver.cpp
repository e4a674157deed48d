// real-frame-bench: the CPU time of one real frame of the viewer under a
// private Xvfb with Mesa's software GL, against the floor program that sends
// the very same graphics calls and computes nothing.
//
// For each mode:
//  1. record-frame draws the mode's frame on the recording canvas and writes
//     its calls to a frame file;
//  2. check (untimed): the viewer, put into the mode with its own keys, and
//     the floor, replaying the file, are run with a preloaded probe that
//     hashes every graphics call of a frame; both must send the recorded
//     calls exactly (same hash, same count);
//  3. time: viewer and floor run side by side (each preloaded only with a
//     glFlush counter); each batch triggers N frames in one program with
//     Expose events, one at a time (the next only once the frame's glFlush
//     has been counted and the process has gone quiet), and reads the
//     process's CPU clock (all threads, user + system) before and after.
//     The X server's CPU clock is read around the same batch. Batches of
//     the two programs alternate, R times, and medians are taken;
//  4. the windows of both programs must show the same picture.
//
// Both programs run with LIBGL_ALWAYS_SOFTWARE=1 and the same fixed
// allocator thresholds (see kFixedMalloc).
//
// Prints a table: mode, points per frame, viewer and floor ms per frame, the
// ratio viewer/floor (median of the paired batches), the X server's ms per
// frame, the floor's cost per point.
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "real_frame/frame_file.h"
#include "real_frame/probe_shared.h"
#include "xdriver.h"

namespace {

// ------------------------------------------------------------------ basics

using xdriver::now;
using xdriver::pause_ms;
using xdriver::slurp;

struct Failure {
    std::string why;
};

[[noreturn]] void fail(const std::string& why) { throw Failure{why}; }

std::string tail(const std::string& text, size_t n = 600)
{
    return text.size() <= n ? text : "..." + text.substr(text.size() - n);
}

double median(std::vector<double> v)
{
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// ----------------------------------------------------------- child processes

// Every process this program starts, so that a signal still ends them all.
std::vector<pid_t> live_children;

void on_signal(int sig)
{
    for (pid_t p : live_children)
        if (p > 0) kill(p, SIGKILL);
    signal(sig, SIG_DFL);
    raise(sig);
}

class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { stop(); }

    // Starts argv with extra environment variables; stdin from /dev/null,
    // stdout and stderr into log.
    void start(const std::vector<std::string>& argv,
               const std::vector<std::pair<std::string, std::string>>& env, const std::string& log)
    {
        pid_t pid = xdriver::spawn(argv, xdriver::environment(env), log, log);
        if (pid < 0) fail("fork failed");
        adopt(pid, argv[0].substr(argv[0].rfind('/') + 1), log);
    }

    // Takes on a child started elsewhere: it is ended on a signal and its CPU
    // clock can be read.
    void adopt(pid_t pid, const std::string& name, const std::string& log)
    {
        pid_ = pid;
        live_children.push_back(pid_);
        have_clock_ = clock_getcpuclockid(pid_, &clock_) == 0;
        name_ = name;
        log_ = log;
    }

    // Gives the child back to whoever started it, without ending it.
    void release()
    {
        live_children.erase(std::remove(live_children.begin(), live_children.end(), pid_),
                            live_children.end());
        pid_ = -1;
    }

    // SIGTERM, a bounded wait, then SIGKILL.
    void stop()
    {
        if (pid_ <= 0) return;
        xdriver::end_child(pid_);
        release();
    }

    // Waits (bounded) for the process to end; its exit status, or -1.
    int wait(double timeout)
    {
        int status = 0;
        if (xdriver::wait_exit(pid_, timeout, &status)) {
            release();
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        stop();
        return -1;
    }

    bool alive() const
    {
        xdriver::ProcStat st;
        return pid_ > 0 && xdriver::read_proc_stat(pid_, &st) && st.state != 'Z' && st.state != 'X';
    }

    // CPU time of the whole process (all its threads, user + system), in
    // seconds, read from outside through its CPU-time clock.
    double cpu() const
    {
        if (have_clock_) {
            timespec ts;
            if (clock_gettime(clock_, &ts) == 0) return ts.tv_sec + ts.tv_nsec * 1e-9;
        }
        // Fallback: utime + stime of /proc/<pid>/stat, in clock ticks.
        xdriver::ProcStat st;
        if (!xdriver::read_proc_stat(pid_, &st)) return NAN;
        return double(st.utime + st.stime) / sysconf(_SC_CLK_TCK);
    }

    // Page faults of the process so far (minor + major).
    double faults() const
    {
        xdriver::ProcStat st;
        return xdriver::read_proc_stat(pid_, &st) ? double(st.minflt + st.majflt) : NAN;
    }

    pid_t pid() const { return pid_; }
    const std::string& log() const { return log_; }
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    clockid_t clock_{};
    bool have_clock_ = false;
    std::string log_, name_;
};

int run_tool(const std::vector<std::string>& argv, const std::string& log)
{
    Child c;
    c.start(argv, {}, log);
    return c.wait(300);
}

// --------------------------------------------------------------- X server

class XServer {
public:
    ~XServer() { stop(); }

    void start(const std::string& log)
    {
        std::string why;
        // A screen wide enough for the two 800 x 600 windows side by side.
        if (!x_.start(xvfb_path(), "1760x760x24", log, &why)) fail(why + ": " + tail(slurp(log)));
        server_.adopt(x_.pid(), "Xvfb", log);
    }

    void stop()
    {
        server_.release();  // x_ ends it
        x_.stop();
    }

    Display* dpy() const { return x_.dpy(); }
    const std::string& name() const { return x_.name(); }
    double cpu() const { return server_.cpu(); }

private:
    static std::string xvfb_path()
    {
        for (const char* d : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"})
            if (access(d, X_OK) == 0) return d;
        fail("Xvfb not found (Debian package xvfb)");
    }

    xdriver::XServer x_;
    Child server_;
};

// ---------------------------------------------------------- a GL program

// The graphics library allocates and frees several megabytes in every frame.
// With the C library's default, adaptive thresholds, whether those pages stay
// with the process or go back to the kernel after each frame (and fault in
// again, zeroed, in the next) depends on the process's history: a floor that
// only ever drew wireframe frames was measured at 4x the viewer's time, and a
// viewer whose thresholds had drifted at +20-50% with a thousand page faults
// a frame, none of it the program's own work. Both programs therefore run
// with the same fixed thresholds: blocks up to 32 MB from the heap, and no
// trimming (--default-malloc turns this off).
const char* const kFixedMalloc =
    "glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=1073741824";

// A viewer or a floor process in the private server, with its probe.
class Program {
public:
    Program(XServer& x, std::string title) : x_(x), title_(std::move(title)) {}
    ~Program() { stop(); }

    void start(const std::vector<std::string>& argv, const std::string& probe_lib,
               const std::string& dir, const std::string& tag, bool fixed_malloc)
    {
        std::string probe_file = dir + "/" + tag + ".probe";
        probe_ = static_cast<volatile frame_probe*>(xdriver::map_file(probe_file, sizeof(frame_probe)));
        if (!probe_) fail("cannot create and map " + probe_file);
        std::vector<std::pair<std::string, std::string>> env{
            {"DISPLAY", x_.name()},
            {"LD_PRELOAD", probe_lib},
            {"HSV_FRAME_PROBE", probe_file},
            {"LIBGL_ALWAYS_SOFTWARE", "1"}};
        if (fixed_malloc) {
            const char* old = getenv("GLIBC_TUNABLES");
            env.push_back({"GLIBC_TUNABLES", (old && *old ? std::string(old) + ":" : "") +
                                                 kFixedMalloc});
        }
        proc_.start(argv, env, dir + "/" + tag + ".log");
        double end = now() + 60;
        while (now() < end) {
            if (!proc_.alive()) fail(tag + " ended at start: " + tail(slurp(proc_.log())));
            if ((win_ = xdriver::find_window(x_.dpy(), title_, proc_.pid()))) return;
            pause_ms(20);
        }
        fail(tag + ": no window titled \"" + title_ + "\" after 60 s");
    }

    void stop()
    {
        proc_.stop();
        if (probe_) munmap((void*)probe_, sizeof(frame_probe));
        probe_ = nullptr;
    }

    uint64_t frames() const { return __atomic_load_n(&probe_->frames, __ATOMIC_SEQ_CST); }
    frame_probe probe() const
    {
        frame_probe p;
        p.frames = probe_->frames;
        p.hash = probe_->hash;
        p.calls = probe_->calls;
        p.points = probe_->points;
        return p;
    }
    double cpu() const { return proc_.cpu(); }
    double faults() const { return proc_.faults(); }
    const std::string& title() const { return title_; }

    // Lower-case letters and digits, one key each; blanks are skipped.
    void press(const std::string& keys)
    {
        std::vector<xdriver::Key> k;
        for (char c : keys) {
            if (c == ' ') continue;
            KeySym sym = isdigit((unsigned char)c) ? XK_0 + (c - '0') : XK_a + (c - 'a');
            k.push_back({sym, false});
        }
        xdriver::type_keys(x_.dpy(), win_, k);
    }

    // Asks for one repaint, as the server does when the window is uncovered.
    void expose()
    {
        XClearArea(x_.dpy(), win_, 0, 0, 0, 0, True);
        XFlush(x_.dpy());
    }

    // Waits until at least min_frames frames are done and then until neither
    // the program nor the X server has used any CPU for quiet_ms.
    void settle(uint64_t min_frames, double quiet_ms, double timeout = 120)
    {
        double end = now() + timeout;
        while (frames() < min_frames) {
            if (!proc_.alive()) fail(title_ + " ended: " + tail(slurp(proc_.log())));
            if (now() > end) fail(title_ + ": frame " + std::to_string(min_frames) + " not drawn in time");
            pause_ms(1);
        }
        double c = cpu(), x = x_.cpu(), since = now();
        uint64_t f = frames();
        while (now() - since < quiet_ms / 1000) {
            if (now() > end) fail(title_ + ": did not go quiet after a frame");
            pause_ms(std::min(1.0, quiet_ms / 4));
            double c2 = cpu(), x2 = x_.cpu();
            uint64_t f2 = frames();
            if (c2 != c || x2 != x || f2 != f) {
                c = c2, x = x2, f = f2;
                since = now();
            }
        }
    }

    // The window's pixels, as the X server holds them.
    std::vector<uint8_t> capture() const { return xdriver::capture_rgb(x_.dpy(), win_, 800, 600); }

private:
    XServer& x_;
    std::string title_;
    Child proc_;
    Window win_ = 0;
    volatile frame_probe* probe_ = nullptr;
};

// ------------------------------------------------------------ measurement

struct Options {
    std::string viewer, floor, recorder, flush_probe, call_probe, workdir;
    int frames = 0;         // per batch; 0: chosen from target_s
    int repeats = 7;        // batches per program and mode
    double target_s = 1.5;  // CPU time a batch of the viewer should take
    bool check = true;
    bool fixed_malloc = true;
    std::vector<std::string> modes;
    std::string markdown;
};

struct Mode {
    const char* name;
    const char* view;  // for record-frame
    const char* keys;  // pressed in the viewer from its start state
};

const Mode kModes[] = {
    {"pyramid", "surface=1 prism=0 tree=0 axis=0 gammacorr=0 ith=75 iph=0", ""},
    {"prism+base", "surface=1 prism=1 tree=0 axis=0 gammacorr=0 ith=75 iph=0", "p"},
    {"tree", "surface=1 prism=0 tree=1 axis=0 gammacorr=0 ith=75 iph=0", "t"},
    {"wireframe", "surface=0 prism=0 tree=0 axis=0 gammacorr=0 ith=75 iph=0", "w"},
    {"pyramid gamma", "surface=1 prism=0 tree=0 axis=0 gammacorr=1 ith=75 iph=0", "1"},
    {"prism+base gamma", "surface=1 prism=1 tree=0 axis=0 gammacorr=1 ith=75 iph=0", "p1"},
    {"tree gamma", "surface=1 prism=0 tree=1 axis=0 gammacorr=1 ith=75 iph=0", "t1"},
    {"wireframe gamma", "surface=0 prism=0 tree=0 axis=0 gammacorr=1 ith=75 iph=0", "w1"},
};

const char* const kViewerTitle = "HSV color model";
const char* const kFloorTitle = "HSV color model (floor)";

struct Batch {
    double cpu, xcpu;  // seconds per frame: the program, the X server
    double faults;     // page faults per frame of the program
};

// N frames of one program, one at a time; CPU per frame of the program and
// of the X server.
Batch run_batch(Program& p, XServer& x, int n)
{
    p.settle(0, 20);
    double c0 = p.cpu(), x0 = x.cpu(), f0 = p.faults();
    for (int k = 0; k < n; k++) {
        uint64_t f = p.frames();
        p.expose();
        p.settle(f + 1, 2);
    }
    p.settle(0, 30);
    double c1 = p.cpu(), x1 = x.cpu(), f1 = p.faults();
    return Batch{(c1 - c0) / n, (x1 - x0) / n, (f1 - f0) / n};
}

struct Result {
    std::string mode;
    uint64_t points = 0, calls = 0;
    int frames = 0;
    std::vector<Batch> viewer, floor;
    bool same_calls = false, same_picture = false;
    std::string check_note;
    double viewer_ms() const
    {
        std::vector<double> v;
        for (auto& b : viewer) v.push_back(b.cpu * 1e3);
        return median(v);
    }
    double floor_ms() const
    {
        std::vector<double> v;
        for (auto& b : floor) v.push_back(b.cpu * 1e3);
        return median(v);
    }
    double ratio() const
    {
        std::vector<double> v;
        for (size_t k = 0; k < viewer.size() && k < floor.size(); k++)
            v.push_back(viewer[k].cpu / floor[k].cpu);
        return median(v);
    }
    double faults(bool of_viewer) const
    {
        std::vector<double> v;
        for (auto& b : of_viewer ? viewer : floor) v.push_back(b.faults);
        return median(v);
    }
    double x_ms(bool of_viewer) const
    {
        std::vector<double> v;
        for (auto& b : of_viewer ? viewer : floor) v.push_back(b.xcpu * 1e3);
        return median(v);
    }
};

// Starts the viewer (at the toolkit's default place) and the floor (beside
// it, so that neither window covers the other), puts the viewer into the
// mode with its keys and waits until both have drawn and gone quiet.
void start_pair(const Options& o, const Mode& m, const std::string& frame_path,
                const std::string& probe, const std::string& tag, Program& viewer, Program& floor)
{
    viewer.start({o.viewer}, probe, o.workdir, tag + "viewer", o.fixed_malloc);
    floor.start({o.floor, "-geometry", "800x600+900+100", frame_path}, probe, o.workdir,
                tag + "floor", o.fixed_malloc);
    viewer.settle(1, 150);
    if (*m.keys) {
        uint64_t f = viewer.frames();
        viewer.press(m.keys);
        viewer.settle(f + 1, 300);
    }
    floor.settle(1, 150);
}

void check_calls(const Options& o, XServer& x, const Mode& m, const std::string& frame_path,
                 const frame_file::Frame& fr, Result* r)
{
    Program viewer(x, kViewerTitle), floor(x, kFloorTitle);
    start_pair(o, m, frame_path, o.call_probe, "check-", viewer, floor);
    for (Program* p : {&viewer, &floor}) {
        uint64_t f = p->frames();
        p->expose();
        p->settle(f + 1, 20);
    }
    frame_probe v = viewer.probe(), f = floor.probe();
    uint64_t points = fr.count(frame_file::Vertex);
    r->same_calls = v.hash == f.hash && v.calls == f.calls && v.calls == fr.ops.size() &&
                    v.points == points && f.points == points;
    if (!r->same_calls) {
        std::ostringstream s;
        s << "calls differ: viewer " << v.calls << " calls, " << v.points << " points, hash "
          << std::hex << v.hash << std::dec << "; floor " << f.calls << " calls, " << f.points
          << " points, hash " << std::hex << f.hash << std::dec << "; recorded " << fr.ops.size()
          << " calls, " << points << " points";
        r->check_note = s.str();
    }
}

void time_mode(const Options& o, XServer& x, const Mode& m, const std::string& frame_path, Result* r)
{
    Program viewer(x, kViewerTitle), floor(x, kFloorTitle);
    start_pair(o, m, frame_path, o.flush_probe, "", viewer, floor);

    // Warm-up: one frame each, untimed; it also sizes the batches.
    Batch wv = run_batch(viewer, x, 1);
    run_batch(floor, x, 1);
    int n = o.frames;
    if (n <= 0) n = std::clamp((int)std::ceil(o.target_s / std::max(wv.cpu, 1e-4)), 10, 200);
    r->frames = n;

    for (int k = 0; k < o.repeats; k++) {
        // Alternate which program goes first, so that a slow drift of the
        // machine's load does not favour either.
        if (k % 2 == 0) {
            r->viewer.push_back(run_batch(viewer, x, n));
            r->floor.push_back(run_batch(floor, x, n));
        } else {
            r->floor.push_back(run_batch(floor, x, n));
            r->viewer.push_back(run_batch(viewer, x, n));
        }
        const Batch &v = r->viewer.back(), &f = r->floor.back();
        fprintf(stderr,
                "  %-17s batch %d/%d: viewer %8.2f ms %6.0f faults  floor %8.2f ms %6.0f faults"
                "  ratio %.3f\n",
                m.name, k + 1, o.repeats, v.cpu * 1e3, v.faults, f.cpu * 1e3, f.faults,
                v.cpu / f.cpu);
    }
    std::vector<uint8_t> a = viewer.capture(), b = floor.capture();
    r->same_picture = !a.empty() && a == b;
}

void print_table(FILE* out, const std::vector<Result>& results, bool markdown)
{
    const char* head[] = {"mode",  "points",         "viewer ms/frame", "floor ms/frame", "ratio",
                          "Xvfb ms/frame v/f", "floor ns/point", "faults/frame v/f",
                          "frames x batches"};
    if (markdown) {
        fprintf(out, "|");
        for (const char* h : head) fprintf(out, " %s |", h);
        fprintf(out, "\n|---|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    } else {
        fprintf(out, "%-17s %8s %15s %14s %6s %17s %14s %16s %16s\n", head[0], head[1], head[2],
                head[3], head[4], head[5], head[6], head[7], head[8]);
    }
    double log_sum = 0, worst = 0;
    for (const Result& r : results) {
        char xs[64], fs[64], fxr[32];
        snprintf(xs, sizeof xs, "%.2f / %.2f", r.x_ms(true), r.x_ms(false));
        snprintf(fs, sizeof fs, "%.0f / %.0f", r.faults(true), r.faults(false));
        snprintf(fxr, sizeof fxr, "%d x %zu", r.frames, r.viewer.size());
        double ns_point = r.points ? r.floor_ms() * 1e6 / r.points : NAN;
        const char* mark = r.same_calls && r.same_picture ? "" : " (!)";
        log_sum += std::log(r.ratio());
        worst = std::max(worst, r.ratio());
        if (markdown)
            fprintf(out, "| %s%s | %llu | %.1f | %.1f | %.3f | %s | %.0f | %s | %s |\n",
                    r.mode.c_str(), mark, (unsigned long long)r.points, r.viewer_ms(),
                    r.floor_ms(), r.ratio(), xs, ns_point, fs, fxr);
        else
            fprintf(out, "%-17s %8llu %15.1f %14.1f %6.3f %17s %14.0f %16s %16s%s\n",
                    r.mode.c_str(), (unsigned long long)r.points, r.viewer_ms(), r.floor_ms(),
                    r.ratio(), xs, ns_point, fs, fxr, mark);
    }
    if (!results.empty())
        fprintf(out, "%sratio over the modes: geometric mean %.3f, highest %.3f%s\n",
                markdown ? "\n" : "", std::exp(log_sum / results.size()), worst,
                markdown ? "" : "");
}

void usage()
{
    fprintf(stderr,
            "usage: real-frame-bench [--frames N] [--repeats R] [--target-seconds S] [--no-check]\n"
            "                        [--default-malloc]\n"
            "                        [--mode NAME]... [--markdown FILE] [--workdir DIR]\n"
            "                        [--viewer BIN] [--floor BIN] [--recorder BIN]\n"
            "modes:");
    for (const Mode& m : kModes) fprintf(stderr, " \"%s\"", m.name);
    fprintf(stderr, "\n");
}

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    o.viewer = VIEWER_BIN;
    o.floor = FLOOR_BIN;
    o.recorder = RECORDER_BIN;
    o.flush_probe = FLUSH_PROBE_LIB;
    o.call_probe = CALL_PROBE_LIB;
    o.workdir = WORK_DIR;
    for (int k = 1; k < argc; k++) {
        std::string a = argv[k];
        auto value = [&]() -> std::string {
            if (k + 1 >= argc) {
                usage();
                exit(2);
            }
            return argv[++k];
        };
        if (a == "--frames") o.frames = atoi(value().c_str());
        else if (a == "--repeats") o.repeats = std::max(1, atoi(value().c_str()));
        else if (a == "--target-seconds") o.target_s = atof(value().c_str());
        else if (a == "--no-check") o.check = false;
        else if (a == "--default-malloc") o.fixed_malloc = false;
        else if (a == "--mode") o.modes.push_back(value());
        else if (a == "--markdown") o.markdown = value();
        else if (a == "--workdir") o.workdir = value();
        else if (a == "--viewer") o.viewer = value();
        else if (a == "--floor") o.floor = value();
        else if (a == "--recorder") o.recorder = value();
        else {
            usage();
            return 2;
        }
    }
    std::vector<const Mode*> modes;
    for (const Mode& m : kModes)
        if (o.modes.empty() || std::find(o.modes.begin(), o.modes.end(), m.name) != o.modes.end())
            modes.push_back(&m);
    if (modes.empty()) {
        usage();
        return 2;
    }

    for (int sig : {SIGINT, SIGTERM, SIGHUP}) signal(sig, on_signal);
    mkdir(o.workdir.c_str(), 0755);

    printf("command:");
    for (int k = 0; k < argc; k++) printf(" %s", argv[k]);
    printf("\n");
    fflush(stdout);

    std::vector<Result> results;
    bool all_good = true;
    try {
        XServer x;
        x.start(o.workdir + "/xvfb.log");
        for (const Mode* m : modes) {
            Result r;
            r.mode = m->name;
            std::string base = m->name;
            std::replace(base.begin(), base.end(), ' ', '-');
            std::replace(base.begin(), base.end(), '+', '-');
            std::string path = o.workdir + "/" + base + ".frame";
            if (run_tool({o.recorder, m->view, path}, o.workdir + "/record-" + base + ".log") != 0)
                fail("record-frame failed: " + slurp(o.workdir + "/record-" + base + ".log"));
            frame_file::Frame fr;
            std::string why;
            if (!frame_file::read(path, &fr, &why)) fail(why);
            r.points = fr.count(frame_file::Vertex);
            r.calls = fr.ops.size();
            fprintf(stderr, "%s: %llu calls, %llu points\n", m->name,
                    (unsigned long long)r.calls, (unsigned long long)r.points);
            if (o.check) {
                check_calls(o, x, *m, path, fr, &r);
                fprintf(stderr, "  same calls as recorded in viewer and floor: %s%s%s\n",
                        r.same_calls ? "yes" : "NO", r.check_note.empty() ? "" : ": ",
                        r.check_note.c_str());
            } else {
                r.same_calls = true;
            }
            fr = frame_file::Frame();  // the floor has its own copy
            time_mode(o, x, *m, path, &r);
            fprintf(stderr, "  same picture in both windows: %s\n", r.same_picture ? "yes" : "NO");
            all_good = all_good && r.same_calls && r.same_picture;
            results.push_back(r);
        }
    } catch (const Failure& f) {
        fprintf(stderr, "real-frame-bench: %s\n", f.why.c_str());
        return 1;
    }

    printf("\nCPU time per frame (all threads, user + system), median of %d batches; ratio = "
           "median of viewer/floor over paired batches\n",
           o.repeats);
    print_table(stdout, results, false);
    if (!all_good)
        printf("(!) the viewer and the floor did not send the same calls or show the same "
               "picture: that ratio is not meaningful\n");
    if (!o.markdown.empty()) {
        FILE* md = fopen(o.markdown.c_str(), "w");
        if (md) {
            print_table(md, results, true);
            fclose(md);
        }
    }
    return all_good ? 0 : 1;
}
